#include "logger/logger.h"

#include <cstdlib>
#include <cstring>

#include "logger/change_lock.h"
#include "logger/engine_lines.h"
#include "logger/game_position.h"
#include "logger/line_end.h"
#include "logger/log_constants.h"
#include "logger/log_path.h"
#include "logger/reasons.h"
#include "logger/rotation.h"
#include "logger/stamp.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace quillet {

namespace {

constexpr std::size_t levelNameLength(int level) {
    std::size_t length = 0;
    while (Logger::levelNames[level][length] != '\0') ++length;
    return length;
}
constexpr std::size_t kLevelNameLengths[] = {levelNameLength(0), levelNameLength(1),
                                             levelNameLength(2), levelNameLength(3),
                                             levelNameLength(4)};

}  // namespace

void Logger::reset() {
    ChangeLock change;
    file_.close();
    lines_.release();
    status_ = 0;
    options_ = LOG_OPT_NONE;
    baseLevel_ = LOG_LEVEL_DEBUG;
    limitKilobytes_ = 0;
    filesKept_ = 1;
    runStart_ = RunStart::Followed;
    numberedFilesToDelete_ = false;
    updateWriteOutChecks();
    earlier_ = {};
    setBufferLines(LOG_DEFAULT_BUFFER_LINES);
}

int32_t Logger::create(const char* name, int32_t mode) {
    reset();
    return open(name, true, mode);
}

int32_t Logger::open(const char* name, bool creating, int32_t mode) {
    if (isEmptyText(name)) {
        fileFailure_ = {Cause::EmptyText, 0};
        return refuse(fileFailure_);
    }
    if (!scriptName_.assign(name)) {
        fileFailure_ = {Cause::NoMemory, 0};
        // The reason is told under the name given, which the logger could not take.
        recordReason(name, fileFailure_);
        return LOG_SYS_ERROR;
    }
    if (!isFileMode(mode)) return LOG_INVALID_MODE;
    earlier_ = {};
    LogPath openedPath(scriptName_.c_str());
    if (!openedPath.c_str()) {
        fileFailure_ = openedPath.failure();
        return refuse(fileFailure_);
    }
    ChangeLock change;
    EarlierLines earlier;
    if (!file_.open(openedPath.c_str(), mode, earlier)) {
        fileFailure_ = openedPath.whyNotOpened(file_.failure());
        openedPath.removeFoldersMade();
        return refuse(fileFailure_);
    }
    fileFailure_ = {};
    earlier_ = earlier;
    if (earlier.refusedName) {
        recordEarlierRunNotKept(scriptName_.c_str(), earlier.refusedName, earlier.refusedNumber);
        earlier_.refusedName = nullptr;  // it lies in the file's room for numbered names
    }
    numberedFilesToDelete_ = earlier.place > EarlierLines::kInTheFile;
    char* const absolute = platform::absolutePathOf(openedPath.c_str());
    if (!absolute || !absolutePath_.assign(absolute)) absolutePath_.assign("");
    std::free(absolute);
    if (creating) status_ = 1;
    // A file already full is rotated before this session's first line.
    const std::size_t markerBytes = lineBytes(kStartMarker, std::strlen(kStartMarker));
    if (limitKilobytes_ != 0 && file_.wouldPassLimit(markerBytes, limitBytes())) {
        rotateFile(nullptr);
        if (!file_.isOpen()) {
            fileFailure_ = file_.failure();
            return refuse(fileFailure_);
        }
    }
    storeStartMarker();
    return LOG_OK;
}

int32_t Logger::reopen(const char* name, int32_t mode) {
    ChangeLock change;
    const bool hadFile = file_.isOpen();
    const int32_t closed = close();
    const int32_t opened = open(name, false, mode);
    if (opened != LOG_OK) return opened;
    return hadFile ? closed : LOG_OK;
}

