#include "logger/logger.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "logger/log_constants.h"
#include "logger/stamp.h"

namespace quillet {

namespace {

int32_t nextLoggerId = LOG_ID_START;

bool isEmpty(const char* text) { return text == nullptr || *text == '\0'; }

constexpr std::size_t levelNameLength(int level) {
    return std::char_traits<char>::length(Logger::levelNames[level]);
}
constexpr std::size_t kLevelNameLengths[] = {levelNameLength(0), levelNameLength(1),
                                             levelNameLength(2), levelNameLength(3),
                                             levelNameLength(4)};

}  // namespace

int32_t takeLoggerId() { return nextLoggerId++; }

void giveBackLoggerId(int32_t id) {
    if (id == nextLoggerId - 1) nextLoggerId = id;
}

void Logger::initDefaults() {
    file.close();
    id = takeLoggerId();
    linesUsed = 0;
    lines.reset();
    enabled = 0;
    rawLine = 0;
    options = LOG_OPT_NONE;
    baseLevel = LOG_LEVEL_DEBUG;
    setBufferLines(LOG_DEFAULT_BUFFER_LINES);
}

int32_t Logger::createLog(const char* name, int32_t mode) {
    initDefaults();
    return openLog(name, true, mode);
}

int32_t Logger::openLog(const char* name, bool creating, int32_t mode) {
    if (isEmpty(name)) return LOG_SYS_ERROR;
    if (!fileName.assign(name)) return LOG_SYS_ERROR;
    if (mode != LOG_OVERWRITE && mode != LOG_APPEND) return LOG_INVALID_MODE;
    if (!file.open(fileName.c_str(), mode)) return LOG_SYS_ERROR;
    if (creating) enabled = 1;
    storeStartMarker();
    return LOG_OK;
}

int32_t Logger::reopenLog(const char* name, int32_t mode) {
    closeLog();
    return openLog(name, false, mode);
}

int32_t Logger::closeLog() {
    if (!file.isOpen()) return LOG_SYS_ERROR;
    addMarker(kStopMarker);
    flushLines();
    file.close();
    linesUsed = 0;
    return LOG_OK;
}

void Logger::setBufferLines(int32_t capacity) {
    if (capacity <= 0) {
        capacity = LOG_DEFAULT_BUFFER_LINES;
    } else if (capacity > LOG_MAX_BUFFER_LINES) {
        capacity = LOG_MAX_BUFFER_LINES;
    }
    if (lines) {
        flushLines();
        lines.reset();
    }
    lines.reset(new (std::nothrow) std::string[static_cast<std::size_t>(capacity)]);
    bufferLines = capacity;
    linesUsed = 0;
}

int32_t Logger::flushLines() {
    if (!file.isOpen()) return LOG_SYS_ERROR;
    int32_t written = 0;
    while (written < linesUsed && file.writeLine(lines[written].data(), lines[written].size())) {
        ++written;
    }
    if (written < linesUsed) {
        // Keep what did not reach the file, oldest first; what did is gone from the buffer.
        std::rotate(lines.get(), lines.get() + written, lines.get() + linesUsed);
        linesUsed -= written;
        return LOG_SYS_ERROR;
    }
    if (options & LOG_OPT_FLUSH) file.flush();
    linesUsed = 0;
    return LOG_OK;
}

int32_t Logger::setPrefixText(const char* text) {
    if (isEmpty(text)) return LOG_SYS_ERROR;
    return prefix.assign(text) ? LOG_OK : LOG_SYS_ERROR;
}

int32_t Logger::shutdownLogger() {
    if (closeLog() != LOG_OK) return LOG_SYS_ERROR;
    lines.reset();
    return LOG_OK;
}

int32_t Logger::addMessage(int32_t level, const char* text) {
    if (!text) text = "";
    return addMessage(level, text, std::strlen(text));
}

int32_t Logger::addMessage(int32_t level, const char* text, std::size_t length) {
    if (!enabled) return LOG_NOT_ENABLED;
    if (!lines) return LOG_SYS_ERROR;
    if (level < baseLevel || level > kMarkerLevel) return LOG_LEVEL_IGNORED;
    const bool decorated = options != LOG_OPT_NONE && rawLine != 1;
    if (decorated && (options & LOG_OPT_PREFIX) && prefix.empty()) return LOG_PREFIX_NOT_FOUND;
    if (linesUsed == bufferLines) {
        // The last write-out failed and left the buffer full: try once more before this line
        // is given up, and never store beyond the buffer's end.
        flushLines();
        if (linesUsed == bufferLines) return LOG_SYS_ERROR;
    }
    std::string& line = lines[linesUsed];
    if (decorated) {
        composeLine(line, level, text, length);
    } else {
        line.assign(text, length);
    }
    if (++linesUsed == bufferLines) return flushLines();
    return LOG_OK;
}

void Logger::composeLine(std::string& line, int32_t level, const char* text,
                         std::size_t length) const {
    // The decorations in their order, each followed by one space; then the text.
    struct Part {
        const char* text;
        std::size_t length;
    };
    Part parts[3];
    int partCount = 0;
    if (options & (LOG_OPT_DATE | LOG_OPT_TIME)) {
        const StampText stamp = currentStamp(options);
        parts[partCount++] = {stamp.text, stamp.length};
    }
    // A marker-level message from a script has no tag to show.
    if ((options & LOG_OPT_LEVEL) && level >= LOG_LEVEL_DEBUG && level < kMarkerLevel) {
        parts[partCount++] = {levelNames[level], kLevelNameLengths[level]};
    }
    if (options & LOG_OPT_PREFIX) parts[partCount++] = {prefix.c_str(), prefix.size()};

    std::size_t total = length;
    for (int i = 0; i < partCount; ++i) total += parts[i].length + 1;
    // The line is written in place at its final length: a buffered string keeps its capacity,
    // so once lines this long have been stored, composing one allocates nothing.
    line.resize(total);
    char* out = &line[0];
    for (int i = 0; i < partCount; ++i) {
        std::memcpy(out, parts[i].text, parts[i].length);
        out += parts[i].length;
        *out++ = ' ';
    }
    std::memcpy(out, text, length);
}

int32_t Logger::addMarker(const char* marker) {
    const uint8_t saved = rawLine;
    rawLine = 1;
    const int32_t result = addMessage(kMarkerLevel, marker);
    rawLine = saved;
    return result;
}

void Logger::storeStartMarker() {
    if (linesUsed == 0 || !enabled || !lines) {
        addMarker(kStartMarker);
        return;
    }
    // Lines buffered while the logger had no file follow the marker in the new file.
    if (linesUsed < bufferLines) {
        lines[linesUsed].assign(kStartMarker);
        std::rotate(lines.get(), lines.get() + linesUsed, lines.get() + linesUsed + 1);
        if (++linesUsed == bufferLines) flushLines();
    } else {
        file.writeLine(kStartMarker, std::strlen(kStartMarker));
        flushLines();
    }
}

}  // namespace quillet
