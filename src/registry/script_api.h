// The script functions of no family, as game scripts call them: ints are script ints, texts
// are script strings (never kept beyond the call; null counts as empty). Texts returned live
// in module storage. The rest are the forms of the families of families.h. The host's table
// (host/script_functions.cpp) registers them all with the engine.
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

// The reason for the most recent LOG_SYS_ERROR any call answered, or null a Logger member
// answered (logger/reasons.h), "" until one did.
const char* getLastLoggerError();

// Messages: `format` is formatted once with the extra arguments, each read as one
// engine-sized slot, and the text goes to one logger or to all.
int32_t vlog(int32_t level, const char* format, std::va_list args);
int32_t vlogById(int32_t loggerId, int32_t level, const char* format, std::va_list args);
int32_t vlogByName(const char* loggerName, int32_t level, const char* format, std::va_list args);
int32_t vlogAll(int32_t level, const char* format, std::va_list args);
}  // namespace quillet::script

namespace quillet {
class Logger;
}

namespace quillet::script {
// vlogById for a live logger the caller has found already (a script's handle on it): the same
// tests and the same work, without looking the id up again.
int32_t vlogTo(Logger& logger, int32_t level, const char* format, std::va_list args);

}  // namespace quillet::script
