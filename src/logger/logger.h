// One log channel: a text log file, a small buffer of finished lines, and the settings that
// decide which messages are recorded and how each line is decorated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/earlier_run.h"
#include "logger/failure.h"
#include "logger/line_buffer.h"
#include "logger/log_constants.h"
#include "logger/log_file.h"
#include "logger/script_text.h"

namespace quillet {

class NamedStopMarker;

class Logger {
  public:
    // Texts of the start and stop markers; they are stored without decorations.
    static constexpr const char* kStartMarker = "---- Log Started ----";
    static constexpr const char* kStopMarker = "---- Log Stopped ----";
    // Where a restored saved game took the story back to, stored as the markers are.
    static constexpr const char* kRestoredMarker = "---- Saved Game Restored ----";
    // The first line of the fresh file that a full one was rotated for.
    static constexpr const char* kContinuedMarker = "---- Log Continued ----";
    // filesKept is 0 to this.
    static constexpr int32_t kMostFilesKept = 9;  // rotation.h's kMostNumberedFiles
    // Tags of levels 0 to 4; the marker level has none.
    static constexpr const char* levelNames[] = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

    // A record with the id the registry hands it; it has no buffer until reset.
    explicit Logger(int32_t id = 0) : id_(id) {}
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Closes the file as it stands (no stop marker, buffered lines dropped) and gives the
    // record its defaults: switched off, no options, base level 0, an empty buffer of 4 lines,
    // no file limit and one file kept.
    // The name, prefix and id stay as they are.
    void reset();
    // reset, then open as a creation: the logger is switched on.
    int32_t create(const char* name, int32_t mode);
    // Opens `name` (which becomes the logger's name even when opening then fails, and stays
    // exactly as given: a location token in it is resolved afresh at each opening, see
    // log_path.h) and stores the start marker. Only a creation switches the logger on.
    // LOG_NEW_RUN moves the last run's lines to the first numbered name (log_file.h); the
    // numbered files past filesKept are deleted only once a line of the new run other than the
    // start marker is written out, or at close, so that a game may set filesKept first. A move
    // the system refuses leaves its reason (getLastLoggerError) and the file emptied, and the
    // opening goes on.
    int32_t open(const char* name, bool creating, int32_t mode);
    int32_t reopen(const char* name, int32_t mode);
    // Stores the stop marker (the plain one unless another is given), writes the buffer out and
    // closes the file; the buffer is empty afterwards whatever the write-out gave. LOG_SYS_ERROR,
    // changing nothing, with no file; LOG_SYS_ERROR too, the file being closed all the same,
    // when lines were lost on the way (the file refused them, or the stop marker found no room).
    int32_t close(const char* stopMarker = kStopMarker);
    // Writes the buffered lines out, then replaces the buffer by an empty one of `capacity`
    // lines (clamped: 0 or less gives 4, above 20 gives 20). Lines that could not be written
    // are lost with the old buffer.
    void setBufferLines(int32_t capacity);
    // The same for a capacity of 1 to 20, with slots had beforehand from
    // LineBuffer::makeSlots(capacity): it cannot fail.
    void setBufferLines(int32_t capacity, void* slots);
    // The write-out: moves the buffered lines, oldest first, to the file buffer, which is
    // flushed when it runs out of room, and at the end with LOG_OPT_FLUSH, or when its oldest
    // byte has waited longer than LogFile::kLongestWait (at most one reading of the steady
    // clock per write-out, none per message). LOG_OK when every line is in the file or
    // waiting in its buffer; LOG_SYS_ERROR when the system refused bytes it had to take (to
    // make room, or with LOG_OPT_FLUSH) or there is no file: the lines that found no room
    // stay buffered, in their order, and no line is ever written twice.
    int32_t moveLinesToFileBuffer();
    // The file buffer handed to the system, as at the end of each frame, so that a game
    // killed outright keeps every line written out before: no system call when it holds
    // nothing. Bytes the system refuses stay for the next flush, as at a write-out.
    void flushFileBuffer();
    // A force: the write-out, then a flush whatever the options. What a script asks for when
    // it forces a write, and what a save does, so that another process reading the file sees
    // the lines and a kill a moment later keeps them. LOG_SYS_ERROR as moveLinesToFileBuffer,
    // or when the system refused bytes (they stay held).
    int32_t force();
    int32_t setPrefixText(const char* text);
    // The name alone, before open is given the same one (which then cannot fail): a record
    // is known by its name before its file opens. False when no storage could be had.
    bool nameBeforeOpening(const char* name) { return scriptName_.assign(name); }
    // Room for a prefix of `length` bytes, so that giving it one cannot fail.
    bool reservePrefix(std::size_t length) { return prefix_.reserve(length); }
    // Any prefix, the empty one (none set) included; with room reserved it cannot fail.
    bool restorePrefix(const char* text) { return prefix_.assign(text); }
    // Stores kRestoredMarker as the markers are stored: raw, when the logger is on.
    int32_t markRestored();

