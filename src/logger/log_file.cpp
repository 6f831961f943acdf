#include "logger/log_file.h"

#include <cstdlib>

#include "logger/doubled_capacity.h"
#include "logger/log_constants.h"

namespace quillet {

LogFile::~LogFile() {
    close();
    std::free(bytes_);
}

bool LogFile::open(const char* path, int32_t mode) {
    close();
    // The buffer first: a file that LOG_OVERWRITE empties is then sure to be kept open.
    if (!bytes_ && !grow(kFirstCapacity)) return false;
    const system_file::Handle file = system_file::openForAppending(path, mode == LOG_OVERWRITE);
    if (file == system_file::kNoFile) return false;
    handle_ = file;
    return true;
}

bool LogFile::roomFor(std::size_t bytes) {
    if (hasRoomFor(bytes)) return true;
    if (!handOver()) return false;
    return bytes <= capacity_ || grow(bytes);
}

bool LogFile::handOver() {
    while (start_ < end_) {
        const std::size_t taken = system_file::writeSome(handle_, bytes_ + start_, end_ - start_);
        if (taken == 0) return false;
        start_ += taken;
    }
    forgetHeld();
    return true;
}

bool LogFile::close() {
    if (!isOpen()) return true;
    bool whole = handOver();
    const system_file::Handle file = handle_;
    handle_ = system_file::kNoFile;
    completeBeforePublishing();
    forgetHeld();
    if (!system_file::close(file)) whole = false;
    return whole;
}

bool LogFile::writeHeldAfterCrash() const {
    const std::size_t start = start_;
    const std::size_t end = end_;
    return start >= end || system_file::writeAll(handle_, bytes_ + start, end - start);
}

bool LogFile::grow(std::size_t bytes) {
    const std::size_t capacity = doubledCapacity(capacity_, kFirstCapacity, bytes);
    char* block = capacity > 0 ? static_cast<char*>(std::malloc(capacity)) : nullptr;
    if (!block) return false;
    // Nothing is held meanwhile, so a crash finds nothing to write in either block.
    replacePublished(bytes_, capacity_, block, capacity);
    return true;
}

void LogFile::forgetHeld() {
    // The end first: a crash in between sees nothing held rather than the old bytes again.
    end_ = 0;
    completeBeforePublishing();
    start_ = 0;
    staged_ = 0;
}

}  // namespace quillet
