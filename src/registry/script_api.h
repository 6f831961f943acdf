// The script functions, as game scripts call them: ints are script ints, texts are script
// strings (never kept beyond the call; null counts as empty). Texts returned live in module
// storage. The engine reaches these through the host boundary, which registers them under the
// names given here.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace quillet::script {

// Lifecycle and the active logger.
int32_t createLogger(const char* fileName, int32_t mode);
int32_t setActiveLoggerById(int32_t loggerId);
int32_t setActiveLoggerByName(const char* loggerName);
int32_t getActiveLoggerId();
const char* getActiveLoggerName();
const char* getLoggerNameById(int32_t loggerId);
int32_t getLoggerIdByName(const char* loggerName);
int32_t deleteLogger();
int32_t deleteLoggerById(int32_t loggerId);
int32_t deleteLoggerByName(const char* loggerName);
int32_t deleteLoggerAll();

// Status: any non-zero byte is on.
int32_t setLoggerStatus(int32_t status);
int32_t setLoggerStatusById(int32_t loggerId, int32_t status);
int32_t setLoggerStatusByName(const char* loggerName, int32_t status);
int32_t setLoggerStatusAll(int32_t status);
int32_t getLoggerStatus();
int32_t getLoggerStatusById(int32_t loggerId);
int32_t getLoggerStatusByName(const char* loggerName);

// The line buffer.
int32_t setLoggerBufferSize(int32_t lines);
int32_t setLoggerBufferSizeById(int32_t loggerId, int32_t lines);
int32_t setLoggerBufferSizeByName(const char* loggerName, int32_t lines);
int32_t setLoggerBufferSizeAll(int32_t lines);
int32_t getLoggerBufferLinesUsed();
int32_t getLoggerBufferLinesUsedById(int32_t loggerId);
int32_t getLoggerBufferLinesUsedByName(const char* loggerName);
int32_t forceLoggerBufferWriteToDisk();
int32_t forceLoggerBufferWriteToDiskById(int32_t loggerId);
int32_t forceLoggerBufferWriteToDiskByName(const char* loggerName);
int32_t forceLoggerBufferWriteToDiskAll();
int32_t clearLoggerBuffer();
int32_t clearLoggerBufferById(int32_t loggerId);
int32_t clearLoggerBufferByName(const char* loggerName);
int32_t clearLoggerBufferAll();
int32_t getLoggerBufferSize();
int32_t getLoggerBufferSizeById(int32_t loggerId);
int32_t getLoggerBufferSizeByName(const char* loggerName);

// The log file.
int32_t changeLoggerLogFile(const char* fileName, int32_t mode);
int32_t changeLoggerLogFileById(int32_t loggerId, const char* fileName, int32_t mode);
int32_t changeLoggerLogFileByName(const char* loggerName, const char* fileName, int32_t mode);

// Messages: `format` is formatted once with the extra arguments, each read as one
// engine-sized slot, and the text goes to one logger or to all.
int32_t vlog(int32_t level, const char* format, std::va_list args);
int32_t vlogById(int32_t loggerId, int32_t level, const char* format, std::va_list args);
int32_t vlogByName(const char* loggerName, int32_t level, const char* format, std::va_list args);
int32_t vlogAll(int32_t level, const char* format, std::va_list args);

// Decorations and filtering.
int32_t setLoggerOptions(int32_t options);
int32_t setLoggerOptionsById(int32_t loggerId, int32_t options);
int32_t setLoggerOptionsByName(const char* loggerName, int32_t options);
int32_t setLoggerOptionsAll(int32_t options);
int32_t setLoggerPrefix(const char* prefix);
int32_t setLoggerPrefixById(int32_t loggerId, const char* prefix);
int32_t setLoggerPrefixByName(const char* loggerName, const char* prefix);
int32_t setLoggerPrefixAll(const char* prefix);
const char* getLoggerPrefix();
const char* getLoggerPrefixById(int32_t loggerId);
const char* getLoggerPrefixByName(const char* loggerName);
int32_t setLoggerBaseLevel(int32_t level);
int32_t setLoggerBaseLevelById(int32_t loggerId, int32_t level);
int32_t setLoggerBaseLevelByName(const char* loggerName, int32_t level);
int32_t setLoggerBaseLevelAll(int32_t level);
int32_t getLoggerBaseLevel();
int32_t getLoggerBaseLevelById(int32_t loggerId);
int32_t getLoggerBaseLevelByName(const char* loggerName);

}  // namespace quillet::script
