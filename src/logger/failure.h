// Why a call answered LOG_SYS_ERROR, kept as a cause and the system's number so that nothing
// is written out until a failure has to be told (logger/reasons.h turns it into words).
#pragma once

#include <cstdint>

namespace quillet {

enum class Cause : uint8_t {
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
};

struct Failure {
    Cause cause = Cause::None;
    int32_t number = 0;
};

}  // namespace quillet