int32_t Logger::close(const char* stopMarker) {
    if (!file_.isOpen()) return refuseForNoFile();
    ChangeLock change;
    // A refusal on the way means lost lines: the stop marker dropped, lines the file would not
    // take, or bytes it refused to the end.
    const int32_t marked = storeMarker(stopMarker);
    const int32_t written = moveLinesToFileBuffer();
    if (numberedFilesToDelete_) deleteNumberedFilesPastKept();
    const bool closed = file_.close();
    lines_.clear();
    // The reasons of the marker and the write-out are told already.
    if (!closed) return refuseForFile();
    return marked == LOG_SYS_ERROR || written != LOG_OK ? LOG_SYS_ERROR : LOG_OK;
}

void Logger::setBufferLines(int32_t capacity) {
    if (capacity <= 0) {
        capacity = LOG_DEFAULT_BUFFER_LINES;
    } else if (capacity > LOG_MAX_BUFFER_LINES) {
        capacity = LOG_MAX_BUFFER_LINES;
    }
    setBufferLines(capacity, LineBuffer::makeSlots(capacity));
}

void Logger::setBufferLines(int32_t capacity, void* slots) {
    ChangeLock change;
    if (lines_.exists()) moveLinesToFileBuffer();
    lines_.create(capacity, slots);
}

int32_t Logger::moveLinesToFileBuffer() {
    if (!file_.isOpen()) return refuseForNoFile();
    ChangeLock change;
    if (writeOutChecks_) return moveLinesWithChecks();
    return moveLinesAndFlushIfAsked();
}

int32_t Logger::moveLinesAndFlushIfAsked() {
    if (!moveEachLineToFileBuffer()) return refuseForFile();
    if (options_ & LOG_OPT_FLUSH) return file_.flush() ? LOG_OK : refuseForFile();
    // The lines are in the file buffer whatever the system answers: bytes it refuses stay
    // there for the next flush, and the call has done what it promises.
    file_.flushIfWaitedLong(&platform::readSteadyMilliseconds);
    return LOG_OK;
}

int32_t Logger::moveLinesWithChecks() {
    if (!startMarkerWhereNoted()) runStart_ = RunStart::Followed;
    if (limitKilobytes_ != 0) {
        rotateIfFull();
        if (!file_.isOpen()) return refuseForNoFile();
    }
    const int32_t before = lines_.used();
    const int32_t result = moveLinesAndFlushIfAsked();
    noteRunStartAfterMoving(before - lines_.used());
    // The game has had its chance to set filesKept: a line of its own is in the file.
    if (numberedFilesToDelete_ && runStart_ == RunStart::Followed) deleteNumberedFilesPastKept();
    updateWriteOutChecks();
    return result;
}

bool Logger::startMarkerWhereNoted() const {
    switch (runStart_) {
        case RunStart::Followed:
            return true;
        case RunStart::Buffered:
            // clearLoggerBuffer may have dropped it.
            return lines_.used() > 0 && lines_.length(0) == std::strlen(kStartMarker) &&
                   std::memcmp(lines_.text(0), kStartMarker, lines_.length(0)) == 0;
        case RunStart::Written:
            // Nothing has followed it into the file, from this logger or another.
            return file_.soleUser() && file_.countedSize() == runStartEnd_;
    }
    return false;
}

void Logger::noteRunStartAfterMoving(int32_t moved) {
    if (moved == 0) return;
    if (runStart_ == RunStart::Buffered && moved == 1) {
        runStart_ = RunStart::Written;
        runStartEnd_ = file_.countedSize();
    } else {
        runStart_ = RunStart::Followed;
    }
}

void Logger::deleteNumberedFilesPastKept() {
    numberedFilesToDelete_ = false;
    if (!file_.isOpen()) return;
    removeNumberedFiles(file_.path(), file_.pathLength(), filesKept_ + 1, file_.numberedNames());
}

void Logger::flushFileBuffer() {
    // A file a final write has taken from the logger is left alone.
    if (!file_.isOpen() || !file_.holdsBytes()) return;
    ChangeLock change;
    file_.flush();
}

