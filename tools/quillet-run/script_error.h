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

}  // namespace quillet::run
