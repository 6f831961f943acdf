#include "logger/log_file.h"

#include <cstdlib>
#include <cstring>

#include "logger/doubled_capacity.h"
#include "logger/log_constants.h"
#include "logger/rotation.h"
#include "platform/system_error.h"

namespace quillet {

bool LogFile::anyMayHoldBytes_ = false;

LogFile::~LogFile() {
    close();
    std::free(bytes_);
}

bool LogFile::open(const char* path, int32_t mode, EarlierLines& earlier) {
    close();
    earlier = {};
    retirements_ = 0;
    // Memory first: a file that LOG_OVERWRITE empties is then sure to be kept open.
    if ((!bytes_ && !grow(kFirstCapacity)) || !keepPath(path) || !reserveOpenFile()) {
        failure_ = {Cause::NoMemory, 0};
        releaseOpenFileReserve();
        releasePath();
        return false;
    }
    platform::FileHandle file = platform::openForAppending(path);
    if (file == platform::kNoFile) {
        recordSystemFailure();
        releaseOpenFileReserve();
        releasePath();
        return false;
    }
    platform::FileFacts facts;
    bool described = platform::describeFile(file, facts);
    const bool openElsewhere = described && findOpenFile(facts.identity) != nullptr;
    // How the file ends, before anything changes it. What cannot be read (a file only
    // writable) tells no stop marker, and is taken to end its line.
    char end[kRunEndingBytes];
    std::size_t endLength = 0;
    if (described && facts.regular && facts.size > 0) {
        endLength = platform::readFileEnd(path, facts.identity, facts.size, end, sizeof end);
        earlier.ending = endLength > 0 ? runEndingOf(end, endLength) : LOG_RUN_CUT;
        earlier.place = EarlierLines::kInTheFile;
    }
    if (described && mode == LOG_NEW_RUN && facts.regular && facts.size > 0 && !openElsewhere) {
        described = moveEarlierRun(file, facts, earlier);
        if (!described && file == platform::kNoFile) {
            releaseOpenFileReserve();
            releasePath();
            return false;
        }
    }
    // A fresh file after the move holds nothing; a file the move left is emptied.
    const int32_t emptying = mode == LOG_NEW_RUN ? LOG_OVERWRITE : mode;
    if (!described || !prepare(file, path, emptying, facts, openElsewhere)) {
        recordSystemFailure();
        platform::closeFile(file);
        releaseOpenFileReserve();
        releasePath();
        return false;
    }
    const bool emptied = emptying == LOG_OVERWRITE && !openElsewhere;
    if (emptied && earlier.place == EarlierLines::kInTheFile) earlier.place = EarlierLines::kGone;
    failure_ = {};
    handle_ = file;
    pipe_ = facts.pipe;
    regular_ = facts.regular;
    // What LOG_OVERWRITE found has just been dropped.
    joinOpenFile(use_, facts.identity, emptying == LOG_OVERWRITE ? 0 : facts.size);
    if (!emptied && facts.size > 0 && endLength > 0 && end[endLength - 1] != '\n') {
        // Held like any line, so that a refusal keeps it for the next flush.
        const std::size_t bytes = lineBytes("", 0);
        stage("", 0, bytes);
        publishStaged();
    }
    return true;
}

bool LogFile::moveEarlierRun(platform::FileHandle& file, platform::FileFacts& facts,
                             EarlierLines& earlier) {
    // Windows renames no file open without leave to: closed first, as for a rotation.
    platform::closeFile(file);
    const char* refusedName = nullptr;
    if (shiftNumberedFiles(path_, pathLength_, kMostNumberedFiles, numberedNames(), refusedName)) {
        earlier.place = 1;
    } else {
        earlier.refusedName = refusedName;
        earlier.refusedNumber = platform::lastErrorNumber();
    }
    file = platform::openForAppending(path_);
    if (file == platform::kNoFile) {
        recordSystemFailure();
        return false;
    }
    return platform::describeFile(file, facts);
}

bool LogFile::prepare(platform::FileHandle file, const char* path, int32_t mode,
                      const platform::FileFacts& facts, bool openElsewhere) {
    // A pipe or a device holds nothing to keep or to drop.
    if (!facts.regular || facts.size == 0) return true;
    if (mode == LOG_OVERWRITE && !openElsewhere) {
        return platform::truncateFile(file, path, facts.identity);
    }
    return true;
}

bool LogFile::makeRoomFor(std::size_t bytes) {
    if (hasRoomFor(bytes)) return true;
    if (!flush()) return false;
    return bytes <= capacity_ || grow(bytes);
}

bool LogFile::readWait(SteadyClock clock, uint32_t writeOuts) {
    if (writeOuts == 1) {
        waitingSince_ = clock();
        return true;
    }
    // In 32 bits, as the clock wraps round.
    return static_cast<uint32_t>(clock() - waitingSince_) <= kLongestWait || flush();
}

bool LogFile::flush() {
    while (start_ < end_) {
        const std::size_t taken = writeSome(bytes_ + start_, end_ - start_);
        if (taken == 0) {
            recordSystemFailure();
            if (platform::refusedForFileSize()) takeBackUnfinishedLine();
            anyMayHoldBytes_ = true;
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
    if (lineStart == start_ ||
        !platform::cutFileEnd(handle_, path_, use_.file->identity, start_ - lineStart)) {
        return;
    }
    start_ = lineStart;
}

bool LogFile::close() {
    if (!isOpen()) {
        // Left without a file by a refused reopening, or never opened: nothing to give up.
        leaveOpenFile(use_);
        return true;
    }
    bool whole = flush();
    const platform::FileHandle file = handle_;
    handle_ = platform::kNoFile;
    completeBeforePublishing();
    forgetHeld();
    if (!platform::closeFile(file)) {
        recordSystemFailure();
        whole = false;
    }
    leaveOpenFile(use_);
    releasePath();
    return whole;
}

bool LogFile::takeBackLast(std::size_t bytes) {
    if (!regular_ || countedSize() < bytes || !flush()) return false;
    if (!platform::cutFileEnd(handle_, path_, use_.file->identity, bytes)) return false;
    use_.file->size -= bytes;
    return true;
}

void LogFile::closeForRotation() {
    flush();
    platform::closeFile(handle_);
    handle_ = platform::kNoFile;
}

bool LogFile::reopenAfterRotation(platform::FileFacts& facts) {
    const platform::FileHandle file = platform::openForAppending(path_);
    const bool described = file != platform::kNoFile && platform::describeFile(file, facts);
    if (!described) {
        recordSystemFailure();
        if (file != platform::kNoFile) platform::closeFile(file);
        leaveOpenFile(use_);
        forgetHeld();
        releasePath();
        return false;
    }
    handle_ = file;
    return true;
}

void LogFile::recordSystemFailure() {
    failure_ = {Cause::System, platform::lastErrorNumber()};
}

bool LogFile::keepPath(const char* path) {
    const std::size_t length = std::strlen(path);
    char* block = static_cast<char*>(std::malloc(length + 1 + numberedNamesRoom(length)));
    if (!block) return false;
    std::memcpy(block, path, length + 1);
    path_ = block;
    pathLength_ = length;
    return true;
}

void LogFile::releasePath() {
    std::free(path_);
    path_ = nullptr;
    pathLength_ = 0;
}

std::size_t LogFile::writeSome(const char* bytes, std::size_t length) const {
    return pipe_ ? platform::writeSomeWithoutSignal(handle_, bytes, length)
                 : platform::writeSome(handle_, bytes, length);
}

bool LogFile::finalWriteHeld() const {
    const std::size_t start = start_;
    const std::size_t end = end_;
    return start >= end || platform::writeAll(handle_, bytes_ + start, end - start);
}

bool LogFile::grow(std::size_t bytes) {
    const std::size_t capacity = doubledCapacity(capacity_, kFirstCapacity, bytes);
    char* block = capacity > 0 ? static_cast<char*>(std::malloc(capacity)) : nullptr;
    if (!block) return false;
    // Nothing is held meanwhile, so a final write finds nothing to write in either block.
    replacePublished(bytes_, capacity_, block, capacity);
    return true;
}

void LogFile::forgetHeld() {
    // The end first: a final write in between sees nothing held rather than the old bytes
    // again.
    end_ = 0;
    completeBeforePublishing();
    start_ = 0;
    staged_ = 0;
    writeOutsWaited_ = 0;
}

}  // namespace quillet