int32_t Logger::force() {
    const int32_t moved = moveLinesToFileBuffer();
    if (moved != LOG_OK) return moved;
    ChangeLock change;
    return (options_ & LOG_OPT_FLUSH) || file_.flush() ? LOG_OK : refuseForFile();
}

int32_t Logger::markRestored() {
    return storeMarker(kRestoredMarker);
}

void Logger::rotateIfFull() {
    uint64_t pending = 0;
    for (int32_t i = 0; i < lines_.used(); ++i)
        pending += lineBytes(lines_.text(i), lines_.length(i));
    if (pending == 0 || !file_.wouldPassLimit(pending, limitBytes())) return;
    // A rotation never parts the run's start marker from the run: the fresh file begins with
    // it, however far the marker had gone.
    if (runStart_ == RunStart::Buffered) {
        rotateFile(nullptr);
        return;
    }
    if (runStart_ == RunStart::Written) {
        const std::size_t markerBytes = lineBytes(kStartMarker, std::strlen(kStartMarker));
        // A file that holds the marker alone is this run's already: the lines join it.
        if (runStartEnd_ == markerBytes) return;
        if (file_.takeBackLast(markerBytes)) {
            if (!rotateFile(kStartMarker) && file_.isOpen() && file_.makeRoomFor(markerBytes)) {
                // The file stays: the marker goes back where it was.
                file_.stage(kStartMarker, std::strlen(kStartMarker), markerBytes);
                file_.publishStaged();
            }
            return;
        }
    }
    rotateFile(kContinuedMarker);
}

bool Logger::rotateFile(const char* firstLine) {
    const char* refusedName = nullptr;
    if (!rotate(file_, filesKept_, refusedName)) {
        // The lines go on into the file as it is, and the next write-out tries again.
        if (file_.isOpen()) {
            recordRotationRefused(scriptName_.c_str(), refusedName, file_.failure().number);
        } else {
            fileFailure_ = file_.failure();
            refuse(fileFailure_);
        }
        return false;
    }
    if (!file_.isOpen()) {
        fileFailure_ = file_.failure();
        refuse(fileFailure_);
        return true;
    }
    if (!firstLine) return true;
    const std::size_t length = std::strlen(firstLine);
    const std::size_t bytes = lineBytes(firstLine, length);
    // The fresh file's buffer is empty: what was held went to the rotated file.
    if (file_.makeRoomFor(bytes)) {
        file_.stage(firstLine, length, bytes);
        file_.publishStaged();
    }
    if (runStart_ == RunStart::Written) runStartEnd_ = file_.countedSize();
    return true;
}

int32_t Logger::earlierPlace() const {
    if (!file_.isOpen() || earlier_.place == EarlierLines::kGone) return EarlierLines::kGone;
    const int32_t place = earlier_.place + file_.retirements();
    if (place == EarlierLines::kInTheFile) return place;
    return place <= filesKept_ ? place : EarlierLines::kGone;
}

namespace {

// `name` numbered `place` (rotation.h) in `out`, or the name itself for kInTheFile, or "".
const char* nameAtPlace(ScriptText& out, const ScriptText& name, int32_t place, bool eitherSlash) {
    if (place == EarlierLines::kGone) return "";
    if (place == EarlierLines::kInTheFile) return name.c_str();
    char* numbered = static_cast<char*>(std::malloc(name.size() + 3));
    const bool made = numbered != nullptr;
    if (made) numberedName(numbered, name.c_str(), name.size(), place, eitherSlash);
    const bool kept = made && out.assign(numbered);
    std::free(numbered);
    return kept ? out.c_str() : "";
}

}  // namespace

const char* Logger::previousFile() {
    // Either slash ends a folder's name after a location token, as the engines take it.
    return nameAtPlace(previousFile_, scriptName_, earlierPlace(),
                       locationTokenLength(scriptName_.c_str()) > 0);
}

