/*
 * Builds statements from the lexer's tokens, looking one token ahead. statement() reads an
 * optional variable definition and then a callee, and tells the kind of statement by the token
 * that follows. callee() reads a name, its member and an argument list, whose values, read by
 * argument() and operand(), are literals and names but not calls. They all move through the script
 * by peek() and take(), which share the current token and the last one taken. Only the form is
 * judged here; no name is looked up.
 */
#include "script_parser.h"

#include <limits>
#include <utility>

namespace quillet::run {

namespace {

// The lexer has no keywords: they arrive as Name tokens, so each place that wants a plain name
// must rule them out itself.
bool isKeyword(const Token& token, const char* word) {
    return token.kind == TokenKind::Name && token.written == word;
}

// AGS script's other value types: a script written for a game may well declare one.
bool isOtherValueType(const Token& token) {
    for (const char* type : {"float", "bool", "char", "short", "long"}) {
        if (isKeyword(token, type)) return true;
    }
    return false;
}

Operand makeOperand(Operand::Kind kind, const std::string& written, Position position) {
    Operand operand;
    operand.kind = kind;
    operand.written = written;
    operand.position = position;
    return operand;
}

// Decimal literals must fit a script int; hex ones may give all 32 bits (0xFFFFFFFF is -1).
Operand numeric(const Token& number, bool negative, Position position) {
    // The sign is a token of its own, so "- 5" with a space is also kept as "-5".
    const std::string written = (negative ? "-" : "") + number.written;
    if (number.kind == TokenKind::Float) {
        Operand result = makeOperand(Operand::Kind::Float, written, position);
        result.floating = negative ? -number.floatValue : number.floatValue;
        return result;
    }
    // The hex case comes first, so a sign does not narrow it. Decimal literals go up to
    // 2147483647, or 2147483648 after a '-', which makes the lowest int expressible. A magnitude
    // the lexer saturated is above all three limits.
    const uint64_t limit = number.hex ? std::numeric_limits<uint32_t>::max()
                           : negative ? uint64_t{1} << 31
                                      : std::numeric_limits<int32_t>::max();
    if (number.magnitude > limit) {
        throw ScriptError(position, "integer literal " + written + " does not fit a script int");
    }
    Operand result = makeOperand(Operand::Kind::Integer, written, position);
    const auto bits = static_cast<uint32_t>(number.magnitude);
    // Negated as unsigned, where wrapping is defined: for -2147483648 the bits 0x80000000 negate
    // to themselves, whereas negating the int would overflow.
    result.integer = static_cast<int32_t>(negative ? 0u - bits : bits);
    return result;
}

}  // namespace

// At the end of the script `statement` is left untouched, still holding what the previous call put
// there.
bool StatementReader::next(Statement& statement) {
    if (peek().kind == TokenKind::End) return false;
    this->statement(statement);
    return true;
}

// Reads from the lexer only when no token is waiting, so repeated calls give the same token and a
// malformed one throws when first looked at.
const Token& StatementReader::peek() {
    if (!haveCurrent_) {
        current_ = lexer_.next();
        haveCurrent_ = true;
    }
    return current_;
}

// The reference is to last_, which the next take() overwrites. Callers that read on must first
// copy what they need.
const Token& StatementReader::take() {
    peek();
    haveCurrent_ = false;
    last_ = std::move(current_);
    return last_;
}

// `after`, when given, is quoted in the message as the text the missing token should follow.
const Token& StatementReader::expect(TokenKind kind, const char* wanted, const std::string* after) {
    if (peek().kind != kind) {
        throw ScriptError(peek().position, std::string("expected ") + wanted +
                                               (after ? " after '" + *after + "'" : "") + found());
    }
    return take();
}

std::string StatementReader::found() {
    const Token& token = peek();
    if (token.kind == TokenKind::End) return ", found the end of the script";
    return ", found '" + token.written + "'";
}

// Fills `result` in place: the vectors keep their room from one statement to the next.
void StatementReader::statement(Statement& result) {
    // Each field that a statement may leave unset is reset here; otherwise an attribute flag or a
    // side would carry over from the statement before.
    result.binding.reset();
    result.arguments.clear();
    result.sides.clear();
    result.kind = Statement::Kind::Call;
    result.object.clear();
    result.attribute = false;
    result.equal = true;
    result.statementPosition = peek().position;
    result.newParagraph = peek().afterEmptyLine;
    if (isOtherValueType(peek())) {
        throw ScriptError(peek().position, "'" + peek().written +
                                               "' variables do not exist in these scripts, only "
                                               "int and String ones");
    }
    if (isKeyword(peek(), "int") || isKeyword(peek(), "String")) {
        // Compared at once, since taking the variable's name below replaces the token.
        const bool text = take().written == "String";
        const Token& name = peek();
        if (name.kind != TokenKind::Name || isKeyword(name, "null") || isKeyword(name, "int") ||
            isKeyword(name, "String")) {
            throw ScriptError(name.position, std::string("expected a variable name after '") +
                                                 (text ? "String" : "int") + "'" + found());
        }
        const Token& variable = take();
        // Filled in before expect() takes the '=', which would overwrite `variable`. The empty
        // last field tells an int or String from a handle, whose type's name goes there.
        result.binding = Binding{text, variable.written, variable.position, ""};
        expect(TokenKind::Equals, "'='", &result.binding->name);
    }
    // Applies after "int x =" too, so a definition takes its value from a call or an attribute:
    // "int x = 5;" stops here.
    const Token& first = peek();
    if (first.kind != TokenKind::Name || isKeyword(first, "null")) {
        throw ScriptError(first.position, "expected a function call" + found());
    }
    // A copy, because the type's name is still needed after the '*' and the variable have been
    // taken.
    Token head = take();
    if (!result.binding && peek().kind == TokenKind::Star) {
        // `TYPE* NAME = ...`: a handle of one of the plugin's types.
        take();
        const Token& name = peek();
        if (name.kind != TokenKind::Name || isKeyword(name, "null")) {
            throw ScriptError(name.position,
                              "expected a variable name after '" + head.written + "*'" + found());
        }
        const Token& variable = take();
        result.binding = Binding{false, variable.written, variable.position, head.written};
        expect(TokenKind::Equals, "'='", &result.binding->name);
        const Token& next = peek();
        if (next.kind != TokenKind::Name || isKeyword(next, "null")) {
            throw ScriptError(next.position, "expected a function call" + found());
        }
        // Until now `head` was the type; from here it is the first name of the value, as in the
        // other forms.
        head = take();
    }
    Callee call = callee(head);
    // Copied out before the comparison below moves `call` away.
    result.object = call.object;
    result.objectPosition = call.objectPosition;
    result.function = call.name;
    result.position = call.position;
    // "a.b" is an attribute and "a.b()" a call: hasArguments is set by the parentheses, even when
    // they are empty.
    result.attribute = !call.object.empty() && !call.hasArguments;
    const bool nameAlone = call.object.empty() && !call.hasArguments;
    const TokenKind next = peek().kind;
    // Only "a.b = value" and "name = side" are assignments. "f(1) = x" passes by here and fails at
    // the missing ';'.
    if (!result.binding && next == TokenKind::Equals && (result.attribute || nameAlone)) {
        take();
        if (result.attribute) {
            result.kind = Statement::Kind::SetAttribute;
            result.arguments.push_back(argument());
        } else {
            result.kind = Statement::Kind::Assign;
            // Only the right side goes into `sides`; the variable assigned to is already in
            // result.function.
            result.sides.push_back(callee(take()));
        }
        expectSemicolon("the value");
        return;
    }
    if (!result.binding && (next == TokenKind::EqualEqual || next == TokenKind::NotEqual)) {
        result.kind = Statement::Kind::Compare;
        result.equal = take().kind == TokenKind::EqualEqual;
        // The left side is pushed first, so sides[0] and sides[1] stand in the order written.
        // `null` may stand only on the right, as a statement cannot begin with it.
        result.sides.push_back(std::move(call));
        if (peek().kind != TokenKind::Name) {
            throw ScriptError(peek().position, "expected a handle to compare with" + found());
        }
        result.sides.push_back(callee(take()));
        expectSemicolon("the comparison");
        return;
    }
    // A name alone has a meaning only before '=', "==" or "!=". This also refuses "int x = y;".
    if (nameAlone) {
        throw ScriptError(peek().position, "expected '(' after '" + call.name + "'" + found());
    }
    // Kind is still Call from the reset above, for reading an attribute as well; there the
    // arguments are empty.
    result.arguments = std::move(call.arguments);
    expectSemicolon(result.attribute ? "the attribute" : "the call");
}

Callee StatementReader::callee(Token head) {
    Callee result;
    result.name = head.written;
    result.position = head.position;
    result.written = head.written;
    // The value of an assignment comes here unchecked, so "h = 5;" is refused at this point.
    if (head.kind != TokenKind::Name) {
        throw ScriptError(head.position, "expected a function call, found '" + head.written + "'");
    }
    // `null` takes neither a member nor arguments. One '.' is read at most, so in "a.b.c" the
    // second is left for the caller to refuse.
    if (head.written != "null" && peek().kind == TokenKind::Dot) {
        take();
        result.object = head.written;
        result.objectPosition = head.position;
        const Token& member = expect(TokenKind::Name, "a member's name", &result.object);
        result.name = member.written;
        result.position = member.position;
        result.written += "." + member.written;
    }
    if (head.written == "null" || peek().kind != TokenKind::LeftParen) return result;
    take();
    result.hasArguments = true;
    if (peek().kind != TokenKind::RightParen) {
        for (;;) {
            // After a comma an argument must follow: "f(1,)" fails in operand() at the ')'.
            result.arguments.push_back(argument());
            if (peek().kind != TokenKind::Comma) break;
            take();
        }
    }
    expect(TokenKind::RightParen, "',' or ')'");
    return result;
}

// Pointed at just after what came last, where the ';' belongs, not at whatever follows.
void StatementReader::expectSemicolon(const char* after) {
    if (peek().kind != TokenKind::Semicolon) {
        // A token never spans lines, so adding its length in bytes stays on its line: after a ')'
        // at column 6 the error points to column 7, even if the next token is lines below.
        Position at = last_.position;
        at.column += static_cast<int>(last_.written.size());
        throw ScriptError(at, std::string("expected ';' after ") + after + found());
    }
    take();
}

// One or more operands joined by '|', kept in the order written: "A | B | 4" gives three. The
// position is that of the first.
Argument StatementReader::argument() {
    Argument result;
    result.position = peek().position;
    result.operands.push_back(operand());
    while (peek().kind == TokenKind::Pipe) {
        take();
        result.operands.push_back(operand());
    }
    return result;
}

Operand StatementReader::operand() {
    const TokenKind kind = peek().kind;
    // Kept before any take(), so a negative number is placed at its '-'.
    const Position position = peek().position;
    switch (kind) {
        case TokenKind::Minus: {
            take();
            // One sign at most, and only before a literal: "--5" and "-NAME" throw.
            const Token& number = peek();
            if (number.kind != TokenKind::Integer && number.kind != TokenKind::Float) {
                throw ScriptError(number.position, "expected a number after '-'" + found());
            }
            return numeric(take(), true, position);
        }
        case TokenKind::Integer:
        case TokenKind::Float:
            return numeric(take(), false, position);
        case TokenKind::String: {
            const Token& literal = take();
            Operand result = makeOperand(Operand::Kind::String, literal.written, position);
            // `written` keeps the quotes and escapes as they stand in the script; `text` has them
            // resolved.
            result.text = literal.text;
            return result;
        }
        case TokenKind::Name: {
            const Token& name = take();
            // Given a kind of its own, so that it is not taken for a constant or variable called
            // null.
            if (name.written == "null") {
                return makeOperand(Operand::Kind::Null, name.written, position);
            }
            Operand result = makeOperand(Operand::Kind::Name, name.written, position);
            result.text = name.written;
            return result;
        }
        default:
            throw ScriptError(position, "expected an argument" + found());
    }
}

}  // namespace quillet::run
