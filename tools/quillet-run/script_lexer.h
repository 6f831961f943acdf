// Splits a script into tokens: names, int, float and string literals, and the punctuation of
// the call language. `//` comments and white space separate tokens and are dropped.
//
// A statement, from its first token to its ';', may be kMostStatementBytes long: a line of AGS
// script is never near that, and what quillet-run holds of a statement (its literals, the
// operands of its arguments) stays within a few MB however the script is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "script_error.h"
#include "script_source.h"

namespace quillet::run {

constexpr std::size_t kMostStatementBytes = 64 * 1024;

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
    Dot,
    Star,
    EqualEqual,
    NotEqual,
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

// The tokens of a script, one at a time as they are read.
class ScriptLexer {
  public:
    explicit ScriptLexer(ScriptSource& source) : source_(source) {}

    // The next token; an End token at the end, and again after it. Throws ScriptError on a
    // malformed one.
    Token next();

  private:
    char peek(std::size_t ahead = 0) {
        const int c = source_.peek(ahead);
        return c < 0 ? '\0' : static_cast<char>(c);
    }
    bool atEnd() { return source_.peek() < 0; }
    void advance();
    bool skipSpaceAndComments();
    Token nextToken();
    // A token of `kind` written as the bytes read since it started.
    Token make(TokenKind kind, Position position);
    Token number(Position position);
    void exponent(Position position);
    Token string(Position position);
    char escape();

    ScriptSource& source_;
    Position where_;
    std::string written_;     // the token read so far
    bool recording_ = false;  // inside a token: white space and comments are not kept
    // Between a statement's first token and its ';', counting its bytes.
    bool inStatement_ = false;
    std::size_t statementBytes_ = 0;
    Position statementStart_;
};

}  // namespace quillet::run
