// A logger's open log file: the system's handle and one byte buffer of the plugin's own, where
// written-out lines wait, whole and with their line ends, until they are handed to the system.
//
// The buffer has room for at least one whole line, however long, so that a line goes to the
// system in one write unless the system takes only a part of it: it grows (and keeps its
// size) for a line longer than it, and a line that does not fit in what is left first sends
// what it holds on. Bytes the system refuses stay, and the next hand-over goes on from the
// first byte it did not take, so a line is never cut short or followed by another's bytes.
//
// For a size limit the file keeps count of the bytes it holds, in memory: its size when it was
// opened (one question to the system) and every line staged since. LogFiles open on the same
// file share one count, kept by one of them, so that no message asks the system anything.
// Retiring a full file moves every LogFile open on it into the fresh one.
//
// A crash handler may read the held bytes at any moment (writeHeldAfterCrash): the range it
// sees is published only once its bytes are in place, and the block is replaced only while
// it holds nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/failure.h"
#include "logger/line_end.h"
#include "logger/publishing.h"
#include "platform/file.h"

namespace quillet {

class LogFile {
  public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Closes the file open before (what it still refuses is given up), then opens `path`,
    // creating it when it is missing. LOG_OVERWRITE empties the file, unless another LogFile
    // has that same file open: then, as with LOG_APPEND, its content stays, so that no one's
    // lines are erased. A kept content whose last line has no line end gets one first, so
    // that what follows starts a line of its own. False when the system refuses the path or
    // the buffer cannot be had.
    bool open(const char* path, int32_t mode);
    bool isOpen() const { return handle_ != platform::kNoFile; }

    // Adds a line to what the buffer holds in two steps, so that a crash sees it either in the
    // buffer or not at all. makeRoomFor makes room for `bytes` more (lineBytes of the line) after
    // those staged; it hands what is held to the system first when there is too little, and is
    // false, changing nothing, when the system refuses it or memory runs out. Nothing staged
    // may be waiting then: publishStaged first. stage copies the line in unseen, publishStaged
    // shows every staged line at once.
    bool hasRoomFor(std::size_t bytes) const { return capacity_ - staged_ >= bytes; }
    bool makeRoomFor(std::size_t bytes);
    void stage(const char* text, std::size_t length, std::size_t bytes) {
        copyLine(bytes_ + staged_, text, length);
        staged_ += bytes;
        sizeKeeper_->size_ += bytes;
    }
    void publishStaged() {
        completeBeforePublishing();
        end_ = staged_;
    }

    // Hands every held byte to the system; false when it refused some, which stay.
    bool flush();

    // Whether `more` bytes would take a file on a disk that holds something already past
    // `limit` bytes. Pipes and devices have no limit.
    bool wouldPassLimit(uint64_t more, uint64_t limit) const {
        const uint64_t size = sizeKeeper_->size_;
        return regular_ && size > 0 && size + more > limit;
    }
    // Retires the file, every LogFile open on it handing the system what it holds first: the
    // numbered files from `filesKept` - 1 down to 1 each take the next number (the one that
    // bore `filesKept` is replaced), then the file becomes number 1, or, with `filesKept` 0,
    // is deleted. Each of those LogFiles then opens its path afresh, whose file is new and
    // empty. The handles are closed before the files are renamed, as Windows asks. False when
    // the file was not retired: then the LogFiles go on in it (refusedName and failure tell
    // why), or are left without a file when even that opening is refused.
    bool retire(int32_t filesKept);
    // The last part of the name retiring was refused: "game.1.log"; null when deleting was.
    const char* refusedName() const { return refusedName_; }

    // Why the last opening, hand-over or retirement failed.
    const Failure& failure() const { return failure_; }
    // Hands over what is held and closes the file. False when the system refused bytes,
    // which are given up, or reported that it could not close the file cleanly.
    bool close();

    // For a crash handler, with nothing but the system's write call: the held bytes, from
    // the first one the system has not taken. False when the system refused some.
    bool writeHeldAfterCrash() const;
    platform::FileHandle handle() const { return handle_; }
    // Forgets the file without closing it, so that nothing is written to it any more.
    void abandon() { handle_ = platform::kNoFile; }

  private:
    // Room for a typical line about 150 times over: without LOG_OPT_FLUSH the system is called
    // once for that many lines.
    static constexpr std::size_t kFirstCapacity = 8192;

    bool grow(std::size_t bytes);
    void forgetHeld();
    bool keepPath(const char* path);
    void releasePath();
    void failBySystem();
    // Where the file's own name begins in the path.
    std::size_t lastPartStart() const;
    // The path with ".N" before its extension (or at its end with none), in `out`.
    void numberedPath(char* out, int32_t number) const;
    bool moveAside(int32_t filesKept);
    // Opens the path again after a retirement; false when the system refuses.
    bool openAgain(uint64_t& size);
    // Hands the keeping of the shared count to another LogFile open on the file, if any.
    void passSizeKeeping();
    void takeBackUnfinishedLine();
    // Empties the newly opened `file` as `mode` asks, or tells whether its kept content ends
    // inside a line; false when the system refuses to empty it.
    bool prepare(platform::FileHandle file, const char* path, int32_t mode,
                 const platform::FileFacts& facts, bool& unfinishedLine) const;
    std::size_t writeSome(const char* bytes, std::size_t length) const;

    // The LogFiles with a file open, so that an opening can tell whether the file is open
    // elsewhere: linked while open, from the first one.
    static LogFile* firstOpen_;
    // Another LogFile open on the file of `identity`, or null.
    const LogFile* openOn(const platform::FileIdentity& identity) const;
    void link();
    void unlink();

    platform::FileHandle handle_ = platform::kNoFile;
    platform::FileIdentity identity_;
    bool pipe_ = false;
    bool regular_ = false;
    // Set on each LogFile open on a file while it is retired, whose handle is closed meanwhile.
    bool retiring_ = false;
    Failure failure_;
    // The path opened, and after it room for two numbered paths, for retiring without
    // allocating; kept while the file is open.
    char* path_ = nullptr;
    std::size_t pathLength_ = 0;
    const char* refusedName_ = nullptr;
    // The LogFile that keeps the count of bytes for the file (this one, when it has it alone).
    LogFile* sizeKeeper_ = this;
    uint64_t size_ = 0;
    LogFile* previousOpen_ = nullptr;
    LogFile* nextOpen_ = nullptr;
    char* bytes_ = nullptr;
    std::size_t capacity_ = 0;
    // Bytes start_ to end_ wait for the system; staged_ is where the next line goes.
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t staged_ = 0;
};

}  // namespace quillet
