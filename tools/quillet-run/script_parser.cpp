#include "script_parser.h"

#include <limits>

namespace quillet::run {

namespace {

Operand makeOperand(Operand::Kind kind, const std::string& written, Position position) {
    Operand operand;
    operand.kind = kind;
    operand.written = written;
    operand.position = position;
    return operand;
}

class Parser {
  public:
    explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::vector<Statement> run() {
        std::vector<Statement> statements;
        while (peek().kind != TokenKind::End) statements.push_back(statement());
        return statements;
    }

  private:
    const Token& peek() const { return tokens_[at_]; }
    const Token& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    bool isKeyword(const Token& token, const char* word) const {
        return token.kind == TokenKind::Name && token.written == word;
    }

    const Token& expect(TokenKind kind, const std::string& message) {
        if (peek().kind != kind) throw ScriptError(peek().position, message + found());
        return take();
    }

    std::string found() const {
        const Token& token = peek();
        if (token.kind == TokenKind::End) return ", found the end of the script";
        return ", found '" + token.written + "'";
    }

    Statement statement() {
        Statement result;
        result.statementPosition = peek().position;
        result.newParagraph = peek().afterEmptyLine;
        if (isKeyword(peek(), "int") || isKeyword(peek(), "String")) {
            const bool text = take().written == "String";
            const Token& name = peek();
            if (name.kind != TokenKind::Name || isKeyword(name, "null") || isKeyword(name, "int") ||
                isKeyword(name, "String")) {
                throw ScriptError(name.position, std::string("expected a variable name after '") +
                                                     (text ? "String" : "int") + "'" + found());
            }
            take();
            result.binding = Binding{text, name.written, name.position};
            expect(TokenKind::Equals, "expected '=' after '" + name.written + "'");
        }
        const Token& function = peek();
        if (function.kind != TokenKind::Name || isKeyword(function, "null")) {
            throw ScriptError(function.position, "expected a function call" + found());
        }
        take();
        result.function = function.written;
        result.position = function.position;
        expect(TokenKind::LeftParen, "expected '(' after '" + function.written + "'");
        if (peek().kind != TokenKind::RightParen) {
            for (;;) {
                result.arguments.push_back(argument());
                if (peek().kind != TokenKind::Comma) break;
                take();
            }
        }
        expect(TokenKind::RightParen, "expected ',' or ')'");
        // Pointed at just after the call, where the ';' belongs, not at whatever follows.
        if (peek().kind != TokenKind::Semicolon) {
            const Token& last = tokens_[at_ - 1];
            Position after = last.position;
            after.column += static_cast<int>(last.written.size());
            throw ScriptError(after, "expected ';' after the call" + found());
        }
        take();
        return result;
    }

    Argument argument() {
        Argument result;
        result.position = peek().position;
        result.operands.push_back(operand());
        while (peek().kind == TokenKind::Pipe) {
            take();
            result.operands.push_back(operand());
        }
        return result;
    }

    Operand operand() {
        const Token& first = peek();
        switch (first.kind) {
            case TokenKind::Minus: {
                take();
                const Token& number = peek();
                if (number.kind != TokenKind::Integer && number.kind != TokenKind::Float) {
                    throw ScriptError(number.position, "expected a number after '-'" + found());
                }
                take();
                return numeric(number, true, first.position);
            }
            case TokenKind::Integer:
            case TokenKind::Float:
                take();
                return numeric(first, false, first.position);
            case TokenKind::String: {
                take();
                Operand result = makeOperand(Operand::Kind::String, first.written, first.position);
                result.text = first.text;
                return result;
            }
            case TokenKind::Name: {
                take();
                if (first.written == "null") {
                    return makeOperand(Operand::Kind::Null, first.written, first.position);
                }
                Operand result = makeOperand(Operand::Kind::Name, first.written, first.position);
                result.text = first.written;
                return result;
            }
            default:
                throw ScriptError(first.position, "expected an argument" + found());
        }
    }

    // Decimal literals must fit a script int; hex ones may give all 32 bits (0xFFFFFFFF is -1).
    static Operand numeric(const Token& number, bool negative, Position position) {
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
            throw ScriptError(position,
                              "integer literal " + written + " does not fit a script int");
        }
        Operand result = makeOperand(Operand::Kind::Integer, written, position);
        const auto bits = static_cast<uint32_t>(number.magnitude);
        result.integer = static_cast<int32_t>(negative ? 0u - bits : bits);
        return result;
    }

    const std::vector<Token>& tokens_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<Statement> parseScript(const std::vector<Token>& tokens) {
    return Parser(tokens).run();
}

}  // namespace quillet::run
