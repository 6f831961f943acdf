// The four message functions: format once, then hand the finished text to one logger or all.
#include "format/message_format.h"
#include "logger/log_constants.h"
#include "registry/logger_lookup.h"
#include "registry/logger_registry.h"
#include "registry/script_api.h"

namespace quillet::script {

namespace {

// Each message function has a text area of its own.
char logArea[kMessageAreaSize];
char logByIdArea[kMessageAreaSize];
char logByNameArea[kMessageAreaSize];
char logAllArea[kMessageAreaSize];

int32_t addTo(const LoggerLookup& lookup, int32_t level, char* area, const char* format,
              std::va_list args) {
    if (!lookup.logger) return lookup.refusal;
    const std::size_t length =
        quillet::format::formatScriptMessage(area, kMessageAreaSize, format, args);
    return lookup.logger->addMessage(level, area, length);
}

}  // namespace

int32_t vlog(int32_t level, const char* format, std::va_list args) {
    return addTo(lookUpActive(!isEmptyText(format)), level, logArea, format, args);
}

int32_t vlogById(int32_t loggerId, int32_t level, const char* format, std::va_list args) {
    return addTo(lookUpById(loggerId, !isEmptyText(format)), level, logByIdArea, format, args);
}

int32_t vlogTo(Logger& logger, int32_t level, const char* format, std::va_list args) {
    return addTo(lookUpLogger(logger, !isEmptyText(format)), level, logByIdArea, format, args);
}

int32_t vlogByName(const char* loggerName, int32_t level, const char* format, std::va_list args) {
    return addTo(lookUpByName(loggerName, !isEmptyText(format)), level, logByNameArea, format,
                 args);
}

int32_t vlogAll(int32_t level, const char* format, std::va_list args) {
    const int32_t refusal = refusalForAll(!isEmptyText(format));
    if (refusal != LOG_OK) return refusal;
    // Every logger applies its own status, level filter and decorations; none of their
    // refusals is the caller's business here.
    const std::size_t length =
        quillet::format::formatScriptMessage(logAllArea, kMessageAreaSize, format, args);
    for (Logger* logger : loggerRegistry().loggers()) {
        logger->addMessage(level, logAllArea, length);
    }
    return LOG_OK;
}

}  // namespace quillet::script
