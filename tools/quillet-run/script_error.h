// Where in a script something stands, and the error that points there.
#pragma once

#include <stdexcept>
#include <string>

namespace quillet::run {

struct Position {
    int line = 1;
    int column = 1;  // in bytes, from 1
};

class ScriptError : public std::runtime_error {
  public:
    ScriptError(Position where, const std::string& message)
        : std::runtime_error(message), position(where) {}
    Position position;
};

// What stops a game where its script stands as it runs, as the engine stops it: a member
// called on a null handle.
class ScriptStopped : public ScriptError {
  public:
    using ScriptError::ScriptError;
};

}  // namespace quillet::run
