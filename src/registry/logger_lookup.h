// How a script function finds the logger it addresses: the active logger, the logger with an
// id, the first logger with a name, or every logger. Each lookup tests in the same order:
// first whether there is anything to address (LOG_NOT_FOUND), then the arguments
// (LOG_PARAM_ERROR), then whether the logger is there (LOG_NOT_FOUND).
#pragma once

#include <cstdint>

#include "logger/log_constants.h"
#include "logger/logger.h"

namespace quillet {

// The logger found, or none and the result the script function answers with.
struct LoggerLookup {
    Logger* logger;
    int32_t refusal;
};

// Where a function's own argument tests stand relative to the test for an active logger.
enum class ArgTests { AfterActiveCheck, BeforeActiveCheck };

LoggerLookup lookUpActive(bool argumentsValid = true, ArgTests order = ArgTests::AfterActiveCheck);
LoggerLookup lookUpById(int32_t loggerId, bool argumentsValid = true);
LoggerLookup lookUpByName(const char* loggerName, bool argumentsValid = true);
// A live logger the caller holds already (through a script's handle): what lookUpById answers
// for its id, without finding it again.
inline LoggerLookup lookUpLogger(Logger& logger, bool argumentsValid = true);
// An All form finds no logger of its own: this is what it answers before it goes to every
// logger, or LOG_OK when it may go on.
int32_t refusalForAll(bool argumentsValid = true);

inline LoggerLookup lookUpLogger(Logger& logger, bool argumentsValid) {
    return argumentsValid ? LoggerLookup{&logger, LOG_OK} : LoggerLookup{nullptr, LOG_PARAM_ERROR};
}

// Functions that return texts answer refusals with the codes' names.
const char* refusalText(int32_t refusal);

}  // namespace quillet
