/*
 * Builds at compile time the table of functions offered to scripts, each row joining the script's
 * view of a function (result, name and parameter texts, sometimes a tooltip) to the address the
 * engine calls. Functions outside a family are spelled out through function(), while form() takes
 * the name and the C++ function from a family and a form. Nothing here compares the parameter
 * texts with the C++ signatures, so a changed parameter means changing both. The finished rows
 * leave through kScriptFunctions.
 */
#include "host/script_functions.h"

#include <iterator>

#include "host/engine_abi.h"
#include "registry/families.h"
#include "registry/family_forms.h"
#include "registry/script_api.h"

namespace quillet::host {

namespace {

using namespace families;

// Every text parameter is `const string`: the script compilers refuse literals and String
// values for a plain `string` parameter.
constexpr const char* kInt = "int";
// In the table this stands for results, as in getLoggerNameById; the parameter lists spell the
// type out themselves.
constexpr const char* kText = "const string";

// The form shows in a row's parameters: ById puts an int first and ByName a const string, while
// Active and All share one list that names no logger. SetBufferSize, for one, has "int", "int,
// int", "const string, int" and "int" in its four rows.
constexpr Form Active = Form::Active;
constexpr Form ById = Form::Id;
constexpr Form ByName = Form::Name;
constexpr Form All = Form::All;

template <auto F>
constexpr EngineAddress entry() {
    // The value stored is the address of the addressOf specialization made for this entry, not the
    // address of the entry itself.
    return &addressOf<&EngineEntry<F>::call>;
}

// A function of no family; `engineAddress` is what the engine calls.
constexpr ScriptFunction function(const char* result, const char* name, const char* parameters,
                                  EngineAddress engineAddress, const char* tooltip = nullptr) {
    // The null family sets these rows apart from those of form(), so the Form::Active beside it
    // only fills the field and says nothing about which logger the function works on.
    return {result, name, parameters, tooltip, name, engineAddress, nullptr, Form::Active};
}

// One form of a family, which gives it its name and its function.
template <class Family, Form kForm>
constexpr ScriptFunction form(const char* result, const char* parameters,
                              const char* tooltip = nullptr) {
    const char* name = FormName<Family, kForm>::kText.chars;
    // Name and function come from the same Family and kForm, so the two cannot drift apart within
    // a row. formFunction runs at compile time, its result being a template argument. The Logger
    // members use it as well: the row form<SetOptions, ById> and the setter of the Options
    // attribute lead to the same C++ function, so a change there shows in both.
    return {result,        name, parameters, tooltip, name, entry<formFunction<Family, kForm>()>(),
            Family::kName, kForm};
}

// The functions whose parameters end in an ellipsis are wired through messageEntry or
// addressedMessageEntry instead of entry(), with a vlog function behind each. The addressed ones
// also name the C++ type of the leading argument that picks the logger, int32_t for logById and
// const char* for logByName; the level and the format follow it. The getter families and
// ChangeLogFile have no All row.
constexpr ScriptFunction kTable[] = {
    function(kInt, "createLogger", "const string, int", entry<&script::createLogger>()),
    function(kInt, "setActiveLoggerById", "int", entry<&script::setActiveLoggerById>()),
    function(kInt, "setActiveLoggerByName", "const string",
             entry<&script::setActiveLoggerByName>()),
    function(kInt, "getActiveLoggerId", "", entry<&script::getActiveLoggerId>()),
    function(kText, "getActiveLoggerName", "", entry<&script::getActiveLoggerName>()),
    function(kText, "getLoggerNameById", "int", entry<&script::getLoggerNameById>()),
    function(kInt, "getLoggerIdByName", "const string", entry<&script::getLoggerIdByName>()),
    form<SetStatus, Active>(kInt, "LOG_BOOL"),
    form<SetStatus, ById>(kInt, "int, LOG_BOOL"),
    form<SetStatus, ByName>(kInt, "const string, LOG_BOOL"),
    form<SetStatus, All>(kInt, "LOG_BOOL"),
    form<GetStatus, Active>(kInt, ""),
    form<GetStatus, ById>(kInt, "int"),
    form<GetStatus, ByName>(kInt, "const string"),
    form<SetBufferSize, Active>(kInt, "int"),
    form<SetBufferSize, ById>(kInt, "int, int"),
    form<SetBufferSize, ByName>(kInt, "const string, int"),
    form<SetBufferSize, All>(kInt, "int"),
    form<GetBufferLinesUsed, Active>(kInt, ""),
    form<GetBufferLinesUsed, ById>(kInt, "int loggerId"),
    form<GetBufferLinesUsed, ByName>(kInt, "const string loggerName"),
    form<ForceBufferWrite, Active>(kInt, ""),
    form<ForceBufferWrite, ById>(kInt, "int"),
    form<ForceBufferWrite, ByName>(kInt, "const string"),
    form<ForceBufferWrite, All>(kInt, ""),
    form<ClearBuffer, Active>(kInt, ""),
    form<ClearBuffer, ById>(kInt, "int loggerId"),
    form<ClearBuffer, ByName>(kInt, "const string loggerName"),
    form<ClearBuffer, All>(kInt, ""),
    form<GetBufferSize, Active>(kInt, ""),
    form<GetBufferSize, ById>(kInt, "int"),
    form<GetBufferSize, ByName>(kInt, "const string"),
    form<ChangeLogFile, Active>(kInt, "const string, int"),
    form<ChangeLogFile, ById>(kInt, "int, const string, int"),
    form<ChangeLogFile, ByName>(kInt, "const string, const string, int"),
    function(kInt, "log", "int, const string, ...", &addressOf<&messageEntry<&script::vlog>>),
    function(kInt, "logById", "int, int, const string, ...",
             &addressOf<&addressedMessageEntry<int32_t, &script::vlogById>>),
    function(kInt, "logByName", "const string, int, const string, ...",
             &addressOf<&addressedMessageEntry<const char*, &script::vlogByName>>),
    function(kInt, "logAll", "int, const string, ...", &addressOf<&messageEntry<&script::vlogAll>>),
    function(kInt, "deleteLogger", "", entry<&script::deleteLogger>()),
    function(kInt, "deleteLoggerById", "int", entry<&script::deleteLoggerById>()),
    function(kInt, "deleteLoggerByName", "const string", entry<&script::deleteLoggerByName>()),
    function(kInt, "deleteLoggerAll", "", entry<&script::deleteLoggerAll>()),
    form<SetOptions, Active>(kInt, "int options"),
    form<SetOptions, ById>(kInt, "int loggerId, int options"),
    form<SetOptions, ByName>(kInt, "const string loggerName, int options"),
    form<SetOptions, All>(kInt, "int options"),
    form<SetPrefix, Active>(kInt, "const string prefix"),
    form<SetPrefix, ById>(kInt, "int loggerId, const string prefix"),
    form<SetPrefix, ByName>(kInt, "const string loggerName, const string prefix"),
    form<SetPrefix, All>(kInt, "const string prefix"),
    form<GetPrefix, Active>(kText, ""),
    form<GetPrefix, ById>(kText, "int"),
    form<GetPrefix, ByName>(kText, "const string"),
    form<SetBaseLevel, Active>(kInt, "int"),
    form<SetBaseLevel, ById>(kInt, "int, int"),
    form<SetBaseLevel, ByName>(kInt, "const string, int"),
    form<SetBaseLevel, All>(kInt, "int"),
    form<GetBaseLevel, Active>(kInt, ""),
    form<GetBaseLevel, ById>(kInt, "int"),
    form<GetBaseLevel, ByName>(kInt, "const string"),
    form<SetFileLimit, Active>(kInt, "int kilobytes, int filesKept",
                               "Limits the log file to kilobytes (0: none), keeping filesKept "
                               "retired files (0 to 9)"),
    form<SetFileLimit, ById>(kInt, "int loggerId, int kilobytes, int filesKept",
                             "Limits the logger's file to kilobytes (0: none), keeping filesKept "
                             "retired files (0 to 9)"),
    form<SetFileLimit, ByName>(kInt, "const string loggerName, int kilobytes, int filesKept",
                               "Limits the logger's file to kilobytes (0: none), keeping "
                               "filesKept retired files (0 to 9)"),
    form<SetFileLimit, All>(kInt, "int kilobytes, int filesKept",
                            "Limits every logger's file to kilobytes (0: none), keeping "
                            "filesKept retired files (0 to 9)"),
    form<GetFileLimit, Active>(kInt, "", "The log file's size limit in kilobytes (0: none)"),
    form<GetFileLimit, ById>(kInt, "int loggerId",
                             "The logger's file size limit in kilobytes (0: none)"),
    form<GetFileLimit, ByName>(kInt, "const string loggerName",
                               "The logger's file size limit in kilobytes (0: none)"),
    function(kText, "getLastLoggerError", "", entry<&script::getLastLoggerError>(),
             "Why the last call that answered LOG_SYS_ERROR (or a Logger member null) failed "
             "(empty until one did)"),
};

}  // namespace

// The count is taken from the array, so an added row needs no change here. The array has static
// storage, which keeps the pointer good for the whole run.
constexpr ScriptFunctionTable kScriptFunctions{kTable, std::size(kTable)};

}  // namespace quillet::host
