/*
 * Turns a script's way of addressing a logger into either a live logger with LOG_OK or a null one
 * with the code to answer, changing nothing in the registry.
 */
#include "registry/logger_lookup.h"

#include "logger/log_constants.h"
#include "registry/logger_registry.h"

namespace quillet {

namespace {

constexpr LoggerLookup found(Logger* logger) {
    return {logger, LOG_OK};
}
constexpr LoggerLookup refused(int32_t refusal) {
    return {nullptr, refusal};
}

LoggerLookup foundOrNot(Logger* logger) {
    return logger ? found(logger) : refused(LOG_NOT_FOUND);
}

}  // namespace

LoggerLookup lookUpActive(bool argumentsValid, ArgTests order) {
    // With BeforeActiveCheck, bad arguments give LOG_PARAM_ERROR even when no logger is active;
    // with AfterActiveCheck that case gives LOG_NOT_FOUND.
    if (order == ArgTests::BeforeActiveCheck && !argumentsValid) return refused(LOG_PARAM_ERROR);
    Logger* active = loggerRegistry().activeLogger();
    if (!active) return refused(LOG_NOT_FOUND);
    if (!argumentsValid) return refused(LOG_PARAM_ERROR);
    return found(active);
}

LoggerLookup lookUpById(int32_t loggerId, bool argumentsValid) {
    const LoggerRegistry& registry = loggerRegistry();
    if (registry.liveCount() == 0) return refused(LOG_NOT_FOUND);
    // The upper bound is the last id handed out, not the live count: with three created and the
    // second removed, id 2 passes and ends as LOG_NOT_FOUND, while id 4 is LOG_PARAM_ERROR.
    if (loggerId < LOG_ID_START || loggerId > registry.createdCount() || !argumentsValid) {
        return refused(LOG_PARAM_ERROR);
    }
    return foundOrNot(registry.findLoggerById(loggerId));
}

LoggerLookup lookUpByName(const char* loggerName, bool argumentsValid) {
    const LoggerRegistry& registry = loggerRegistry();
    if (registry.liveCount() == 0) return refused(LOG_NOT_FOUND);
    if (isEmptyText(loggerName) || !argumentsValid) return refused(LOG_PARAM_ERROR);
    return foundOrNot(registry.findLoggerByName(loggerName));
}

int32_t refusalForAll(bool argumentsValid) {
    if (loggerRegistry().liveCount() == 0) return LOG_NOT_FOUND;
    return argumentsValid ? LOG_OK : LOG_PARAM_ERROR;
}

// Every code but LOG_PARAM_ERROR, even LOG_OK, yields "LOG_NOT_FOUND", so test for a refusal
// first.
const char* refusalText(int32_t refusal) {
    return refusal == LOG_PARAM_ERROR ? "LOG_PARAM_ERROR" : "LOG_NOT_FOUND";
}

}  // namespace quillet
