#include "logger/log_file.h"

#include <cstdlib>
#include <cstring>

#include "logger/doubled_capacity.h"
#include "logger/log_constants.h"
#include "platform/system_error.h"

namespace quillet {

LogFile::~LogFile() {
    close();
    std::free(bytes_);
}

LogFile* LogFile::firstOpen_ = nullptr;

bool LogFile::open(const char* path, int32_t mode) {
    close();
    // The buffer first: a file that LOG_OVERWRITE empties is then sure to be kept open.
    if ((!bytes_ && !grow(kFirstCapacity)) || !keepPath(path)) {
        failure_ = {Cause::NoMemory, 0};
        return false;
    }
    const platform::FileHandle file = platform::openForAppending(path);
    if (file == platform::kNoFile) {
        failBySystem();
        releasePath();
        return false;
    }
    platform::FileFacts facts;
    bool unfinishedLine = false;
    if (!platform::describeFile(file, facts) || !prepare(file, path, mode, facts, unfinishedLine)) {
        failBySystem();
        platform::closeFile(file);
        releasePath();
        return false;
    }
    failure_ = {};
    handle_ = file;
    identity_ = facts.identity;
    pipe_ = facts.pipe;
    regular_ = facts.regular;
    const LogFile* other = openOn(facts.identity);
    if (other) {
        sizeKeeper_ = other->sizeKeeper_;
    } else {
        sizeKeeper_ = this;
        // What LOG_OVERWRITE found has just been dropped.
        size_ = mode == LOG_OVERWRITE ? 0 : facts.size;
    }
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
    if (mode == LOG_OVERWRITE && !openOn(facts.identity)) {
        return platform::truncateFile(file, path, facts.identity);
    }
    // What cannot be read (a file only writable) is taken to end its line.
    char last = '\n';
    unfinishedLine = platform::readLastByte(path, facts.identity, facts.size, last) && last != '\n';
    return true;
}

const LogFile* LogFile::openOn(const platform::FileIdentity& identity) const {
    for (const LogFile* file = firstOpen_; file; file = file->nextOpen_) {
        if (file != this && file->isOpen() && file->identity_ == identity) return file;
    }
    return nullptr;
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
            failBySystem();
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
    if (!platform::closeFile(file)) {
        failBySystem();
        whole = false;
    }
    passSizeKeeping();
    releasePath();
    return whole;
}

void LogFile::failBySystem() {
    failure_ = {Cause::System, platform::lastErrorNumber()};
}

bool LogFile::keepPath(const char* path) {
    const std::size_t length = std::strlen(path);
    // The path, then two numbered paths, each at most ".9" longer.
    char* block = static_cast<char*>(std::malloc(3 * length + 7));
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

void LogFile::passSizeKeeping() {
    if (sizeKeeper_ == this) {
        LogFile* heir = nullptr;
        for (LogFile* file = firstOpen_; file; file = file->nextOpen_) {
            if (file->sizeKeeper_ != this) continue;
            if (!heir) {
                heir = file;
                heir->size_ = size_;
            }
            file->sizeKeeper_ = heir;
        }
    }
    sizeKeeper_ = this;
    size_ = 0;
}

std::size_t LogFile::lastPartStart() const {
    std::size_t start = pathLength_;
    while (start > 0 && !platform::separatesInPath(path_[start - 1])) --start;
    return start;
}

void LogFile::numberedPath(char* out, int32_t number) const {
    // A dot that begins the file's name (".log") is not an extension's, and neither is one in
    // a folder's name.
    const std::size_t start = lastPartStart();
    std::size_t extension = pathLength_;
    for (std::size_t at = pathLength_; at > start + 1; --at) {
        if (path_[at - 1] == '.') {
            extension = at - 1;
            break;
        }
    }
    std::memcpy(out, path_, extension);
    out[extension] = '.';
    out[extension + 1] = static_cast<char>('0' + number);
    std::memcpy(out + extension + 2, path_ + extension, pathLength_ - extension + 1);
}

bool LogFile::retire(int32_t filesKept) {
    const platform::FileIdentity retired = identity_;
    for (LogFile* file = firstOpen_; file; file = file->nextOpen_) {
        if (!file->isOpen() || !(file->identity_ == retired)) continue;
        // What is held belongs before the retirement; bytes the system refuses stay held and
        // go to the file opened next.
        file->flush();
        // Windows renames no file open without leave to (which another program holding it may
        // not give): every handle on it is closed first, on every system alike, so that the
        // one way is tested everywhere.
        platform::closeFile(file->handle_);
        file->handle_ = platform::kNoFile;
        file->retiring_ = true;
    }
    const bool retiredIt = moveAside(filesKept);
    LogFile* keeper = nullptr;
    for (LogFile* file = firstOpen_; file;) {
        LogFile* const next = file->nextOpen_;
        if (file->retiring_) {
            file->retiring_ = false;
            uint64_t size = 0;
            if (file->openAgain(size)) {
                if (!keeper) {
                    keeper = file;
                    keeper->size_ = size;
                }
                file->sizeKeeper_ = keeper;
            } else {
                file->unlink();
                file->sizeKeeper_ = file;
                file->size_ = 0;
                file->forgetHeld();
                file->releasePath();
            }
        }
        file = next;
    }
    return retiredIt;
}

bool LogFile::moveAside(int32_t filesKept) {
    refusedName_ = nullptr;
    if (filesKept == 0) {
        if (platform::removeFile(path_)) return true;
        failBySystem();
        return false;
    }
    char* const from = path_ + pathLength_ + 1;
    char* const to = from + pathLength_ + 2 + 1;
    for (int32_t number = filesKept - 1; number >= 1; --number) {
        numberedPath(from, number);
        numberedPath(to, number + 1);
        // Most are missing (a game's first retirements): nothing to move then.
        platform::renameReplacing(from, to);
    }
    numberedPath(to, 1);
    if (platform::renameReplacing(path_, to)) return true;
    failBySystem();
    refusedName_ = to + lastPartStart();
    return false;
}

bool LogFile::openAgain(uint64_t& size) {
    const platform::FileHandle file = platform::openForAppending(path_);
    if (file == platform::kNoFile) {
        failBySystem();
        return false;
    }
    platform::FileFacts facts;
    if (!platform::describeFile(file, facts)) {
        failBySystem();
        platform::closeFile(file);
        return false;
    }
    handle_ = file;
    identity_ = facts.identity;
    size = facts.size;
    return true;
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
