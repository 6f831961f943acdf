// Splits a script into tokens: names, int, float and string literals, and the punctuation of
// the call language. `//` comments and white space separate tokens and are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_error.h"

namespace quillet::run {

enum class TokenKind {
    Name,
    Integer,
    Float,
    String,
    LeftParen,
    RightParen,
    Comma,
    Semicolon,
    Pipe,
    Equals,
    Minus,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string written;  // the token as it stands in the script
    Position position;
    // An empty line lies between this token and the one before: the script starts a new
    // paragraph, and the output follows it.
    bool afterEmptyLine = false;
    uint64_t magnitude = 0;  // Integer: its value, saturated far above any 32-bit one
    bool hex = false;        // Integer: written 0x...
    float floatValue = 0;    // Float
    std::string text;        // String: the text with its escapes resolved
};

// The tokens of `source`, ending with an End token; throws ScriptError on a malformed one.
std::vector<Token> lexScript(const std::string& source);

}  // namespace quillet::run