const char* Logger::previousPath() {
    if (!hasFile() || absolutePath_.empty()) return "";
    return nameAtPlace(previousPath_, absolutePath_, earlierPlace(), false);
}

int32_t Logger::setFileLimit(int32_t kilobytes, int32_t filesKept) {
    limitKilobytes_ = kilobytes;
    filesKept_ = filesKept;
    updateWriteOutChecks();
    return LOG_OK;
}

int32_t Logger::refuse(const Failure& failure) const {
    recordReason(scriptName_.c_str(), failure);
    return LOG_SYS_ERROR;
}

int32_t Logger::refuseForNoFile() const {
    // A logger sharing its file with another can lose it while the other rotates it: then no
    // opening of its own failed, and the file tells why.
    const Failure& failure = fileFailure_.cause != Cause::None ? fileFailure_ : file_.failure();
    return refuse(failure.cause != Cause::None ? failure : Failure{Cause::NoFile, 0});
}

template <bool kAtException>
bool Logger::moveEachLineToFileBuffer() {
    const bool engineLines = engineLinesBuffered_;
    int32_t staged = 0;
    while (staged < lines_.used()) {
        const char* text = lines_.text(staged);
        const std::size_t length = lines_.length(staged);
        const std::size_t bytes = lineBytes(text, length);
        if (!file_.hasRoomFor(bytes)) {
            moveStaged(staged);
            staged = 0;
            if constexpr (kAtException) {
                if (!file_.flush() || !file_.hasRoomFor(bytes)) return false;
            } else {
                if (!file_.makeRoomFor(bytes)) return false;
            }
        }
        file_.stage(text, length, bytes);
        // Staged lines are published before anything else can happen to them: the engine's
        // log gets each line as the file does, and none that never reaches it.
        if (!kAtException && engineLines) handStagedToEngine(staged);
        ++staged;
    }
    moveStaged(staged);
    if (!kAtException) engineLinesBuffered_ = false;
    return true;
}

// For writeOutAtException (final_write.cpp).
template bool Logger::moveEachLineToFileBuffer<true>();

void Logger::handStagedToEngine(int32_t index) {
    const LineBuffer::Destination destination = lines_.destination(index);
    if (destination.toEngine) handToEngine(destination.level, lines_.asText(index));
}

void Logger::moveStaged(int32_t staged) {
    if (staged == 0) return;
    // Back to back, with nothing that could fault in between: a final write sees the lines in
    // the file's buffer and in the line buffer at worst, never in neither.
    file_.publishStaged();
    lines_.dropOldest(staged);
}

void Logger::clearBuffer() {
    ChangeLock change;
    lines_.clear();
}

int32_t Logger::setPrefixText(const char* text) {
    if (isEmptyText(text)) return refuse({Cause::EmptyText, 0});
    return prefix_.assign(text) ? LOG_OK : refuse({Cause::NoMemory, 0});
}

int32_t Logger::closeAndReleaseBuffer(const char* stopMarker) {
    if (!file_.isOpen()) return refuseForNoFile();
    ChangeLock change;
    const int32_t closed = close(stopMarker);
    lines_.release();
    return closed;
}

int32_t Logger::addMessage(int32_t level, const char* text) {
    if (!text) text = "";
    return addMessage(level, text, std::strlen(text));
}

