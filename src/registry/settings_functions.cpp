// Reading and changing a logger's settings and working its line buffer.
#include "logger/log_constants.h"
#include "registry/forms.h"
#include "registry/script_api.h"

namespace quillet {

namespace {

constexpr bool isLevel(int32_t level) { return level >= LOG_LEVEL_DEBUG && level <= kMarkerLevel; }

struct SetStatus : Family {
    // The status is one byte: 256 switches a logger off, 2 switches it on.
    static int32_t apply(Logger& logger, int32_t status) {
        // The cast keeps the low eight bits: 257 is stored as 1 and -1 as 255, so no value is
        // refused here.
        logger.enabled = static_cast<uint8_t>(status);
        return LOG_OK;
    }
};

// Answers the stored byte, which may differ from the number a script set: after 258 it reads 2.
struct GetStatus : Family {
    static int32_t apply(Logger& logger) { return logger.enabled; }
};

struct SetBufferSize : Family {
    static constexpr bool valid(int32_t lines) {
        return lines >= 1 && lines <= LOG_MAX_BUFFER_LINES;
    }
    // Buffered lines that cannot be written keep the old buffer rather than being dropped.
    static int32_t apply(Logger& logger, int32_t lines) {
        // The flush must come first: the buffer is touched only once it succeeds, so a failed
        // write leaves the old size in place. A buffer holding no lines skips it, so nothing needs
        // to be written for the resize to go on.
        if (logger.linesUsed > 0 && logger.flushLines() != LOG_OK) return LOG_SYS_ERROR;
        // No result is looked at: when memory for the new buffer runs out the call still answers
        // LOG_OK. The allocation test shows the outcome: the size reads as the new 8, and messages
        // get LOG_SYS_ERROR until a later resize succeeds.
        logger.setBufferLines(lines);
        return LOG_OK;
    }
};

struct GetBufferLinesUsed : Family {
    static int32_t apply(Logger& logger) { return logger.linesUsed; }
};

struct ForceBufferWrite : Family {
    // Only this family sets its own walk for the All form; the others here keep what Family gives
    // them.
    static constexpr AllWalk kAllWalk = AllWalk::StopAtFailure;
    static int32_t apply(Logger& logger) { return logger.flushLines(); }
};

struct ClearBuffer : Family {
    static int32_t apply(Logger& logger) {
        // The lines are dropped without being written; resetting the count is all it takes, and
        // the buffer keeps its size.
        logger.linesUsed = 0;
        return LOG_OK;
    }
};

struct GetBufferSize : Family {
    static int32_t apply(Logger& logger) { return logger.bufferLines; }
};

struct ChangeLogFile : Family {
    static bool valid(const char* fileName, int32_t mode) {
        // Accepts only the two named modes and a name that is not empty; whether the file can be
        // opened is known only from reopenLog's answer.
        return !isEmptyText(fileName) && (mode == LOG_OVERWRITE || mode == LOG_APPEND);
    }
    // The old file, if one is open, gets its lines and the stop marker. A logger left
    // without a file by an earlier failed change simply opens the new one.
    static int32_t apply(Logger& logger, const char* fileName, int32_t mode) {
        return logger.reopenLog(fileName, mode);
    }
};

struct SetOptions : Family {
    static int32_t apply(Logger& logger, int32_t options) {
        // Replaces the whole set of bits: to add one option, a caller must pass the ones already
        // on as well. Unknown bits are stored too.
        logger.options = options;
        return LOG_OK;
    }
};

// Since an empty text is refused, a prefix can be replaced through this family but not cleared.
// The answer is setPrefixText's own.
struct SetPrefix : Family {
    static constexpr ArgTests kArgTests = ArgTests::BeforeActiveCheck;
    static bool valid(const char* prefix) { return !isEmptyText(prefix); }
    static int32_t apply(Logger& logger, const char* prefix) {
        return logger.setPrefixText(prefix);
    }
};

struct GetPrefix : Family {
    // The pointer leads into the logger's own text, so it must not be used after the prefix
    // changes or the logger is deleted.
    static const char* apply(Logger& logger) { return logger.prefix.c_str(); }
};

// Like SetPrefix, asks for its argument to be tested before the active logger is, which settles
// the answer when both are wrong.
struct SetBaseLevel : Family {
    static constexpr ArgTests kArgTests = ArgTests::BeforeActiveCheck;
    static constexpr bool valid(int32_t level) { return isLevel(level); }
    static int32_t apply(Logger& logger, int32_t level) {
        logger.baseLevel = level;
        return LOG_OK;
    }
};

struct GetBaseLevel : Family {
    static int32_t apply(Logger& logger) { return logger.baseLevel; }
};

}  // namespace

namespace script {

using S = const char*;

// In the forms from here on, an id or logger name comes first and picks the logger; what follows
// goes to the family. Getters have no All form, since one call can answer one value only.
int32_t setLoggerStatus(int32_t status) { return onActive<SetStatus>(status); }
int32_t setLoggerStatusById(int32_t id, int32_t status) { return onId<SetStatus>(id, status); }
int32_t setLoggerStatusByName(S name, int32_t status) { return onName<SetStatus>(name, status); }
int32_t setLoggerStatusAll(int32_t status) { return onAll<SetStatus>(status); }
int32_t getLoggerStatus() { return onActive<GetStatus>(); }
int32_t getLoggerStatusById(int32_t id) { return onId<GetStatus>(id); }
int32_t getLoggerStatusByName(S name) { return onName<GetStatus>(name); }

int32_t setLoggerBufferSize(int32_t lines) { return onActive<SetBufferSize>(lines); }
int32_t setLoggerBufferSizeById(int32_t id, int32_t lines) {
    return onId<SetBufferSize>(id, lines);
}
int32_t setLoggerBufferSizeByName(S name, int32_t lines) {
    return onName<SetBufferSize>(name, lines);
}
int32_t setLoggerBufferSizeAll(int32_t lines) { return onAll<SetBufferSize>(lines); }
int32_t getLoggerBufferLinesUsed() { return onActive<GetBufferLinesUsed>(); }
int32_t getLoggerBufferLinesUsedById(int32_t id) { return onId<GetBufferLinesUsed>(id); }
int32_t getLoggerBufferLinesUsedByName(S name) { return onName<GetBufferLinesUsed>(name); }
int32_t forceLoggerBufferWriteToDisk() { return onActive<ForceBufferWrite>(); }
int32_t forceLoggerBufferWriteToDiskById(int32_t id) { return onId<ForceBufferWrite>(id); }
int32_t forceLoggerBufferWriteToDiskByName(S name) { return onName<ForceBufferWrite>(name); }
int32_t forceLoggerBufferWriteToDiskAll() { return onAll<ForceBufferWrite>(); }
int32_t clearLoggerBuffer() { return onActive<ClearBuffer>(); }
int32_t clearLoggerBufferById(int32_t id) { return onId<ClearBuffer>(id); }
int32_t clearLoggerBufferByName(S name) { return onName<ClearBuffer>(name); }
int32_t clearLoggerBufferAll() { return onAll<ClearBuffer>(); }
int32_t getLoggerBufferSize() { return onActive<GetBufferSize>(); }
int32_t getLoggerBufferSizeById(int32_t id) { return onId<GetBufferSize>(id); }
int32_t getLoggerBufferSizeByName(S name) { return onName<GetBufferSize>(name); }

int32_t changeLoggerLogFile(S fileName, int32_t mode) {
    return onActive<ChangeLogFile>(fileName, mode);
}
int32_t changeLoggerLogFileById(int32_t id, S fileName, int32_t mode) {
    return onId<ChangeLogFile>(id, fileName, mode);
}
// Both texts have the same type, so swapping them would still compile: the first finds the logger,
// the second is the new file.
int32_t changeLoggerLogFileByName(S name, S fileName, int32_t mode) {
    return onName<ChangeLogFile>(name, fileName, mode);
}

int32_t setLoggerOptions(int32_t options) { return onActive<SetOptions>(options); }
int32_t setLoggerOptionsById(int32_t id, int32_t options) {
    return onId<SetOptions>(id, options);
}
int32_t setLoggerOptionsByName(S name, int32_t options) {
    return onName<SetOptions>(name, options);
}
int32_t setLoggerOptionsAll(int32_t options) { return onAll<SetOptions>(options); }
int32_t setLoggerPrefix(S prefix) { return onActive<SetPrefix>(prefix); }
int32_t setLoggerPrefixById(int32_t id, S prefix) { return onId<SetPrefix>(id, prefix); }
int32_t setLoggerPrefixByName(S name, S prefix) { return onName<SetPrefix>(name, prefix); }
int32_t setLoggerPrefixAll(S prefix) { return onAll<SetPrefix>(prefix); }
S getLoggerPrefix() { return onActive<GetPrefix>(); }
S getLoggerPrefixById(int32_t id) { return onId<GetPrefix>(id); }
S getLoggerPrefixByName(S name) { return onName<GetPrefix>(name); }
int32_t setLoggerBaseLevel(int32_t level) { return onActive<SetBaseLevel>(level); }
int32_t setLoggerBaseLevelById(int32_t id, int32_t level) {
    return onId<SetBaseLevel>(id, level);
}
int32_t setLoggerBaseLevelByName(S name, int32_t level) {
    return onName<SetBaseLevel>(name, level);
}
int32_t setLoggerBaseLevelAll(int32_t level) { return onAll<SetBaseLevel>(level); }
int32_t getLoggerBaseLevel() { return onActive<GetBaseLevel>(); }
int32_t getLoggerBaseLevelById(int32_t id) { return onId<GetBaseLevel>(id); }
int32_t getLoggerBaseLevelByName(S name) { return onName<GetBaseLevel>(name); }

}  // namespace script

}  // namespace quillet
