// The registry becoming the one a saved game kept.
#include "logger/change_lock.h"
#include "registry/logger_memory.h"
#include "registry/logger_registry.h"

namespace quillet {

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
    // so that a crash meanwhile still finds their lines, then leave the list and go.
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

}  // namespace quillet
