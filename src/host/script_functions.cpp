/*
 * Builds the table that ties the names scripts use to the functions behind them. AGS_EngineStartup
 * walks it to register each name with its address, and composeHeader walks it to print each row as
 * an import declaration, so both sides follow from one row. Addresses are stored as void*, so the
 * compiler compares neither the result type nor the parameter text with the function: when a
 * signature changes, its row has to be changed by hand. Functions with fixed arguments go through
 * entry, while the four variadic log functions name their message templates directly and go
 * through address alone.
 */
#include "host/script_functions.h"

#include "host/engine_abi.h"
#include "registry/script_api.h"

namespace quillet::host {

namespace {

// Result column of the rows that answer a number. The header prints it right after the import
// keyword, as in "import int getActiveLoggerId();".
constexpr const char* kInt = "int";
// Result column of the five getters that answer text, two for names and three for prefixes:
// getLoggerPrefixById is declared as "import const string getLoggerPrefixById(int);". Scripts
// learn the result type from this text alone, so a getter that answers text must not be listed
// with kInt.
constexpr const char* kText = "const string";

// Function is deduced from the argument, so one template takes functions of any signature, the
// variadic ones included. The result no longer carries that signature: whoever calls through it
// must already know the parameters and the calling convention.
template <class Function>
void* address(Function* function) {
    // A function pointer does not convert to void* by itself, and static_cast refuses it too. The
    // language leaves this cast to the platform; Windows and POSIX systems, which look up exported
    // functions as untyped addresses, support it.
    return reinterpret_cast<void*>(function);
}

// F is a template argument, not a run-time one, so each function named in the table gets an
// EngineEntry instantiation of its own with its target fixed at compile time. The engine is given
// a bare address for each name, with no second pointer beside it to say which function is meant,
// so the choice has to be part of the code at that address.
template <auto F>
void* entry() {
    // This compiles only while call is a static member: address expects a plain function pointer,
    // and a pointer to a non-static member would not match Function*.
    return address(&EngineEntry<F>::call);
}

}  // namespace

// In the order of the script header. Every text parameter is `const string`: the script
// compilers refuse literals and String values for a plain `string` parameter.
const ScriptFunction kScriptFunctions[kScriptFunctionCount] = {
    {kInt, "createLogger", "const string, int", entry<&script::createLogger>()},
    {kInt, "setActiveLoggerById", "int", entry<&script::setActiveLoggerById>()},
    {kInt, "setActiveLoggerByName", "const string", entry<&script::setActiveLoggerByName>()},
    {kInt, "getActiveLoggerId", "", entry<&script::getActiveLoggerId>()},
    {kText, "getActiveLoggerName", "", entry<&script::getActiveLoggerName>()},
    {kText, "getLoggerNameById", "int", entry<&script::getLoggerNameById>()},
    {kInt, "getLoggerIdByName", "const string", entry<&script::getLoggerIdByName>()},
    {kInt, "setLoggerStatus", "LOG_BOOL", entry<&script::setLoggerStatus>()},
    {kInt, "setLoggerStatusById", "int, LOG_BOOL", entry<&script::setLoggerStatusById>()},
    {kInt, "setLoggerStatusByName", "const string, LOG_BOOL",
     entry<&script::setLoggerStatusByName>()},
    {kInt, "setLoggerStatusAll", "LOG_BOOL", entry<&script::setLoggerStatusAll>()},
    {kInt, "getLoggerStatus", "", entry<&script::getLoggerStatus>()},
    {kInt, "getLoggerStatusById", "int", entry<&script::getLoggerStatusById>()},
    {kInt, "getLoggerStatusByName", "const string", entry<&script::getLoggerStatusByName>()},
    {kInt, "setLoggerBufferSize", "int", entry<&script::setLoggerBufferSize>()},
    {kInt, "setLoggerBufferSizeById", "int, int", entry<&script::setLoggerBufferSizeById>()},
    {kInt, "setLoggerBufferSizeByName", "const string, int",
     entry<&script::setLoggerBufferSizeByName>()},
    {kInt, "setLoggerBufferSizeAll", "int", entry<&script::setLoggerBufferSizeAll>()},
    {kInt, "getLoggerBufferLinesUsed", "", entry<&script::getLoggerBufferLinesUsed>()},
    {kInt, "getLoggerBufferLinesUsedById", "int loggerId",
     entry<&script::getLoggerBufferLinesUsedById>()},
    {kInt, "getLoggerBufferLinesUsedByName", "const string loggerName",
     entry<&script::getLoggerBufferLinesUsedByName>()},
    {kInt, "forceLoggerBufferWriteToDisk", "", entry<&script::forceLoggerBufferWriteToDisk>()},
    {kInt, "forceLoggerBufferWriteToDiskById", "int",
     entry<&script::forceLoggerBufferWriteToDiskById>()},
    {kInt, "forceLoggerBufferWriteToDiskByName", "const string",
     entry<&script::forceLoggerBufferWriteToDiskByName>()},
    {kInt, "forceLoggerBufferWriteToDiskAll", "",
     entry<&script::forceLoggerBufferWriteToDiskAll>()},
    {kInt, "clearLoggerBuffer", "", entry<&script::clearLoggerBuffer>()},
    {kInt, "clearLoggerBufferById", "int loggerId", entry<&script::clearLoggerBufferById>()},
    {kInt, "clearLoggerBufferByName", "const string loggerName",
     entry<&script::clearLoggerBufferByName>()},
    {kInt, "clearLoggerBufferAll", "", entry<&script::clearLoggerBufferAll>()},
    {kInt, "getLoggerBufferSize", "", entry<&script::getLoggerBufferSize>()},
    {kInt, "getLoggerBufferSizeById", "int", entry<&script::getLoggerBufferSizeById>()},
    {kInt, "getLoggerBufferSizeByName", "const string",
     entry<&script::getLoggerBufferSizeByName>()},
    {kInt, "changeLoggerLogFile", "const string, int", entry<&script::changeLoggerLogFile>()},
    {kInt, "changeLoggerLogFileById", "int, const string, int",
     entry<&script::changeLoggerLogFileById>()},
    {kInt, "changeLoggerLogFileByName", "const string, const string, int",
     entry<&script::changeLoggerLogFileByName>()},
    {kInt, "log", "int, const string, ...", address(&messageEntry<&script::vlog>)},
    {kInt, "logById", "int, int, const string, ...",
     address(&addressedMessageEntry<int32_t, &script::vlogById>)},
    {kInt, "logByName", "const string, int, const string, ...",
     address(&addressedMessageEntry<const char*, &script::vlogByName>)},
    {kInt, "logAll", "int, const string, ...", address(&messageEntry<&script::vlogAll>)},
    {kInt, "deleteLogger", "", entry<&script::deleteLogger>()},
    {kInt, "deleteLoggerById", "int", entry<&script::deleteLoggerById>()},
    {kInt, "deleteLoggerByName", "const string", entry<&script::deleteLoggerByName>()},
    {kInt, "deleteLoggerAll", "", entry<&script::deleteLoggerAll>()},
    {kInt, "setLoggerOptions", "int options", entry<&script::setLoggerOptions>()},
    {kInt, "setLoggerOptionsById", "int loggerId, int options",
     entry<&script::setLoggerOptionsById>()},
    {kInt, "setLoggerOptionsByName", "const string loggerName, int options",
     entry<&script::setLoggerOptionsByName>()},
    {kInt, "setLoggerOptionsAll", "int options", entry<&script::setLoggerOptionsAll>()},
    {kInt, "setLoggerPrefix", "const string prefix", entry<&script::setLoggerPrefix>()},
    {kInt, "setLoggerPrefixById", "int loggerId, const string prefix",
     entry<&script::setLoggerPrefixById>()},
    {kInt, "setLoggerPrefixByName", "const string loggerName, const string prefix",
     entry<&script::setLoggerPrefixByName>()},
    {kInt, "setLoggerPrefixAll", "const string prefix", entry<&script::setLoggerPrefixAll>()},
    {kText, "getLoggerPrefix", "", entry<&script::getLoggerPrefix>()},
    {kText, "getLoggerPrefixById", "int", entry<&script::getLoggerPrefixById>()},
    {kText, "getLoggerPrefixByName", "const string", entry<&script::getLoggerPrefixByName>()},
    {kInt, "setLoggerBaseLevel", "int", entry<&script::setLoggerBaseLevel>()},
    {kInt, "setLoggerBaseLevelById", "int, int", entry<&script::setLoggerBaseLevelById>()},
    {kInt, "setLoggerBaseLevelByName", "const string, int",
     entry<&script::setLoggerBaseLevelByName>()},
    {kInt, "setLoggerBaseLevelAll", "int", entry<&script::setLoggerBaseLevelAll>()},
    {kInt, "getLoggerBaseLevel", "", entry<&script::getLoggerBaseLevel>()},
    {kInt, "getLoggerBaseLevelById", "int", entry<&script::getLoggerBaseLevelById>()},
    {kInt, "getLoggerBaseLevelByName", "const string", entry<&script::getLoggerBaseLevelByName>()},
};

}  // namespace quillet::host
