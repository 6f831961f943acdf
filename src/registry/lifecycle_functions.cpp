// Creating and deleting loggers, and choosing the active one.
#include "logger/log_constants.h"
#include "registry/logger_lookup.h"
#include "registry/logger_registry.h"
#include "registry/script_api.h"

namespace quillet::script {

namespace {

// Nothing is changed on a refusal: the logger that was active stays so.
int32_t makeActive(const LoggerLookup& lookup) {
    if (!lookup.logger) return lookup.refusal;
    loggerRegistry().setActiveLogger(*lookup.logger);
    return LOG_OK;
}

// An id and a refusal code go back through the same return value, so the script has to tell them
// apart.
int32_t idOf(const LoggerLookup& lookup) {
    return lookup.logger ? lookup.logger->id() : lookup.refusal;
}

const char* nameOf(const LoggerLookup& lookup) {
    return lookup.logger ? lookup.logger->scriptName().c_str() : refusalText(lookup.refusal);
}

// The registry's own result is passed on, so a script hears of a failed removal as well as of a
// failed lookup.
int32_t remove(const LoggerLookup& lookup) {
    return lookup.logger ? loggerRegistry().removeLogger(*lookup.logger) : lookup.refusal;
}

}  // namespace

// Both arguments are tested before the registry is reached, so a refused call makes no logger.
int32_t createLogger(const char* fileName, int32_t mode) {
    if (isEmptyText(fileName) || !isFileMode(mode)) {
        return LOG_PARAM_ERROR;
    }
    return loggerRegistry().createLogger(fileName, mode);
}

int32_t setActiveLoggerById(int32_t loggerId) {
    return makeActive(lookUpById(loggerId));
}

int32_t setActiveLoggerByName(const char* loggerName) {
    return makeActive(lookUpByName(loggerName));
}

int32_t getActiveLoggerId() {
    return idOf(lookUpActive());
}

const char* getActiveLoggerName() {
    return nameOf(lookUpActive());
}

const char* getLoggerNameById(int32_t loggerId) {
    return nameOf(lookUpById(loggerId));
}

int32_t getLoggerIdByName(const char* loggerName) {
    return idOf(lookUpByName(loggerName));
}

int32_t deleteLogger() {
    return remove(lookUpActive());
}

int32_t deleteLoggerById(int32_t loggerId) {
    return remove(lookUpById(loggerId));
}

int32_t deleteLoggerByName(const char* loggerName) {
    const LoggerLookup lookup = lookUpByName(loggerName);
    if (!lookup.logger) return lookup.refusal;
    // Of several loggers bearing the name, the active one goes first.
    Logger* active = loggerRegistry().activeLogger();
    // There may be no active logger, hence the null test before its name is read. With loggers 3
    // and 7 both named "net" and 7 active, the lookup gives 3 but 7 is removed.
    const bool activeBearsIt = active && active->scriptName().equals(loggerName);
    return loggerRegistry().removeLogger(activeBearsIt ? *active : *lookup.logger);
}

int32_t deleteLoggerAll() {
    LoggerRegistry& registry = loggerRegistry();
    // Having no loggers is reported as a refusal, not as a successful deletion of none.
    if (registry.liveCount() == 0) return LOG_NOT_FOUND;
    return registry.closeAndRemoveAllLoggers();
}

const char* getLastLoggerError() {
    return loggerRegistry().lastError();
}

}  // namespace quillet::script
