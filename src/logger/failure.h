// Why a call answered LOG_SYS_ERROR, or a member of the Logger type null, kept as a cause and
// a number so that nothing is composed until a failure has to be told (logger/reasons.h tells
// it in words).
#pragma once

#include <cstdint>

namespace quillet {

enum class Cause : uint8_t {
    // Nothing has failed (what a Failure holds until something does).
    None,
    // The system refused: `number` is its own number for why.
    System,
    NoMemory,
    // A name or text that holds nothing, which no file can be opened by.
    EmptyText,
    // A name that begins with a location token, and nothing that can resolve it: no engine,
    // or one whose interface (`number`) is older than the service that resolves it.
    NoResolver,
    // The engine was asked for the token's path and gave none.
    NoPathFromEngine,
    // A name that names a folder, not a file: told by the name alone (`number` 0), or by the
    // system, whose number for the refusal `number` is.
    NamesFolder,
    // A name that begins with a location token and leads out of that location by its "..".
    LeavesLocation,
    // A folder on the way to the file that the system refused to make: `number` is its own
    // number for why.
    FolderNotMade,
    // A call needs the logger's file and it has none, with no failure known that took it.
    NoFile,
    // What only a null answers, where a function would answer its code: a mode other than
    // LOG_OVERWRITE and LOG_APPEND (`number`), no logger of the name, none of the id
    // (`number`), none active, and an engine without the Logger type (`number` its interface,
    // 0 for no engine).
    NoSuchMode,
    NoLoggerNamed,
    NoLoggerWithId,
    NoActiveLogger,
    NoLoggerType,
};

struct Failure {
    Cause cause = Cause::None;
    int32_t number = 0;
};

}  // namespace quillet