    // The file's size limit, in KiB (0: none), and how many numbered files are kept. A
    // write-out that would take the file past the limit rotates it first (rotation.h), and the
    // fresh file begins with kContinuedMarker; so does the opening of a file already full, and
    // then the start marker begins it. A write-out larger than the limit goes whole into the
    // fresh file. When rotating is refused the lines go on into the current file, the reason is
    // kept (logger/reasons.h) and the next write-out tries again. The callers keep `kilobytes`
    // at 0 or more and `filesKept` within 0 to kMostFilesKept.
    int32_t setFileLimit(int32_t kilobytes, int32_t filesKept);
    int32_t fileLimitKilobytes() const { return limitKilobytes_; }
    int32_t filesKept() const { return filesKept_; }

    // What the last opening found in its file before (earlier_run.h): how the last run that
    // wrote it ended, a LOG_RUN_ value; and the name its lines bear now, as the script would
    // write it (the file's own, or a numbered one after a LOG_NEW_RUN move or a retirement), or
    // "" where they are gone (emptied, deleted as past filesKept), there were none, or the
    // logger has no file. The texts stay until these are asked again.
    int32_t previousRun() const { return earlier_.ending; }
    const char* previousFile();
    // The file's absolute path as the system has it (platform::absolutePathOf), taken at the
    // opening; "" without a file. And that of the previous file, "" where previousFile is "".
    const char* absolutePath() const { return hasFile() ? absolutePath_.c_str() : ""; }
    const char* previousPath();
    // For a call that needs the file and finds none: records the reason its file failed and
    // answers LOG_SYS_ERROR.
    int32_t refuseForNoFile() const;
    // The last call before the logger is dropped: close and release the buffer. With no
    // file, LOG_SYS_ERROR and nothing is released; LOG_SYS_ERROR also when close lost lines,
    // but the logger is shut down then.
    int32_t closeAndReleaseBuffer(const char* stopMarker = kStopMarker);
    // The logger's part of a final write (registry/final_write.h): the bytes the file still
    // holds, the buffered lines and, when the logger is on, `marker` as the last line, read as
    // they stand and written with nothing but the system's write calls; the file is left alone
    // afterwards.
    void finalWrite(const NamedStopMarker& marker);
    // The logger's part of the write at a fatal exception that a handler may yet take
    // (registry/final_write.h): the held bytes and the buffered lines handed to the system as a
    // force hands them, as far as the file's buffer takes them without growing, with no
    // rotation and nothing for the engine's log, and no marker; the logger goes on. It notes
    // what it holds then, for recordedSinceException.
    void writeOutAtException();
    // Whether a line was recorded (or the file changed) since the last writeOutAtException; true
    // for a logger that saw none.
    bool recordedSinceException() const;

    // Decorates `text` as the options ask and buffers it; writes the buffer out when the line
    // fills it. `text` is finished text: nothing in it is interpreted. Each line recorded with
    // LOG_OPT_ENGINE, markers included, is handed to the engine's log as it moves to the file's
    // buffer, so that the engine's log gets exactly the lines the file gets (none that
    // clearLoggerBuffer drops).
    int32_t addMessage(int32_t level, const char* text);
    // The same for a text (not null) whose length the caller already knows.
    int32_t addMessage(int32_t level, const char* text, std::size_t length) {
        return store(level, text, length, Decoration::AsTheOptionsSay);
    }

    int32_t id() const { return id_; }
    // The log file's name as the script last gave it to open, location tokens unresolved: the
    // logger's name, not the path opened (log_path.h resolves that at each opening).
    const ScriptText& scriptName() const { return scriptName_; }
    const ScriptText& prefix() const { return prefix_; }
    bool hasFile() const { return file_.isOpen(); }

