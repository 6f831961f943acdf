// The script functions, as game scripts call them: ints are script ints, texts are script
// strings (never kept beyond the call; null counts as empty). Texts returned live in module
// storage. The engine reaches these through the host boundary, which registers them under the
// names given here. The settings and buffer functions are the forms of their families
// (settings_families.h): the first argument of a ById form is the logger's id, that of a
// ByName form its name, and the family's own arguments follow.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "registry/family_forms.h"
#include "registry/settings_families.h"

namespace quillet::script {

// Lifecycle and the active logger.
int32_t createLogger(const char* fileName, int32_t mode);
int32_t setActiveLoggerById(int32_t loggerId);
int32_t setActiveLoggerByName(const char* loggerName);
int32_t getActiveLoggerId();
const char* getActiveLoggerName();
const char* getLoggerNameById(int32_t loggerId);
int32_t getLoggerIdByName(const char* loggerName);
int32_t deleteLogger();
int32_t deleteLoggerById(int32_t loggerId);
int32_t deleteLoggerByName(const char* loggerName);
int32_t deleteLoggerAll();

// Status: any non-zero byte is on.
inline constexpr auto& setLoggerStatus = FamilyForms<settings::SetStatus>::active;
inline constexpr auto& setLoggerStatusById = FamilyForms<settings::SetStatus>::byId;
inline constexpr auto& setLoggerStatusByName = FamilyForms<settings::SetStatus>::byName;
inline constexpr auto& setLoggerStatusAll = FamilyForms<settings::SetStatus>::all;
inline constexpr auto& getLoggerStatus = FamilyForms<settings::GetStatus>::active;
inline constexpr auto& getLoggerStatusById = FamilyForms<settings::GetStatus>::byId;
inline constexpr auto& getLoggerStatusByName = FamilyForms<settings::GetStatus>::byName;

// The line buffer.
inline constexpr auto& setLoggerBufferSize = FamilyForms<settings::SetBufferSize>::active;
inline constexpr auto& setLoggerBufferSizeById = FamilyForms<settings::SetBufferSize>::byId;
inline constexpr auto& setLoggerBufferSizeByName = FamilyForms<settings::SetBufferSize>::byName;
inline constexpr auto& setLoggerBufferSizeAll = FamilyForms<settings::SetBufferSize>::all;
inline constexpr auto& getLoggerBufferLinesUsed = FamilyForms<settings::GetBufferLinesUsed>::active;
inline constexpr auto& getLoggerBufferLinesUsedById =
    FamilyForms<settings::GetBufferLinesUsed>::byId;
inline constexpr auto& getLoggerBufferLinesUsedByName =
    FamilyForms<settings::GetBufferLinesUsed>::byName;
inline constexpr auto& forceLoggerBufferWriteToDisk =
    FamilyForms<settings::ForceBufferWrite>::active;
inline constexpr auto& forceLoggerBufferWriteToDiskById =
    FamilyForms<settings::ForceBufferWrite>::byId;
inline constexpr auto& forceLoggerBufferWriteToDiskByName =
    FamilyForms<settings::ForceBufferWrite>::byName;
inline constexpr auto& forceLoggerBufferWriteToDiskAll =
    FamilyForms<settings::ForceBufferWrite>::all;
inline constexpr auto& clearLoggerBuffer = FamilyForms<settings::ClearBuffer>::active;
inline constexpr auto& clearLoggerBufferById = FamilyForms<settings::ClearBuffer>::byId;
inline constexpr auto& clearLoggerBufferByName = FamilyForms<settings::ClearBuffer>::byName;
inline constexpr auto& clearLoggerBufferAll = FamilyForms<settings::ClearBuffer>::all;
inline constexpr auto& getLoggerBufferSize = FamilyForms<settings::GetBufferSize>::active;
inline constexpr auto& getLoggerBufferSizeById = FamilyForms<settings::GetBufferSize>::byId;
inline constexpr auto& getLoggerBufferSizeByName = FamilyForms<settings::GetBufferSize>::byName;

// The log file.
inline constexpr auto& changeLoggerLogFile = FamilyForms<settings::ChangeLogFile>::active;
inline constexpr auto& changeLoggerLogFileById = FamilyForms<settings::ChangeLogFile>::byId;
inline constexpr auto& changeLoggerLogFileByName = FamilyForms<settings::ChangeLogFile>::byName;

// Messages: `format` is formatted once with the extra arguments, each read as one
// engine-sized slot, and the text goes to one logger or to all.
int32_t vlog(int32_t level, const char* format, std::va_list args);
int32_t vlogById(int32_t loggerId, int32_t level, const char* format, std::va_list args);
int32_t vlogByName(const char* loggerName, int32_t level, const char* format, std::va_list args);
int32_t vlogAll(int32_t level, const char* format, std::va_list args);

// Decorations and filtering.
inline constexpr auto& setLoggerOptions = FamilyForms<settings::SetOptions>::active;
inline constexpr auto& setLoggerOptionsById = FamilyForms<settings::SetOptions>::byId;
inline constexpr auto& setLoggerOptionsByName = FamilyForms<settings::SetOptions>::byName;
inline constexpr auto& setLoggerOptionsAll = FamilyForms<settings::SetOptions>::all;
inline constexpr auto& setLoggerPrefix = FamilyForms<settings::SetPrefix>::active;
inline constexpr auto& setLoggerPrefixById = FamilyForms<settings::SetPrefix>::byId;
inline constexpr auto& setLoggerPrefixByName = FamilyForms<settings::SetPrefix>::byName;
inline constexpr auto& setLoggerPrefixAll = FamilyForms<settings::SetPrefix>::all;
inline constexpr auto& getLoggerPrefix = FamilyForms<settings::GetPrefix>::active;
inline constexpr auto& getLoggerPrefixById = FamilyForms<settings::GetPrefix>::byId;
inline constexpr auto& getLoggerPrefixByName = FamilyForms<settings::GetPrefix>::byName;
inline constexpr auto& setLoggerBaseLevel = FamilyForms<settings::SetBaseLevel>::active;
inline constexpr auto& setLoggerBaseLevelById = FamilyForms<settings::SetBaseLevel>::byId;
inline constexpr auto& setLoggerBaseLevelByName = FamilyForms<settings::SetBaseLevel>::byName;
inline constexpr auto& setLoggerBaseLevelAll = FamilyForms<settings::SetBaseLevel>::all;
inline constexpr auto& getLoggerBaseLevel = FamilyForms<settings::GetBaseLevel>::active;
inline constexpr auto& getLoggerBaseLevelById = FamilyForms<settings::GetBaseLevel>::byId;
inline constexpr auto& getLoggerBaseLevelByName = FamilyForms<settings::GetBaseLevel>::byName;

}  // namespace quillet::script
