// The statements of a script, as written: calls, each perhaps keeping its result in a new
// variable (`int NAME = call(...);`, `String NAME = call(...);`), and the uses of the plugin's
// types: `Logger* log = Logger.Create("game.log");`, `log.Warn("score %d", 10);`,
// `log.Options = LOG_OPT_TIME | LOG_OPT_LEVEL;`, `int n = log.BufferLinesUsed;`,
// `log = Logger.Find("b.log");` and comparisons of handles, `a == Logger.Find("a.log");`.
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
    std::string objectType;  // `TYPE* NAME =`: a handle of the plugin's type TYPE
};

// What a statement calls or names: a function (`f(...)`), a member (`x.M(...)`, `x.A`, where x
// is a type or a variable), a name alone or `null`.
struct Callee {
    std::string object;  // before the '.', or empty
    Position objectPosition;
    std::string name;
    Position position;
    bool hasArguments = false;  // written with parentheses
    std::vector<Argument> arguments;
    std::string written;  // as in the script, for showing it
};

struct Statement {
    enum class Kind {
        Call,          // a function or a member, perhaps with a binding
        SetAttribute,  // `x.A = VALUE;`, the value in arguments
        Assign,        // `NAME = VALUE;`, the value in sides
        Compare,       // `LEFT == RIGHT;` or `!=`
    };
    Kind kind = Kind::Call;
    std::optional<Binding> binding;
    std::string object;  // a member's type or variable, or empty for a function
    Position objectPosition;
    bool attribute = false;      // a member without parentheses
    std::string function;        // the function's, member's or (Assign) variable's name
    Position position;           // of the function's name
    Position statementPosition;  // of its first token
    std::vector<Argument> arguments;
    std::vector<Callee> sides;  // Assign: the value; Compare: the two sides
    bool equal = true;          // Compare: `==` rather than `!=`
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
    // What follows a callee's first name, `head`, already taken.
    Callee callee(Token head);
    void expectSemicolon(const char* after);
    Argument argument();
    Operand operand();

    ScriptLexer lexer_;
    Token current_;
    bool haveCurrent_ = false;  // current_ is the next token, not yet taken
    Token last_;                // the token taken last
};

}  // namespace quillet::run
