// The statements of a script, as written: calls, each perhaps keeping its result in a new
// variable (`int NAME = call(...);`, `String NAME = call(...);`).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "script_lexer.h"

namespace quillet::run {

// One value in an argument: a literal, `null`, or a name (a constant or a variable).
struct Operand {
    enum class Kind { Integer, Float, String, Null, Name };
    Kind kind = Kind::Null;
    std::string written;
    Position position;
    int32_t integer = 0;  // Integer
    float floating = 0;   // Float
    std::string text;     // String: resolved; Name: the name
};

// Operands joined by `|`; most arguments have one.
struct Argument {
    std::vector<Operand> operands;
    Position position;
};

struct Binding {
    bool text;  // String rather than int
    std::string name;
    Position position;
};

struct Statement {
    std::optional<Binding> binding;
    std::string function;
    Position position;           // of the function's name
    Position statementPosition;  // of its first token
    std::vector<Argument> arguments;
    bool newParagraph = false;  // an empty line stands before it
};

// The statements of a script, one at a time as they are read.
class StatementReader {
  public:
    explicit StatementReader(ScriptSource& source) : lexer_(source) {}

    // False at the end of the script. Throws ScriptError at a syntax error.
    bool next(Statement& statement);

  private:
    const Token& peek();
    // The token taken, valid until the next one is.
    const Token& take();
    // Takes a token of `kind`, else throws "expected WANTED[ after 'AFTER'], found ...".
    const Token& expect(TokenKind kind, const char* wanted, const std::string* after = nullptr);
    std::string found();

    void statement(Statement& result);
    Argument argument();
    Operand operand();

    ScriptLexer lexer_;
    Token current_;
    bool haveCurrent_ = false;  // current_ is the next token, not yet taken
    Token last_;                // the token taken last
};

}  // namespace quillet::run
