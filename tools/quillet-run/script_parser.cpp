#include "script_parser.h"

#include <limits>
#include <utility>

namespace quillet::run {

namespace {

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
    const std::string written = (negative ? "-" : "") + number.written;
    if (number.kind == TokenKind::Float) {
        Operand result = makeOperand(Operand::Kind::Float, written, position);
        result.floating = negative ? -number.floatValue : number.floatValue;
        return result;
    }
    const uint64_t limit = number.hex ? std::numeric_limits<uint32_t>::max()
                           : negative ? uint64_t{1} << 31
                                      : std::numeric_limits<int32_t>::max();
    if (number.magnitude > limit) {
        throw ScriptError(position, "integer literal " + written + " does not fit a script int");
    }
    Operand result = makeOperand(Operand::Kind::Integer, written, position);
    const auto bits = static_cast<uint32_t>(number.magnitude);
    result.integer = static_cast<int32_t>(negative ? 0u - bits : bits);
    return result;
}

}  // namespace

bool StatementReader::next(Statement& statement) {
    if (peek().kind == TokenKind::End) return false;
    this->statement(statement);
    return true;
}

const Token& StatementReader::peek() {
    if (!haveCurrent_) {
        current_ = lexer_.next();
        haveCurrent_ = true;
    }
    return current_;
}

const Token& StatementReader::take() {
    peek();
    haveCurrent_ = false;
    last_ = std::move(current_);
    return last_;
}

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
    result.binding.reset();
    result.arguments.clear();
    result.statementPosition = peek().position;
    result.newParagraph = peek().afterEmptyLine;
    if (isOtherValueType(peek())) {
        throw ScriptError(peek().position, "'" + peek().written +
                                               "' variables do not exist in these scripts, only "
                                               "int and String ones");
    }
    if (isKeyword(peek(), "int") || isKeyword(peek(), "String")) {
        const bool text = take().written == "String";
        const Token& name = peek();
        if (name.kind != TokenKind::Name || isKeyword(name, "null") || isKeyword(name, "int") ||
            isKeyword(name, "String")) {
            throw ScriptError(name.position, std::string("expected a variable name after '") +
                                                 (text ? "String" : "int") + "'" + found());
        }
        const Token& variable = take();
        result.binding = Binding{text, variable.written, variable.position};
        expect(TokenKind::Equals, "'='", &result.binding->name);
    }
    const Token& function = peek();
    if (function.kind != TokenKind::Name || isKeyword(function, "null")) {
        throw ScriptError(function.position, "expected a function call" + found());
    }
    const Token& name = take();
    result.function = name.written;
    result.position = name.position;
    expect(TokenKind::LeftParen, "'('", &result.function);
    if (peek().kind != TokenKind::RightParen) {
        for (;;) {
            result.arguments.push_back(argument());
            if (peek().kind != TokenKind::Comma) break;
            take();
        }
    }
    expect(TokenKind::RightParen, "',' or ')'");
    // Pointed at just after the call, where the ';' belongs, not at whatever follows.
    if (peek().kind != TokenKind::Semicolon) {
        Position after = last_.position;
        after.column += static_cast<int>(last_.written.size());
        throw ScriptError(after, "expected ';' after the call" + found());
    }
    take();
}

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
    const Position position = peek().position;
    switch (kind) {
        case TokenKind::Minus: {
            take();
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
            result.text = literal.text;
            return result;
        }
        case TokenKind::Name: {
            const Token& name = take();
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
