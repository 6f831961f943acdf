// The families of script functions that act on one logger at a time, in the forms of
// family_forms.h: its settings, its line buffer (clearing it, writing it out) and its log
// file. Each says what it does to the logger found, what its own arguments must satisfy, and
// which forms it has. The first argument of a ById form is the logger's id, that of a ByName
// form its name, and the family's own arguments follow.
#pragma once

#include <cstdint>

#include "logger/log_constants.h"
#include "logger/logger.h"
#include "registry/family_forms.h"
#include "registry/logger_lookup.h"

namespace quillet::families {

constexpr bool isLevel(int32_t level) {
    return level >= LOG_LEVEL_DEBUG && level <= kMarkerLevel;
}

// Any non-zero byte is on.
struct SetStatus : FamilyDefaults {
    static constexpr const char* kName = "setLoggerStatus";
    static int32_t apply(Logger& logger, int32_t status);
};

struct GetStatus : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerStatus";
    static int32_t apply(Logger& logger);
};

struct SetBufferSize : FamilyDefaults {
    static constexpr const char* kName = "setLoggerBufferSize";
    static constexpr bool valid(int32_t lines) {
        return lines >= 1 && lines <= LOG_MAX_BUFFER_LINES;
    }
    static int32_t apply(Logger& logger, int32_t lines);
};

struct GetBufferLinesUsed : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerBufferLinesUsed";
    static int32_t apply(Logger& logger);
};

struct ForceBufferWrite : FamilyDefaults {
    static constexpr const char* kName = "forceLoggerBufferWriteToDisk";
    static constexpr AllWalk kAllWalk = AllWalk::StopAtFailure;
    static int32_t apply(Logger& logger);
};

struct ClearBuffer : FamilyDefaults {
    static constexpr const char* kName = "clearLoggerBuffer";
    static int32_t apply(Logger& logger);
};

struct GetBufferSize : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerBufferSize";
    static int32_t apply(Logger& logger);
};

struct ChangeLogFile : OneLoggerFamily {
    static constexpr const char* kName = "changeLoggerLogFile";
    static bool valid(const char* fileName, int32_t mode) {
        return !isEmptyText(fileName) && isFileMode(mode);
    }
    static int32_t apply(Logger& logger, const char* fileName, int32_t mode);
};

struct SetOptions : FamilyDefaults {
    static constexpr const char* kName = "setLoggerOptions";
    static int32_t apply(Logger& logger, int32_t options);
};

struct SetPrefix : FamilyDefaults {
    static constexpr const char* kName = "setLoggerPrefix";
    static constexpr ArgTests kArgTests = ArgTests::BeforeActiveCheck;
    static bool valid(const char* prefix) { return !isEmptyText(prefix); }
    static int32_t apply(Logger& logger, const char* prefix);
};

struct GetPrefix : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerPrefix";
    static const char* apply(Logger& logger);
};

struct SetBaseLevel : FamilyDefaults {
    static constexpr const char* kName = "setLoggerBaseLevel";
    static constexpr ArgTests kArgTests = ArgTests::BeforeActiveCheck;
    static constexpr bool valid(int32_t level) { return isLevel(level); }
    static int32_t apply(Logger& logger, int32_t level);
};

struct GetBaseLevel : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerBaseLevel";
    static int32_t apply(Logger& logger);
};

// The size limit in KiB (0: none) and the number of numbered files kept, 0 to 9.
struct SetFileLimit : FamilyDefaults {
    static constexpr const char* kName = "setLoggerFileLimit";
    static constexpr bool validKilobytes(int32_t kilobytes) { return kilobytes >= 0; }
    static constexpr bool validFilesKept(int32_t filesKept) {
        return filesKept >= 0 && filesKept <= Logger::kMostFilesKept;
    }
    static constexpr bool valid(int32_t kilobytes, int32_t filesKept) {
        return validKilobytes(kilobytes) && validFilesKept(filesKept);
    }
    static int32_t apply(Logger& logger, int32_t kilobytes, int32_t filesKept);
};

// Answers the limit in KiB.
struct GetFileLimit : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerFileLimit";
    static int32_t apply(Logger& logger);
};

// What the last opening of the logger's file found there before (Logger::previousRun and the
// rest): how the run that wrote it last ended, where its lines are now, and the paths as the
// system has them.
struct GetPreviousRun : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerPreviousRun";
    static int32_t apply(Logger& logger);
};

struct GetPreviousFile : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerPreviousFile";
    static const char* apply(Logger& logger);
};

struct GetPath : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerPath";
    static const char* apply(Logger& logger);
};

struct GetPreviousPath : OneLoggerFamily {
    static constexpr const char* kName = "getLoggerPreviousPath";
    static const char* apply(Logger& logger);
};

}  // namespace quillet::families
