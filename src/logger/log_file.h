// A logger's open log file: the system's handle and one byte buffer of the plugin's own, the
// file buffer, where lines moved from the line buffer wait, whole and with their line ends,
// until they are flushed (handed to the system).
//
// The buffer has room for at least one whole line, however long, so that a line goes to the
// system in one write unless the system takes only a part of it: it grows (and keeps its
// size) for a line longer than it, and a line that does not fit in what is left first flushes
// what it holds. Bytes the system refuses stay, and the next flush goes on from the first byte
// it did not take, so a line is never cut short or followed by another's bytes.
//
// Each open file has its place in the table of open files (open_files.h), which tells an
// opening whether the file is open already and counts the bytes it holds for a size limit;
// rotation.h rotates a file that is past its limit.
//
// A final write may read the held bytes at any moment (finalWriteHeld): the range it sees is
// published only once its bytes are in place, and the block is replaced only while it holds
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/earlier_run.h"
#include "logger/failure.h"
#include "logger/line_end.h"
#include "logger/open_files.h"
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
    // lines are erased. LOG_NEW_RUN first moves a file that holds something to the first
    // numbered name, the numbered ones up by one as far as any are kept (rotation.h), and opens
    // a fresh one; when the system refuses the move, the file stays and is emptied as
    // LOG_OVERWRITE empties it. A kept content whose last line has no line end gets one first,
    // so that what follows starts a line of its own. `earlier` tells how the file's last run
    // ended, as its end read before any of this, and where its lines are now. False when the
    // system refuses the path or memory runs out.
    bool open(const char* path, int32_t mode, EarlierLines& earlier);
    bool isOpen() const { return handle_ != platform::kNoFile; }

    // Adds a line to what the buffer holds in two steps, so that a final write sees it either
    // in the buffer or not at all. makeRoomFor makes room for `bytes` more (lineBytes of the
    // line) after those staged; it flushes what is held first when there is too little, and is
    // false, changing nothing, when the system refuses it or memory runs out. Nothing staged
    // may be waiting then: publishStaged first. stage copies the line in unseen, publishStaged
    // shows every staged line at once.
    bool hasRoomFor(std::size_t bytes) const { return capacity_ - staged_ >= bytes; }
    bool makeRoomFor(std::size_t bytes);
    void stage(const char* text, std::size_t length, std::size_t bytes) {
        copyLine(bytes_ + staged_, text, length);
        staged_ += bytes;
        use_.file->size += bytes;
    }
    void publishStaged() {
        completeBeforePublishing();
        end_ = staged_;
        anyMayHoldBytes_ = true;
    }

    // Hands every held byte to the system; false when it refused some, which stay.
    bool flush();
    bool holdsBytes() const { return start_ < end_; }
    // For the end of a write-out. The bytes held start waiting at the first write-out that
    // finds them, and a later one flushes them once they have waited longer than kLongestWait
    // by `clock` (platform::readSteadyMilliseconds): so a game that logs on within one long
    // frame (a hang), which no frame's end flushes, has its file about a quarter second
    // behind. The clock is read at each of a wait's first kWriteOutsReadEach write-outs and
    // then at every kWriteOutsPerReading-th: a wait still young after that many has them
    // under 32 ms apart, mostly microseconds (a burst), where a reading at each would cost a
    // short message a fiftieth more, and one in four makes its flush three write-outs late
    // at most. False when the system refused bytes, which stay.
    using SteadyClock = uint32_t (*)();
    static constexpr uint32_t kLongestWait = 250;
    static constexpr uint32_t kWriteOutsReadEach = 8;
    static constexpr uint32_t kWriteOutsPerReading = 4;
    bool flushIfWaitedLong(SteadyClock clock) {
        if (!holdsBytes()) return true;
        const uint32_t writeOuts = ++writeOutsWaited_;
        if (writeOuts > kWriteOutsReadEach && writeOuts % kWriteOutsPerReading != 0) return true;
        return readWait(clock, writeOuts);
    }
    // Whether any LogFile may hold bytes: it may since bytes were last put into a buffer or a
    // flush left some, unless this was called since (which answers false then, so that the
    // end of a frame, which flushes every file buffer, has nothing to do and no one to ask).
    static bool takeWhetherAnyMayHoldBytes() {
        const bool may = anyMayHoldBytes_;
        anyMayHoldBytes_ = false;
        return may;
    }

    // Whether `more` bytes would take a file on a disk that holds something already past
    // `limit` bytes. Pipes and devices have no limit.
    bool wouldPassLimit(uint64_t more, uint64_t limit) const {
        const uint64_t size = use_.file->size;
        return regular_ && size > 0 && size + more > limit;
    }

    // The bytes the file holds, for all its users (open_files.h).
    uint64_t countedSize() const { return use_.file->size; }
    // Whether no other LogFile has the file open.
    bool soleUser() const { return use_.file->firstUse == &use_ && !use_.next; }
    // Takes the last `bytes` bytes the file holds off it again, wherever they wait: for a line
    // that belongs to the fresh file of the rotation to come. The held bytes are flushed first.
    // False, changing nothing the file holds, when the system refuses.
    bool takeBackLast(std::size_t bytes);
    // How many times the file has been retired (rotation.h) since it was opened.
    int32_t retirements() const { return retirements_; }
    void countRetirement() { ++retirements_; }

    // Why the last opening, flush or rotation failed.
    const Failure& failure() const { return failure_; }
    // Flushes what is held and closes the file. False when the system refused bytes, which
    // are given up, or reported that it could not close the file cleanly.
    bool close();

    // For a final write, with nothing but the system's write call: the held bytes, from the
    // first one the system has not taken. False when the system refused some.
    bool finalWriteHeld() const;
    platform::FileHandle handle() const { return handle_; }
    // Forgets the file without closing it, so that nothing is written to it any more.
    void abandon() { handle_ = platform::kNoFile; }

    // For rotation (rotation.h). The entry of the file open, null with none.
    OpenFile* openFile() const { return use_.file; }
    // The path opened, and after it numberedNamesRoom(pathLength()) bytes for the numbered
    // names, so that rotating allocates nothing.
    const char* path() const { return path_; }
    std::size_t pathLength() const { return pathLength_; }
    char* numberedNames() const { return path_ + pathLength_ + 1; }
    // Flushes what is held and closes the handle: the file keeps its buffer, its path and its
    // place among the file's users, to open the path again afterwards.
    void closeForRotation();
    // Opens the path again after closeForRotation, with what the system says of the file in
    // `facts`. False when the system refuses: the file is then left closed, its held bytes
    // given up and its place given up.
    bool reopenAfterRotation(platform::FileFacts& facts);
    // Keeps the reason the system gave for the last failed call as the file's failure.
    void recordSystemFailure();

  private:
    // Room for a typical line about 150 times over: without LOG_OPT_FLUSH the system is called
    // once for that many lines.
    static constexpr std::size_t kFirstCapacity = 8192;

    // flushIfWaitedLong's reading of the clock: the wait's start at its first write-out, or
    // how long it has been.
    bool readWait(SteadyClock clock, uint32_t writeOuts);
    bool grow(std::size_t bytes);
    void forgetHeld();
    bool keepPath(const char* path);
    void releasePath();
    void takeBackUnfinishedLine();
    // Empties the newly opened `file` as `mode` asks (unless it is `openElsewhere`); false when
    // the system refuses.
    static bool prepare(platform::FileHandle file, const char* path, int32_t mode,
                        const platform::FileFacts& facts, bool openElsewhere);
    // For LOG_NEW_RUN: moves the file that `file` has open, as `facts` describe it, out of the
    // way and opens a fresh one in `file`; or, when the move is refused, keeps `file` on it.
    // False when the system refuses the fresh one.
    bool moveEarlierRun(platform::FileHandle& file, platform::FileFacts& facts,
                        EarlierLines& earlier);
    std::size_t writeSome(const char* bytes, std::size_t length) const;

    platform::FileHandle handle_ = platform::kNoFile;
    bool pipe_ = false;
    bool regular_ = false;
    OpenFileUse use_{*this};
    Failure failure_;
    // The path opened and the room for its numbered names, kept while the file is open.
    char* path_ = nullptr;
    std::size_t pathLength_ = 0;
    int32_t retirements_ = 0;
    char* bytes_ = nullptr;
    std::size_t capacity_ = 0;
    // Bytes start_ to end_ wait for the system; staged_ is where the next line goes.
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t staged_ = 0;
    // The write-outs that have found the held bytes waiting (0: none, nothing waits), since
    // waitingSince_ by the steady clock.
    uint32_t writeOutsWaited_ = 0;
    uint32_t waitingSince_ = 0;

    static bool anyMayHoldBytes_;
};

}  // namespace quillet
