// The script functions, as game scripts call them: ints are script ints, texts are script
// strings (never kept beyond the call; null counts as empty). Texts returned live in module
// storage. The engine reaches these through the host boundary, which registers them under the
// names given here. The settings and buffer functions are the forms of their families
// (families.h): the first argument of a ById form is the logger's id, that of a
// ByName form its name, and the family's own arguments follow.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "registry/families.h"
#include "registry/family_forms.h"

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
inline constexpr auto& setLoggerStatus = FamilyForms<families::SetStatus>::active;
inline constexpr auto& setLoggerStatusById = FamilyForms<families::SetStatus>::byId;
inline constexpr auto& setLoggerStatusByName = FamilyForms<families::SetStatus>::byName;
inline constexpr auto& setLoggerStatusAll = FamilyForms<families::SetStatus>::all;
inline constexpr auto& getLoggerStatus = FamilyForms<families::GetStatus>::active;
inline constexpr auto& getLoggerStatusById = FamilyForms<families::GetStatus>::byId;
inline constexpr auto& getLoggerStatusByName = FamilyForms<families::GetStatus>::byName;

// The line buffer.
inline constexpr auto& setLoggerBufferSize = FamilyForms<families::SetBufferSize>::active;
inline constexpr auto& setLoggerBufferSizeById = FamilyForms<families::SetBufferSize>::byId;
inline constexpr auto& setLoggerBufferSizeByName = FamilyForms<families::SetBufferSize>::byName;
inline constexpr auto& setLoggerBufferSizeAll = FamilyForms<families::SetBufferSize>::all;
inline constexpr auto& getLoggerBufferLinesUsed = FamilyForms<families::GetBufferLinesUsed>::active;
inline constexpr auto& getLoggerBufferLinesUsedById =
    FamilyForms<families::GetBufferLinesUsed>::byId;
inline constexpr auto& getLoggerBufferLinesUsedByName =
    FamilyForms<families::GetBufferLinesUsed>::byName;
inline constexpr auto& forceLoggerBufferWriteToDisk =
    FamilyForms<families::ForceBufferWrite>::active;
inline constexpr auto& forceLoggerBufferWriteToDiskById =
    FamilyForms<families::ForceBufferWrite>::byId;
inline constexpr auto& forceLoggerBufferWriteToDiskByName =
    FamilyForms<families::ForceBufferWrite>::byName;
inline constexpr auto& forceLoggerBufferWriteToDiskAll =
    FamilyForms<families::ForceBufferWrite>::all;
inline constexpr auto& clearLoggerBuffer = FamilyForms<families::ClearBuffer>::active;
inline constexpr auto& clearLoggerBufferById = FamilyForms<families::ClearBuffer>::byId;
inline constexpr auto& clearLoggerBufferByName = FamilyForms<families::ClearBuffer>::byName;
inline constexpr auto& clearLoggerBufferAll = FamilyForms<families::ClearBuffer>::all;
inline constexpr auto& getLoggerBufferSize = FamilyForms<families::GetBufferSize>::active;
inline constexpr auto& getLoggerBufferSizeById = FamilyForms<families::GetBufferSize>::byId;
inline constexpr auto& getLoggerBufferSizeByName = FamilyForms<families::GetBufferSize>::byName;

// The log file.
inline constexpr auto& changeLoggerLogFile = FamilyForms<families::ChangeLogFile>::active;
inline constexpr auto& changeLoggerLogFileById = FamilyForms<families::ChangeLogFile>::byId;
inline constexpr auto& changeLoggerLogFileByName = FamilyForms<families::ChangeLogFile>::byName;

// Messages: `format` is formatted once with the extra arguments, each read as one
// engine-sized slot, and the text goes to one logger or to all.
int32_t vlog(int32_t level, const char* format, std::va_list args);
int32_t vlogById(int32_t loggerId, int32_t level, const char* format, std::va_list args);
int32_t vlogByName(const char* loggerName, int32_t level, const char* format, std::va_list args);
int32_t vlogAll(int32_t level, const char* format, std::va_list args);

// Decorations and filtering.
inline constexpr auto& setLoggerOptions = FamilyForms<families::SetOptions>::active;
inline constexpr auto& setLoggerOptionsById = FamilyForms<families::SetOptions>::byId;
inline constexpr auto& setLoggerOptionsByName = FamilyForms<families::SetOptions>::byName;
inline constexpr auto& setLoggerOptionsAll = FamilyForms<families::SetOptions>::all;
inline constexpr auto& setLoggerPrefix = FamilyForms<families::SetPrefix>::active;
inline constexpr auto& setLoggerPrefixById = FamilyForms<families::SetPrefix>::byId;
inline constexpr auto& setLoggerPrefixByName = FamilyForms<families::SetPrefix>::byName;
inline constexpr auto& setLoggerPrefixAll = FamilyForms<families::SetPrefix>::all;
inline constexpr auto& getLoggerPrefix = FamilyForms<families::GetPrefix>::active;
inline constexpr auto& getLoggerPrefixById = FamilyForms<families::GetPrefix>::byId;
inline constexpr auto& getLoggerPrefixByName = FamilyForms<families::GetPrefix>::byName;
inline constexpr auto& setLoggerBaseLevel = FamilyForms<families::SetBaseLevel>::active;
inline constexpr auto& setLoggerBaseLevelById = FamilyForms<families::SetBaseLevel>::byId;
inline constexpr auto& setLoggerBaseLevelByName = FamilyForms<families::SetBaseLevel>::byName;
inline constexpr auto& setLoggerBaseLevelAll = FamilyForms<families::SetBaseLevel>::all;
inline constexpr auto& getLoggerBaseLevel = FamilyForms<families::GetBaseLevel>::active;
inline constexpr auto& getLoggerBaseLevelById = FamilyForms<families::GetBaseLevel>::byId;
inline constexpr auto& getLoggerBaseLevelByName = FamilyForms<families::GetBaseLevel>::byName;

}  // namespace quillet::script
