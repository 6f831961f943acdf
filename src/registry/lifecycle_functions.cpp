// Creating and deleting loggers, and choosing the active one.
#include <memory>
#include <new>

#include "logger/log_constants.h"
#include "registry/addressing.h"
#include "registry/logger_registry.h"
#include "registry/script_api.h"

namespace quillet::script {

namespace {

// Deletes one logger; when it was the active one, no logger is active afterwards.
int32_t deleteOne(Logger* logger) {
    LoggerRegistry& registry = loggerRegistry();
    const bool wasActive = logger == registry.activeLogger();
    const int32_t result = registry.removeLogger(logger);
    if (result == LOG_OK && wasActive) registry.setActiveLogger(nullptr);
    return result;
}

}  // namespace

int32_t createLogger(const char* fileName, int32_t mode) {
    if (isEmptyText(fileName) || (mode != LOG_OVERWRITE && mode != LOG_APPEND)) {
        return LOG_PARAM_ERROR;
    }
    std::unique_ptr<Logger> logger(new (std::nothrow) Logger);
    if (!logger) return LOG_SYS_ERROR;
    const int32_t created = logger->createLog(fileName, mode);
    const int32_t id = logger->id;
    // A failed creation uses up no id.
    if (created != LOG_OK || !loggerRegistry().add(std::move(logger))) {
        giveBackLoggerId(id);
        return LOG_SYS_ERROR;
    }
    return id;
}

int32_t setActiveLoggerById(int32_t loggerId) {
    const Target target = checkId(loggerId);
    if (!target.logger) return target.refusal;
    loggerRegistry().setActiveLogger(target.logger);
    return LOG_OK;
}

int32_t setActiveLoggerByName(const char* loggerName) {
    const Target target = checkName(loggerName);
    if (!target.logger) return target.refusal;
    loggerRegistry().setActiveLogger(target.logger);
    return LOG_OK;
}

int32_t getActiveLoggerId() {
    const Target target = checkActive();
    return target.logger ? target.logger->id : target.refusal;
}

const char* getActiveLoggerName() {
    const Target target = checkActive();
    return target.logger ? target.logger->fileName.c_str() : refusalText(target.refusal);
}

const char* getLoggerNameById(int32_t loggerId) {
    const Target target = checkId(loggerId);
    return target.logger ? target.logger->fileName.c_str() : refusalText(target.refusal);
}

int32_t getLoggerIdByName(const char* loggerName) {
    const Target target = checkName(loggerName);
    return target.logger ? target.logger->id : target.refusal;
}

int32_t deleteLogger() {
    const Target target = checkActive();
    return target.logger ? deleteOne(target.logger) : target.refusal;
}

int32_t deleteLoggerById(int32_t loggerId) {
    const Target target = checkId(loggerId);
    return target.logger ? deleteOne(target.logger) : target.refusal;
}

int32_t deleteLoggerByName(const char* loggerName) {
    const Target target = checkName(loggerName);
    if (!target.logger) return target.refusal;
    // Of several loggers bearing the name, the active one goes first.
    Logger* active = loggerRegistry().activeLogger();
    return deleteOne(active && active->fileName.equals(loggerName) ? active : target.logger);
}

int32_t deleteLoggerAll() {
    LoggerRegistry& registry = loggerRegistry();
    if (registry.liveCount() == 0) return LOG_NOT_FOUND;
    registry.setActiveLogger(nullptr);
    return registry.removeAllLoggers();
}

}  // namespace quillet::script
