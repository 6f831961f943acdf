// quillet-run's exit codes, as --help and the README list them, and how it reports an error.
#pragma once

#include <string>

namespace quillet::run {

// The script ran to its end, whatever the plugin answered.
constexpr int kExitRan = 0;
// An error: a bad command line or script (nothing ran then), a member called on a null handle
// (the script stops there, as the engine stops the game), a plugin that does not load, a file
// that cannot be read or written.
constexpr int kExitFailed = 2;
// The plugin crashed; the last line of output says in what and how.
constexpr int kExitCrashed = 4;

// Writes "quillet-run: MESSAGE" to stderr; returns kExitFailed.
int fail(const std::string& message);

}  // namespace quillet::run
