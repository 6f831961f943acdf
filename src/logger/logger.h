// One log channel: a text log file, a small buffer of finished lines, and the settings that
// decide which messages are recorded and how each line is decorated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "logger/log_file.h"
#include "logger/script_text.h"

namespace quillet {

class Logger {
public:
    // Texts of the start and stop markers; they are stored without decorations.
    static constexpr const char* kStartMarker = "---- Log Started ----";
    static constexpr const char* kStopMarker = "---- Log Stopped ----";
    // Tags of levels 0 to 4; the marker level has none.
    static constexpr const char* levelNames[] = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

    Logger() = default;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Gives a new record its id (the next one) and its defaults, with a buffer of 4 lines.
    void initDefaults();
    // initDefaults, then openLog as a creation: the logger is switched on.
    int32_t createLog(const char* name, int32_t mode);
    // Opens `name` (which becomes the logger's name even when opening then fails) and stores
    // the start marker. Only a creation switches the logger on.
    int32_t openLog(const char* name, bool creating, int32_t mode);
    int32_t reopenLog(const char* name, int32_t mode);
    // Stores the stop marker, writes the buffer out and closes the file; the buffer is empty
    // afterwards whatever the write-out gave. LOG_SYS_ERROR, changing nothing, with no file.
    int32_t closeLog();
    // Writes the buffered lines out, then replaces the buffer by an empty one of `capacity`
    // lines (clamped: 0 or less gives 4, above 20 gives 20). Lines that could not be written
    // are lost with the old buffer.
    void setBufferLines(int32_t capacity);
    // Writes the buffered lines, oldest first. On a failed write the lines already written
    // leave the buffer and the rest stay, so no line is ever written twice.
    int32_t flushLines();
    int32_t setPrefixText(const char* text);
    // The last call before the logger is dropped: closeLog and release the buffer.
    int32_t shutdownLogger();

    // Decorates `text` as the options ask and buffers it; writes the buffer out when the line
    // fills it. `text` is finished text: nothing in it is interpreted.
    int32_t addMessage(int32_t level, const char* text);
    // The same for a text (not null) whose length the caller already knows.
    int32_t addMessage(int32_t level, const char* text, std::size_t length);

    ScriptText fileName;
    LogFile file;
    int32_t id = 0;
    int32_t bufferLines = 0;
    ScriptText prefix;
    std::unique_ptr<std::string[]> lines;
    int32_t linesUsed = 0;
    uint8_t enabled = 0;
    uint8_t rawLine = 0;
    int32_t options = 0;
    int32_t baseLevel = 0;

private:
    int32_t addMarker(const char* marker);
    void storeStartMarker();
    void composeLine(std::string& line, int32_t level, const char* text,
                     std::size_t length) const;
};

// Ids are handed out from one process-wide counter, nextLoggerId, which starts at
// LOG_ID_START when the module is loaded and is never reset.
int32_t takeLoggerId();
// A creation that failed gives its id back, so that no id is used up.
void giveBackLoggerId(int32_t id);

}  // namespace quillet
