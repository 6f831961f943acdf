// The members of the Logger type, each the script function it mirrors applied to the handle's
// logger: the ById form with the logger's id, so that a member answers what its function
// answers, through the same code. A handle whose logger is closed answers LOG_NOT_FOUND (texts:
// "", bools: false) before any argument is looked at. Texts go back as the engine's own
// Strings, which keep their text when the logger changes.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "host/engine_abi.h"
#include "host/engine_connection.h"
#include "host/logger_type.h"
#include "host/script_functions.h"
#include "logger/reasons.h"
#include "logger/script_text.h"
#include "registry/families.h"
#include "registry/family_forms.h"
#include "registry/logger_registry.h"
#include "registry/script_api.h"

namespace quillet::host {

namespace {

using namespace families;

intptr_t toScript(int32_t value) {
    return toEngine(value);
}
intptr_t toScript(const char* text) {
    return engineValue(createScriptString(text));
}

template <class Result>
intptr_t closedResult() {
    if constexpr (std::is_same_v<Result, const char*>) {
        return toScript("");
    } else {
        return toScript(LOG_NOT_FOUND);
    }
}

// A member doing what `F`, a function of the logger's id and the script's arguments, does.
template <auto F>
struct MemberEntry;

template <class Result, class... Args, Result (*F)(int32_t, Args...)>
struct MemberEntry<F> {
    static intptr_t call(intptr_t self, EngineSlot<Args>... slots) {
        const int32_t id = liveLoggerIdAt(self);
        if (id == LoggerHandles::kNoLogger) return closedResult<Result>();
        return toScript(F(id, fromEngine<Args>(slots)...));
    }
};

template <auto F>
constexpr EngineAddress member() {
    return &addressOf<&MemberEntry<F>::call>;
}

template <class Family>
constexpr auto byId() {
    return formFunction<Family, Form::Id>();
}

// What no script function answers by itself: the handle's id and options, and bools.
int32_t idOf(int32_t loggerId) {
    return loggerId;
}
int32_t optionsOf(int32_t loggerId) {
    return loggerRegistry().findLoggerById(loggerId)->options();
}
int32_t filesKeptOf(int32_t loggerId) {
    return loggerRegistry().findLoggerById(loggerId)->filesKept();
}
// The two attributes of one setting: each sets its half with the other half as it is, through
// setLoggerFileLimitById, whose refusals and reasons (getLastLoggerError) are theirs.
int32_t setFileLimitKilobytes(int32_t loggerId, int32_t kilobytes) {
    return FamilyForms<SetFileLimit>::byId(loggerId, kilobytes, filesKeptOf(loggerId));
}
int32_t setFilesKept(int32_t loggerId, int32_t filesKept) {
    return FamilyForms<SetFileLimit>::byId(loggerId, FamilyForms<GetFileLimit>::byId(loggerId),
                                           filesKept);
}

// Bools are false for a closed handle, where ints answer LOG_NOT_FOUND.
intptr_t isValid(intptr_t self) {
    return toEngine(liveLoggerIdAt(self) != LoggerHandles::kNoLogger ? 1 : 0);
}
intptr_t isEnabled(intptr_t self) {
    const int32_t id = liveLoggerIdAt(self);
    return toEngine(id != LoggerHandles::kNoLogger && FamilyForms<GetStatus>::byId(id) != 0);
}

// The messages: the format and up to 7 values, the engine's limit of 8 script arguments. The
// message path: logById's own work (vlogTo) on the logger the handle found.
template <int32_t kLevel>
intptr_t levelMessage(intptr_t self, intptr_t format, ...) {
    Logger* logger = liveLoggerAt(self);
    if (!logger) return toEngine(LOG_NOT_FOUND);
    std::va_list args;
    va_start(args, format);
    const int32_t result = script::vlogTo(*logger, kLevel, fromEngine<const char*>(format), args);
    va_end(args);
    return toEngine(result);
}

intptr_t anyLevelMessage(intptr_t self, intptr_t level, intptr_t format, ...) {
    Logger* logger = liveLoggerAt(self);
    if (!logger) return toEngine(LOG_NOT_FOUND);
    std::va_list args;
    va_start(args, format);
    const int32_t result =
        script::vlogTo(*logger, fromEngine<int32_t>(level), fromEngine<const char*>(format), args);
    va_end(args);
    return toEngine(result);
}

// The static members answer a handle, or null. A null tells its reason for getLastLoggerError,
// as the function's code would have: a script has nothing else to learn it from.
intptr_t nullBecause(const char* name, Failure failure) {
    recordReason(name, failure);
    return 0;
}
// Whether the engine lacks what the type needs, which is told then.
bool typeMissing() {
    if (engineHasManagedObjects()) return false;
    nullBecause(nullptr, {Cause::NoLoggerType, engineInterfaceVersion()});
    return true;
}

intptr_t create(intptr_t fileName, intptr_t mode) {
    // No logger that no script value could reach.
    if (typeMissing()) return 0;
    const char* name = fromEngine<const char*>(fileName);
    const int32_t id = script::createLogger(name, fromEngine<int32_t>(mode));
    if (id == LOG_PARAM_ERROR) {
        if (isEmptyText(name)) return nullBecause(nullptr, {Cause::EmptyText, 0});
        return nullBecause(name, {Cause::NoSuchMode, fromEngine<int32_t>(mode)});
    }
    // A LOG_SYS_ERROR has told its reason.
    return handleValueFor(id);
}
intptr_t find(intptr_t fileName) {
    if (typeMissing()) return 0;
    const char* name = fromEngine<const char*>(fileName);
    if (isEmptyText(name)) return nullBecause(nullptr, {Cause::EmptyText, 0});
    const int32_t id = script::getLoggerIdByName(name);
    if (id < LOG_ID_START) return nullBecause(name, {Cause::NoLoggerNamed, 0});
    return handleValueFor(id);
}
intptr_t findById(intptr_t loggerId) {
    if (typeMissing()) return 0;
    const int32_t id = fromEngine<int32_t>(loggerId);
    if (!loggerRegistry().findLoggerById(id))
        return nullBecause(nullptr, {Cause::NoLoggerWithId, id});
    return handleValueFor(id);
}
intptr_t active() {
    if (typeMissing()) return 0;
    const int32_t id = script::getActiveLoggerId();
    if (id < LOG_ID_START) return nullBecause(nullptr, {Cause::NoActiveLogger, 0});
    return handleValueFor(id);
}

template <auto EngineFunction>
constexpr EngineAddress direct() {
    return &addressOf<EngineFunction>;
}

constexpr ScriptMember method(const char* declaration, const char* tooltip, const char* name,
                              EngineAddress address) {
    return {declaration, tooltip, name, address, nullptr, nullptr};
}
constexpr ScriptMember attribute(const char* declaration, const char* tooltip, const char* getter,
                                 EngineAddress get, const char* setter = nullptr,
                                 EngineAddress set = nullptr) {
    return {declaration, tooltip, getter, get, setter, set};
}

constexpr ScriptMember kMembers[] = {
    method("static Logger* Create(const string fileName, int mode = LOG_APPEND)",
           "A new logger writing to fileName, as createLogger; null when refused.",
           "Logger::Create", direct<&create>()),
    method("static Logger* Find(const string fileName)",
           "The logger of that name (as getLoggerIdByName finds it), or null.", "Logger::Find",
           direct<&find>()),
    method("static Logger* FindById(int loggerId)",
           "The logger of an id createLogger gave, or null.", "Logger::FindById",
           direct<&findById>()),
    attribute("static readonly attribute Logger* Active", "The active logger, or null.",
              "Logger::get_Active", direct<&active>()),
    method("int Debug(const string format, ...)", "Logs a message at LOG_LEVEL_DEBUG.",
           "Logger::Debug", direct<&levelMessage<LOG_LEVEL_DEBUG>>()),
    method("int Info(const string format, ...)", "Logs a message at LOG_LEVEL_INFO.",
           "Logger::Info", direct<&levelMessage<LOG_LEVEL_INFO>>()),
    method("int Warn(const string format, ...)", "Logs a message at LOG_LEVEL_WARN.",
           "Logger::Warn", direct<&levelMessage<LOG_LEVEL_WARN>>()),
    method("int Error(const string format, ...)", "Logs a message at LOG_LEVEL_ERROR.",
           "Logger::Error", direct<&levelMessage<LOG_LEVEL_ERROR>>()),
    method("int Fatal(const string format, ...)", "Logs a message at LOG_LEVEL_FATAL.",
           "Logger::Fatal", direct<&levelMessage<LOG_LEVEL_FATAL>>()),
    method("int Log(int level, const string format, ...)", "Logs a message at the level given.",
           "Logger::Log", direct<&anyLevelMessage>()),
    method("int Flush()", "Writes the buffered lines out, as forceLoggerBufferWriteToDisk.",
           "Logger::Flush", member<byId<ForceBufferWrite>()>()),
    method("int ClearBuffer()", "Drops the buffered lines, as clearLoggerBuffer.",
           "Logger::ClearBuffer", member<byId<ClearBuffer>()>()),
    method("int ChangeFile(const string fileName, int mode = LOG_APPEND)",
           "Moves the logger to another file, as changeLoggerLogFile.", "Logger::ChangeFile",
           member<byId<ChangeLogFile>()>()),
    method("int MakeActive()", "Makes this the active logger, as setActiveLoggerById.",
           "Logger::MakeActive", member<&script::setActiveLoggerById>()),
    method("int Close()", "Closes the logger, as deleteLogger; the handle stays, not Valid.",
           "Logger::Close", member<&script::deleteLoggerById>()),
    attribute("attribute int Options", "The LOG_OPT_ flags, as setLoggerOptions sets them.",
              "Logger::get_Options", member<&optionsOf>(), "Logger::set_Options",
              member<byId<SetOptions>()>()),
    attribute("attribute int BaseLevel", "Messages below this level are ignored.",
              "Logger::get_BaseLevel", member<byId<GetBaseLevel>()>(), "Logger::set_BaseLevel",
              member<byId<SetBaseLevel>()>()),
    attribute("attribute String Prefix", "The text LOG_OPT_PREFIX puts before each message.",
              "Logger::get_Prefix", member<byId<GetPrefix>()>(), "Logger::set_Prefix",
              member<byId<SetPrefix>()>()),
    attribute("attribute int BufferSize", "How many lines are kept before they are written.",
              "Logger::get_BufferSize", member<byId<GetBufferSize>()>(), "Logger::set_BufferSize",
              member<byId<SetBufferSize>()>()),
    attribute("readonly attribute int BufferLinesUsed", "How many lines wait in the buffer.",
              "Logger::get_BufferLinesUsed", member<byId<GetBufferLinesUsed>()>()),
    attribute("attribute bool Enabled", "Whether the logger takes messages, as its status.",
              "Logger::get_Enabled", direct<&isEnabled>(), "Logger::set_Enabled",
              member<byId<SetStatus>()>()),
    attribute("attribute int FileLimit",
              "The file's size limit in kilobytes (0: none), as setLoggerFileLimit.",
              "Logger::get_FileLimit", member<byId<GetFileLimit>()>(), "Logger::set_FileLimit",
              member<&setFileLimitKilobytes>()),
    attribute("attribute int FilesKept", "How many retired files are kept (0 to 9).",
              "Logger::get_FilesKept", member<&filesKeptOf>(), "Logger::set_FilesKept",
              member<&setFilesKept>()),
    attribute("readonly attribute String FileName", "The file name it was given; \"\" once closed.",
              "Logger::get_FileName", member<&script::getLoggerNameById>()),
    attribute("readonly attribute int ID", "The id the functions know it by.", "Logger::get_ID",
              member<&idOf>()),
    attribute("readonly attribute bool Valid", "False once the logger is closed.",
              "Logger::get_Valid", direct<&isValid>()),
};

}  // namespace

constexpr ScriptMemberTable kLoggerMembers{kMembers, std::size(kMembers)};

namespace {

// Room for each member's import name: the registered name and "^1NN".
constexpr std::size_t kImportNameBytes = 64;
char importNames[std::size(kMembers)][kImportNameBytes];

// 100 plus the count of the fixed parameters before the `...` that ends the parameter list of
// `declaration`, or -1 when it has none.
int variadicSuffix(const char* declaration) {
    const char* open = std::strchr(declaration, '(');
    const char* close = std::strrchr(declaration, ')');
    if (!open || !close || close < open) return -1;
    const char* last = close;
    while (last > open && last[-1] == ' ') --last;
    if (last - open < 4 || std::strncmp(last - 3, "...", 3) != 0) return -1;
    int fixed = 0;
    for (const char* c = open + 1; c < last - 3; ++c) fixed += *c == ',' ? 1 : 0;
    return 100 + fixed;
}

}  // namespace

const char* variadicImportName(const ScriptMember& member) {
    std::size_t index = 0;
    while (index < std::size(kMembers) && &kMembers[index] != &member) ++index;
    if (index == std::size(kMembers)) return nullptr;
    const int suffix = variadicSuffix(member.declaration);
    if (suffix < 0) return nullptr;
    char* name = importNames[index];
    const int length =
        std::snprintf(name, kImportNameBytes, "%s^%d", member.registeredName, suffix);
    return length > 0 && static_cast<std::size_t>(length) < kImportNameBytes ? name : nullptr;
}

}  // namespace quillet::host
