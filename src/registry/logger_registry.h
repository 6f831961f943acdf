// The set of live loggers, in the order of their creation, and the active logger.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "logger/logger.h"

namespace quillet {

class LoggerRegistry {
public:
    using Loggers = std::vector<std::unique_ptr<Logger>>;

    Logger* activeLogger() const { return activeLogger_; }
    void setActiveLogger(Logger* logger) { activeLogger_ = logger; }

    int32_t liveCount() const { return static_cast<int32_t>(loggers_.size()); }
    // Successful creations since load: the ids handed out so far are 1 to createdCount.
    int32_t createdCount() const { return createdCount_; }

    // Appends a logger that was created successfully; it becomes active when none is.
    // False, dropping the logger, when memory runs out.
    bool add(std::unique_ptr<Logger> logger);

    // The first logger in registry order with that id or name (compared byte for byte).
    Logger* findLoggerById(int32_t id) const;
    Logger* findLoggerByName(const char* name) const;

    // Shut a logger down and drop it; LOG_NOT_FOUND when none matches, LOG_SYS_ERROR (and
    // the logger stays) when it cannot be shut down. The active logger is left alone.
    int32_t removeLoggerById(int32_t id);
    int32_t removeLoggerByName(const char* name);
    int32_t removeLogger(Logger* logger);
    // Shuts down and drops every logger that can be; those that cannot stay, and the result
    // is then LOG_SYS_ERROR.
    int32_t removeAllLoggers();

    const Loggers& loggers() const { return loggers_; }

private:
    Loggers loggers_;
    Logger* activeLogger_ = nullptr;
    int32_t createdCount_ = 0;
};

// The module's one registry.
LoggerRegistry& loggerRegistry();

}  // namespace quillet
