#include "registry/logger_registry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "logger/log_constants.h"

namespace quillet {

bool LoggerRegistry::add(std::unique_ptr<Logger> logger) {
    try {
        loggers_.push_back(std::move(logger));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!activeLogger_) activeLogger_ = loggers_.back().get();
    ++createdCount_;
    return true;
}

Logger* LoggerRegistry::findLoggerById(int32_t id) const {
    for (const auto& logger : loggers_) {
        if (logger->id == id) return logger.get();
    }
    return nullptr;
}

Logger* LoggerRegistry::findLoggerByName(const char* name) const {
    for (const auto& logger : loggers_) {
        if (logger->fileName.equals(name)) return logger.get();
    }
    return nullptr;
}

int32_t LoggerRegistry::removeLoggerById(int32_t id) { return removeLogger(findLoggerById(id)); }

int32_t LoggerRegistry::removeLoggerByName(const char* name) {
    return removeLogger(findLoggerByName(name));
}

int32_t LoggerRegistry::removeLogger(Logger* logger) {
    if (!logger) return LOG_NOT_FOUND;
    if (logger->shutdownLogger() != LOG_OK) return LOG_SYS_ERROR;
    loggers_.erase(std::find_if(loggers_.begin(), loggers_.end(),
                                [logger](const auto& entry) { return entry.get() == logger; }));
    return LOG_OK;
}

int32_t LoggerRegistry::removeAllLoggers() {
    // In registry order; one logger that cannot be shut down does not keep the others from
    // being closed.
    for (auto& logger : loggers_) {
        if (logger->shutdownLogger() == LOG_OK) logger.reset();
    }
    loggers_.erase(std::remove(loggers_.begin(), loggers_.end(), nullptr), loggers_.end());
    return loggers_.empty() ? LOG_OK : LOG_SYS_ERROR;
}

LoggerRegistry& loggerRegistry() {
    static LoggerRegistry registry;
    return registry;
}

}  // namespace quillet
