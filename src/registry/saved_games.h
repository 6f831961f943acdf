// Loggers that follow the saved game: at a save the registry's state goes into the saved
// game, and at a restore the registry becomes the saved one. The engine's part (its events,
// its files) is the host's; these take and give plain bytes.
#pragma once

#include <cstddef>

#include "registry/logger_registry.h"

namespace quillet::saved {

// Why a save or a restore did not happen when memory ran out, whichever step it was.
constexpr const char* kMemoryRanOut = "memory ran out";

// Takes the saved bytes; false when they were not all taken.
using ByteSink = bool (*)(const unsigned char* bytes, std::size_t length, void* context);

// Hands every logger's buffered lines to the system (a save is a moment a game maker
// trusts), then gives `sink` the registry's state in one piece. nullptr, or why the state
// could not be saved.
const char* saveLoggers(ByteSink sink, void* context);

// Makes the registry the one `bytes` saved, or changes nothing at all and answers why not:
// - a logger alive now whose id and name are both saved stays open: its buffered lines are
//   written out, then it takes the saved settings;
// - one alive now that is not saved is closed as deleteLogger closes it (its lines and stop
//   marker written), or, having no file, goes with its lines;
// - a saved one not alive now opens again in LOG_APPEND, whatever mode it was made with (a
//   restore never erases a file), with its start marker and the saved settings; when its file
//   cannot be opened it is there all the same, without a file, under its id;
// - the next id and the active logger are the saved ones;
// - every logger that is on afterwards stores the restored marker.
// Everything that could fail but opening the files is done before anything changes.
const char* restoreLoggers(const unsigned char* bytes, std::size_t length);

// Every logger that is on stores the restored marker: at the end of restoreLoggers, and after
// the restore of a saved game that held no data of the loggers, which leaves them as they are.
void markEveryLoggerRestored();

}  // namespace quillet::saved
