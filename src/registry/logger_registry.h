// The set of live loggers, in the order of their creation, and the active logger. The
// registry hands out the ids, owns every logger it registers, and finds one by id or by name
// in constant time.
#pragma once

#include <cstdint>

#include "logger/logger.h"
#include "logger/reasons.h"
#include "registry/id_index.h"
#include "registry/logger_list.h"
#include "registry/name_index.h"

namespace quillet {

class LoggerRegistry {
  public:
    constexpr LoggerRegistry() = default;
    LoggerRegistry(const LoggerRegistry&) = delete;
    LoggerRegistry& operator=(const LoggerRegistry&) = delete;

    Logger* activeLogger() const { return activeLogger_; }
    // `logger` is a registered one.
    void setActiveLogger(Logger& logger) { activeLogger_ = &logger; }

    int32_t liveCount() const { return loggers_.count(); }
    // Successful creations since load: the ids handed out so far are 1 to createdCount.
    int32_t createdCount() const { return createdCount_; }

    // Creates a logger on `fileName` in `mode` with the next id and registers it; it becomes
    // active when none is. Answers the id, or LOG_SYS_ERROR when the file cannot be opened or
    // memory runs out: then nothing is registered and no id is used up.
    int32_t createLogger(const char* fileName, int32_t mode);

    Logger* findLoggerById(int32_t id) const { return ids_.find(id); }
    // The first logger in registry order whose name is `name`, compared byte for byte.
    Logger* findLoggerByName(const char* name) const {
        // A lone logger is the only one to compare with, which costs less than hashing.
        if (loggers_.count() == 1) {
            Logger* only = loggers_.at(0);
            return only->scriptName().equals(name) ? only : nullptr;
        }
        return names_.find(name);
    }

    // Gives a registered logger another file, as Logger::reopen does, and finds it under
    // its new name from then on, which it bears also when the new file cannot be opened.
    int32_t changeLogFile(Logger& logger, const char* fileName, int32_t mode);

    // Shuts a registered logger down and destroys it; when it was the active one, no logger
    // is active afterwards. LOG_SYS_ERROR, and the logger stays as it was, when it cannot be
    // shut down (it has no file); LOG_SYS_ERROR too, the logger being gone all the same, when
    // lines its file refused were given up.
    int32_t removeLogger(Logger& logger);
    // No logger is active afterwards. Shuts down and destroys every logger that can be; those
    // that cannot stay. LOG_SYS_ERROR when any stayed or any gave up lines.
    int32_t closeAndRemoveAllLoggers();
    // Destroys every logger left without shutting it down, and frees the registry's own
    // storage: for when the module goes away.
    void dropAllLoggersAtUnload();

    // For a restored saved game: room for `count` loggers whose ids lie from `firstId` to
    // `lastId`, the last id handed out, so that adoptRestored cannot fail. False when memory
    // runs out; what was reserved stays, unused.
    bool reserveForRestore(int32_t count, int32_t firstId, int32_t lastId);
    // Makes the registry hold `loggers` (`count` of them, in the order of their ids), each one
    // registered now or a record of its own that becomes registered; every registered logger
    // not among them is closed as removeLogger closes it (one without a file goes unwritten)
    // and destroyed. `active` (among them, or nullptr) becomes the active logger, and ids go on
    // after `createdCount`. Room has been reserved.
    void adoptRestored(Logger* const* loggers, int32_t count, Logger* active, int32_t createdCount);
    // The reason for the most recent LOG_SYS_ERROR any call answered, or null a Logger member
    // answered ("" until one did), in storage a script may be handed (logger/reasons.h).
    const char* lastError() const { return lastReason(); }

    // The registered loggers in registry order.
    const LoggerList& loggers() const { return loggers_; }

  private:
    // Keeps the name index on the first logger in registry order bearing each name.
    void indexName(Logger& logger);
    void unindexName(const Logger& logger, int32_t position);

    LoggerList loggers_;
    IdIndex ids_;
    NameIndex names_;
    Logger* activeLogger_ = nullptr;
    int32_t createdCount_ = 0;
};

// The module's one registry, state that takes no code to exist (platform/no_code_at_load.h).
extern LoggerRegistry theLoggerRegistry;
inline LoggerRegistry& loggerRegistry() {
    return theLoggerRegistry;
}

}  // namespace quillet