    // The status is one byte, the low 8 bits of what a script stores: 256 switches the
    // logger off, 2 switches it on. The logger records while it is not 0.
    uint8_t status() const { return status_; }
    void setStatus(int32_t status) { status_ = static_cast<uint8_t>(status); }
    // Every bit is kept, also those no option names.
    int32_t options() const { return options_; }
    void setOptions(int32_t options) { options_ = options; }
    // Messages below it are ignored; the callers keep it within 0 to 5.
    int32_t baseLevel() const { return baseLevel_; }
    void setBaseLevel(int32_t level) { baseLevel_ = level; }

    int32_t bufferLines() const { return lines_.capacity(); }
    int32_t linesUsed() const { return lines_.used(); }
    const LineBuffer& lines() const { return lines_; }
    // Drops the buffered lines unwritten.
    void clearBuffer();

  protected:
    // For tests that put another file under a logger without closing it.
    LogFile& file() { return file_; }

  private:
    enum class Decoration { AsTheOptionsSay, None };

    int32_t store(int32_t level, const char* text, std::size_t length, Decoration decoration);
    // Whether each line recorded now goes to the engine's log too, once it is written out (see
    // engine_lines.h).
    bool handsToEngine() const { return (options_ & LOG_OPT_ENGINE) != 0; }
    bool storeDecorated(LineBuffer::Destination destination, const char* text, std::size_t length);
    void handStagedToEngine(int32_t index);
    int32_t storeMarker(const char* marker);
    void storeStartMarker();
    // At a fatal exception: no allocation (the file's buffer does not grow) and no engine.
    template <bool kAtException = false>
    bool moveEachLineToFileBuffer();
    void moveStaged(int32_t staged);
    // Records the reason `failure` gives for this logger and answers LOG_SYS_ERROR.
    int32_t refuse(const Failure& failure) const;
    int32_t refuseForFile() const { return refuse(file_.failure()); }
    uint64_t limitBytes() const { return static_cast<uint64_t>(limitKilobytes_) * 1024; }
    // Where this run's start marker stands while no other line of the run has followed it
    // into the file: a rotation then takes it along into the fresh file rather than leave it
    // alone at the end of the retired one.
    enum class RunStart : uint8_t { Followed, Buffered, Written };

    // The write-out and the flush LOG_OPT_FLUSH asks for.
    int32_t moveLinesAndFlushIfAsked();
    // The same with the rare work writeOutChecks_ asks for around it.
    int32_t moveLinesWithChecks();
    void updateWriteOutChecks() {
        writeOutChecks_ =
            limitKilobytes_ != 0 || runStart_ != RunStart::Followed || numberedFilesToDelete_;
    }
    // Whether the start marker is still where runStart_ says.
    bool startMarkerWhereNoted() const;
    void noteRunStartAfterMoving(int32_t moved);
    void deleteNumberedFilesPastKept();
    // Rotates the file when the buffered lines would take it past the limit.
    void rotateIfFull();
    // False when the file was not rotated.
    bool rotateFile(const char* firstLine);
    // The name lines of an earlier run bear now: EarlierLines::kGone, kInTheFile, or a number.
    int32_t earlierPlace() const;

    ScriptText scriptName_;
    LogFile file_;
    int32_t id_;
    ScriptText prefix_;
    LineBuffer lines_;
    uint8_t status_ = 0;
    // Whether a buffered line may be one for the engine's log: without one, a write-out looks
    // at no line's destination.
    bool engineLinesBuffered_ = false;
    int32_t options_ = 0;
    int32_t baseLevel_ = 0;
    int32_t limitKilobytes_ = 0;
    int32_t filesKept_ = 1;
    // Whether a write-out has rare work to do: a size limit to keep, the start marker to follow
    // (runStart_), numbered files to delete. One test per write-out, none per message.
    bool writeOutChecks_ = false;
    RunStart runStart_ = RunStart::Followed;
    // Numbered files past filesKept that a LOG_NEW_RUN opening moved up, still to be deleted.
    bool numberedFilesToDelete_ = false;
    // The file's counted size just after the start marker, while it is Written.
    uint64_t runStartEnd_ = 0;
    // What writeOutAtException left: the file's counted size and the lines buffered.
    bool exceptionNoted_ = false;
    int32_t linesAtException_ = 0;
    uint64_t sizeAtException_ = 0;
    EarlierLines earlier_;
    ScriptText absolutePath_;
    ScriptText previousFile_;
    ScriptText previousPath_;
    // Why the last opening failed, told when a call finds no file.
    Failure fileFailure_;
};

}  // namespace quillet
