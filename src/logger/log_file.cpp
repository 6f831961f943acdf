#include "logger/log_file.h"

#include <cstdlib>

#include "logger/doubled_capacity.h"
#include "logger/log_constants.h"

namespace quillet {

LogFile::~LogFile() {
    close();
    std::free(bytes_);
}

LogFile* LogFile::firstOpen_ = nullptr;

bool LogFile::open(const char* path, int32_t mode) {
    close();
    // The buffer first: a file that LOG_OVERWRITE empties is then sure to be kept open.
    if (!bytes_ && !grow(kFirstCapacity)) return false;
    const platform::FileHandle file = platform::openForAppending(path);
    if (file == platform::kNoFile) return false;
    platform::FileFacts facts;
    bool unfinishedLine = false;
    if (!platform::describeFile(file, facts) || !prepare(file, path, mode, facts, unfinishedLine)) {
        platform::closeFile(file);
        return false;
    }
    handle_ = file;
    identity_ = facts.identity;
    pipe_ = facts.pipe;
    link();
    if (unfinishedLine) {
        // Held like any line, so that a refusal keeps it for the next hand-over.
        const std::size_t bytes = lineBytes("", 0);
        stage("", 0, bytes);
        publishStaged();
    }
    return true;
}

bool LogFile::prepare(platform::FileHandle file, const char* path, int32_t mode,
                      const platform::FileFacts& facts, bool& unfinishedLine) const {
    // A pipe or a device holds nothing to keep or to drop.
    if (!facts.regular || facts.size == 0) return true;
    if (mode == LOG_OVERWRITE && !openElsewhere(facts.identity)) {
        return platform::truncateFile(file, path, facts.identity);
    }
    // What cannot be read (a file only writable) is taken to end its line.
    char last = '\n';
    unfinishedLine = platform::readLastByte(path, facts.identity, facts.size, last) && last != '\n';
    return true;
}

bool LogFile::openElsewhere(const platform::FileIdentity& identity) const {
    for (const LogFile* file = firstOpen_; file; file = file->nextOpen_) {
        if (file != this && file->isOpen() && file->identity_ == identity) return true;
    }
    return false;
}

void LogFile::link() {
    nextOpen_ = firstOpen_;
    if (firstOpen_) firstOpen_->previousOpen_ = this;
    firstOpen_ = this;
}

void LogFile::unlink() {
    if (previousOpen_) {
        previousOpen_->nextOpen_ = nextOpen_;
    } else if (firstOpen_ == this) {
        firstOpen_ = nextOpen_;
    } else {
        return;  // not linked
    }
    if (nextOpen_) nextOpen_->previousOpen_ = previousOpen_;
    previousOpen_ = nullptr;
    nextOpen_ = nullptr;
}

bool LogFile::makeRoomFor(std::size_t bytes) {
    if (hasRoomFor(bytes)) return true;
    if (!flush()) return false;
    return bytes <= capacity_ || grow(bytes);
}

bool LogFile::flush() {
    while (start_ < end_) {
        const std::size_t taken = writeSome(bytes_ + start_, end_ - start_);
        if (taken == 0) {
            if (platform::refusedForFileSize()) takeBackUnfinishedLine();
            return false;
        }
        start_ += taken;
    }
    forgetHeld();
    return true;
}

// A file at its size limit took the first part of a line and will never take the rest: that
// part is cut off the file again and held once more, so that the file ends with a whole line.
// The buffer always begins with a whole line, so its last line end before start_ is where the
// unfinished line began.
void LogFile::takeBackUnfinishedLine() {
    std::size_t lineStart = start_;
    while (lineStart > 0 && bytes_[lineStart - 1] != '\n') --lineStart;
    if (lineStart == start_ || !platform::cutFileEnd(handle_, start_ - lineStart)) return;
    start_ = lineStart;
}

bool LogFile::close() {
    unlink();
    if (!isOpen()) return true;
    bool whole = flush();
    const platform::FileHandle file = handle_;
    handle_ = platform::kNoFile;
    completeBeforePublishing();
    forgetHeld();
    if (!platform::closeFile(file)) whole = false;
    return whole;
}

std::size_t LogFile::writeSome(const char* bytes, std::size_t length) const {
    return pipe_ ? platform::writeSomeToPipe(handle_, bytes, length)
                 : platform::writeSome(handle_, bytes, length);
}

bool LogFile::writeHeldAfterCrash() const {
    const std::size_t start = start_;
    const std::size_t end = end_;
    return start >= end || platform::writeAll(handle_, bytes_ + start, end - start);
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