int32_t Logger::store(int32_t level, const char* text, std::size_t length, Decoration decoration) {
    if (!status_) return LOG_NOT_ENABLED;
    if (!lines_.exists()) return refuse({Cause::NoMemory, 0});
    if (level < baseLevel_ || level > kMarkerLevel) return LOG_LEVEL_IGNORED;
    const bool decorated = decoration == Decoration::AsTheOptionsSay && options_ != LOG_OPT_NONE;
    if (decorated && (options_ & LOG_OPT_PREFIX) && prefix_.empty()) return LOG_PREFIX_NOT_FOUND;
    if (lines_.full()) {
        // The last write-out failed and left the buffer full: try once more before this line
        // is given up, and never store beyond the buffer's end.
        // (its refusal has told the reason)
        moveLinesToFileBuffer();
        if (lines_.full()) return LOG_SYS_ERROR;
    }
    const bool toEngine = handsToEngine();
    const bool stored = decorated ? storeDecorated({level, toEngine}, text, length)
                                  : lines_.append({level, toEngine}, text, length);
    if (!stored) return refuse({Cause::NoMemory, 0});
    if (toEngine) engineLinesBuffered_ = true;
    if (lines_.full()) return moveLinesToFileBuffer();
    return LOG_OK;
}

bool Logger::storeDecorated(LineBuffer::Destination destination, const char* text,
                            std::size_t length) {
    const int32_t level = destination.level;
    // The decorations in their order, each followed by one space; then the text. A stamp with
    // the position is two of them (stamp.h).
    struct Part {
        const char* text;
        std::size_t length;
    };
    Part parts[4];
    int partCount = 0;
    std::size_t total = length;
    const auto decorate = [&](const char* part, std::size_t partLength) {
        parts[partCount++] = {part, partLength};
        total += partLength + 1;
    };
    if (options_ & kPositionOptions) {
        const StampText opening = stampOpening(options_);
        decorate(opening.text, opening.length);
        const PositionText position = positionText(options_);
        decorate(position.text, position.length);
    } else if (options_ & (LOG_OPT_DATE | LOG_OPT_TIME)) {
        const StampText stamp = currentStamp(options_);
        decorate(stamp.text, stamp.length);
    }
    // A marker-level message from a script has no tag to show.
    if ((options_ & LOG_OPT_LEVEL) && level >= LOG_LEVEL_DEBUG && level < kMarkerLevel) {
        decorate(levelNames[level], kLevelNameLengths[level]);
    }
    if (options_ & LOG_OPT_PREFIX) decorate(prefix_.c_str(), prefix_.size());
    // Composed in place, in the slot the line is buffered in.
    return lines_.appendComposed(destination, total, [&](char* out) {
        for (int i = 0; i < partCount; ++i) {
            std::memcpy(out, parts[i].text, parts[i].length);
            out += parts[i].length;
            *out++ = ' ';
        }
        std::memcpy(out, text, length);
    });
}

int32_t Logger::storeMarker(const char* marker) {
    return store(kMarkerLevel, marker, std::strlen(marker), Decoration::None);
}

void Logger::storeStartMarker() {
    // Noted before it is stored, as storing it may write it out at once (a buffer of 1 line).
    // A logger that is off stores none: there is nothing to follow then.
    const bool stored = status_ && lines_.exists();
    runStart_ = stored ? RunStart::Buffered : RunStart::Followed;
    updateWriteOutChecks();
    if (lines_.used() == 0 || !stored) {
        storeMarker(kStartMarker);
        updateWriteOutChecks();
        return;
    }
    // Lines buffered while the logger had no file follow the marker in the new file. When
    // the marker cannot go in front of them, it goes to the file ahead of them.
    const std::size_t length = std::strlen(kStartMarker);
    const bool prepended =
        !lines_.full() && lines_.prepend({kMarkerLevel, handsToEngine()}, kStartMarker, length);
    if (prepended && handsToEngine()) engineLinesBuffered_ = true;
    if (!prepended) {
        // The file has just been opened: its buffer is empty.
        runStart_ = RunStart::Followed;
        const std::size_t bytes = lineBytes(kStartMarker, length);
        if (file_.makeRoomFor(bytes)) {
            file_.stage(kStartMarker, length, bytes);
            file_.publishStaged();
            if (handsToEngine()) handToEngine(kMarkerLevel, kStartMarker);
        }
        moveLinesToFileBuffer();
    } else if (lines_.full()) {
        moveLinesToFileBuffer();
    }
    updateWriteOutChecks();
}

}  // namespace quillet
