#include "registry/logger_registry.h"

#include <type_traits>

#include "logger/change_lock.h"
#include "logger/log_constants.h"
#include "registry/logger_allocation.h"

namespace quillet {

// Nothing to destroy at unload: the unload path empties it through dropAllLoggersAtUnload while
// the loggers' files can still be written.
LoggerRegistry theLoggerRegistry;
static_assert((static_cast<void>(LoggerRegistry()), true), "built at compile time");
static_assert(std::is_trivially_destructible_v<LoggerRegistry>);

int32_t LoggerRegistry::createLogger(const char* fileName, int32_t mode) {
    ChangeLock change;
    // Room first, so that a logger whose file has been opened is sure to be registered.
    const int32_t live = loggers_.count();
    Logger* logger = nullptr;
    if (!loggers_.reserve(live + 1) || !ids_.reserveOne() || !names_.reserve(live + 1) ||
        !(logger = makeLogger(createdCount_ + 1))) {
        recordReason(fileName, {Cause::NoMemory, 0});
        return LOG_SYS_ERROR;
    }
    // A refusal tells its own reason.
    if (logger->create(fileName, mode) != LOG_OK) {
        destroyLogger(logger);
        return LOG_SYS_ERROR;
    }
    loggers_.append(logger);
    ids_.add(logger);
    indexName(*logger);
    ++createdCount_;
    if (!activeLogger_) activeLogger_ = logger;
    return logger->id();
}

int32_t LoggerRegistry::changeLogFile(Logger& logger, const char* fileName, int32_t mode) {
    unindexName(logger, loggers_.positionOf(logger));
    const int32_t result = logger.reopen(fileName, mode);
    indexName(logger);
    return result;
}

int32_t LoggerRegistry::removeLogger(Logger& logger) {
    if (!logger.hasFile()) return logger.refuseForNoFile();
    ChangeLock change;
    // Shut down, even when lines were lost on the way, which the result reports.
    const int32_t shutDown = logger.closeAndReleaseBuffer();
    if (activeLogger_ == &logger) activeLogger_ = nullptr;
    const int32_t position = loggers_.positionOf(logger);
    unindexName(logger, position);
    ids_.remove(logger.id());
    loggers_.removeAt(position);
    destroyLogger(&logger);
    return shutDown;
}

int32_t LoggerRegistry::closeAndRemoveAllLoggers(const char* stopMarker) {
    ChangeLock change;
    activeLogger_ = nullptr;
    // In registry order; one logger that cannot be shut down (it has no file) does not keep
    // the others from being closed. Those that stay move to the front in their order; the
    // others end up behind them, and go from the end.
    const int32_t count = loggers_.count();
    int32_t kept = 0;
    bool lost = false;
    for (int32_t i = 0; i < count; ++i) {
        Logger* logger = loggers_.at(i);
        if (logger->hasFile()) {
            lost |= logger->closeAndReleaseBuffer(stopMarker) != LOG_OK;
            continue;
        }
        logger->refuseForNoFile();
        if (kept != i) loggers_.swap(i, kept);
        ++kept;
    }
    while (loggers_.count() > kept) {
        Logger* removed = loggers_.removeLast();
        ids_.remove(removed->id());
        destroyLogger(removed);
    }
    names_.clear();
    for (Logger* logger : loggers_) indexName(*logger);
    return kept == 0 && !lost ? LOG_OK : LOG_SYS_ERROR;
}

void LoggerRegistry::dropAllLoggersAtUnload() {
    ChangeLock change;
    activeLogger_ = nullptr;
    while (loggers_.count() > 0) destroyLogger(loggers_.removeLast());
    loggers_.release();
    ids_.release();
    names_.release();
    releaseReasonStorage();
}

// ---- The registry becoming the one a saved game kept ----

bool LoggerRegistry::reserveForRestore(int32_t count, int32_t firstId, int32_t lastId) {
    // One more than the window, as createLogger reserves for the id after it.
    const int32_t window = count > 0 ? lastId - firstId + 2 : 1;
    return loggers_.reserve(count) && ids_.reserve(window) && names_.reserve(count);
}

void LoggerRegistry::adoptRestored(Logger* const* loggers, int32_t count, Logger* active,
                                   int32_t createdCount) {
    ChangeLock change;
    activeLogger_ = nullptr;
    // Both lists run in the order of the ids: a registered logger is kept when the next one
    // still to be matched is that very logger. The others are shut down while still listed,
    // so that a final write meanwhile still finds their lines, then leave the list and go.
    int32_t matched = 0;
    for (int32_t i = 0; i < loggers_.count();) {
        Logger* logger = loggers_.at(i);
        while (matched < count && loggers[matched]->id() < logger->id()) ++matched;
        if (matched < count && loggers[matched] == logger) {
            ++i;
            continue;
        }
        if (logger->hasFile()) logger->closeAndReleaseBuffer();
        loggers_.removeAt(i);
        destroyLogger(logger);
    }
    // Only kept loggers are listed now: the new ones come in among them.
    loggers_.layOut(loggers, count);
    ids_.rebuild(loggers, count, createdCount);
    names_.clear();
    for (Logger* logger : loggers_) indexName(*logger);
    createdCount_ = createdCount;
    activeLogger_ = active;
}

void LoggerRegistry::indexName(Logger& logger) {
    const Logger* indexed = names_.find(logger.scriptName());
    if (!indexed || indexed->id() > logger.id()) names_.put(&logger);
}

void LoggerRegistry::unindexName(const Logger& logger, int32_t position) {
    if (names_.find(logger.scriptName()) != &logger) return;
    // No logger before it bears the name, so the next one to bear it is the first.
    for (int32_t i = position + 1; i < loggers_.count(); ++i) {
        Logger* next = loggers_.at(i);
        if (next->scriptName().equals(logger.scriptName())) {
            names_.put(next);
            return;
        }
    }
    names_.remove(logger.scriptName());
}

}  // namespace quillet
