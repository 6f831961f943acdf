#include "script_lexer.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace quillet::run {

namespace {

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

Token makeToken(TokenKind kind, std::string written, Position position) {
    Token token;
    token.kind = kind;
    token.written = std::move(written);
    token.position = position;
    return token;
}

constexpr uint64_t kSaturated = uint64_t{1} << 40;

class Lexer {
  public:
    explicit Lexer(const std::string& source) : source_(source) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            const bool afterEmptyLine = skipSpaceAndComments();
            Token token = next();
            token.afterEmptyLine = afterEmptyLine;
            tokens.push_back(token);
            if (token.kind == TokenKind::End) return tokens;
        }
    }

  private:
    char peek(std::size_t ahead = 0) const {
        return at_ + ahead < source_.size() ? source_[at_ + ahead] : '\0';
    }
    bool atEnd() const { return at_ >= source_.size(); }

    void advance() {
        if (source_[at_] == '\n') {
            ++where_.line;
            where_.column = 1;
        } else {
            ++where_.column;
        }
        ++at_;
    }

    // True when a line holding nothing (not even a comment) was passed.
    bool skipSpaceAndComments() {
        bool newline = false;
        bool contentSinceNewline = false;
        bool emptyLine = false;
        while (!atEnd()) {
            const char c = peek();
            if (c == '\n') {
                if (newline && !contentSinceNewline) emptyLine = true;
                newline = true;
                contentSinceNewline = false;
                advance();
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                contentSinceNewline = true;
                while (!atEnd() && peek() != '\n') advance();
            } else {
                break;
            }
        }
        return emptyLine;
    }

    Token make(TokenKind kind, std::size_t start, Position position) const {
        return makeToken(kind, source_.substr(start, at_ - start), position);
    }

    Token next() {
        const std::size_t start = at_;
        const Position position = where_;
        if (atEnd()) return make(TokenKind::End, start, position);
        const char c = peek();
        if (isNameStart(c)) {
            while (isNameChar(peek())) advance();
            return make(TokenKind::Name, start, position);
        }
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return number(start, position);
        if (c == '"') return string(start, position);
        TokenKind kind;
        switch (c) {
            case '(':
                kind = TokenKind::LeftParen;
                break;
            case ')':
                kind = TokenKind::RightParen;
                break;
            case ',':
                kind = TokenKind::Comma;
                break;
            case ';':
                kind = TokenKind::Semicolon;
                break;
            case '|':
                kind = TokenKind::Pipe;
                break;
            case '=':
                kind = TokenKind::Equals;
                break;
            case '-':
                kind = TokenKind::Minus;
                break;
            default: {
                const bool printable = std::isprint(static_cast<unsigned char>(c)) != 0;
                throw ScriptError(position, printable ? std::string("unexpected '") + c + "'"
                                                      : "unexpected byte " + byteText(c));
            }
        }
        advance();
        return make(kind, start, position);
    }

    Token number(std::size_t start, Position position) {
        Token token = makeToken(TokenKind::Integer, "", position);
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            advance();
            advance();
            if (!isHexDigit(peek())) throw ScriptError(position, "expected hex digits after 0x");
            token.hex = true;
            while (isHexDigit(peek())) {
                token.magnitude = saturate(token.magnitude * 16 + uint64_t(hexValue(peek())));
                advance();
            }
        } else {
            while (isDigit(peek())) {
                token.magnitude = saturate(token.magnitude * 10 + uint64_t(peek() - '0'));
                advance();
            }
            if (peek() == '.') {
                token.kind = TokenKind::Float;
                advance();
                while (isDigit(peek())) advance();
                exponent(position);
            } else if (peek() == 'e' || peek() == 'E') {
                token.kind = TokenKind::Float;
                exponent(position);
            }
        }
        if (isNameChar(peek()) || peek() == '.') {
            while (isNameChar(peek()) || peek() == '.') advance();
            throw ScriptError(position,
                              "malformed number '" + source_.substr(start, at_ - start) + "'");
        }
        token.written = source_.substr(start, at_ - start);
        if (token.kind == TokenKind::Float) {
            token.floatValue = std::strtof(token.written.c_str(), nullptr);
        }
        return token;
    }

    void exponent(Position position) {
        if (peek() != 'e' && peek() != 'E') return;
        advance();
        if (peek() == '+' || peek() == '-') advance();
        if (!isDigit(peek())) throw ScriptError(position, "expected digits in the exponent");
        while (isDigit(peek())) advance();
    }

    static uint64_t saturate(uint64_t value) { return value > kSaturated ? kSaturated : value; }

    Token string(std::size_t start, Position position) {
        Token token = makeToken(TokenKind::String, "", position);
        advance();  // the opening quote
        for (;;) {
            if (atEnd() || peek() == '\n') {
                throw ScriptError(position, "string literal not closed on its line");
            }
            const char c = peek();
            if (c == '"') break;
            if (c == '\\') {
                token.text += escape();
            } else {
                token.text += c;
                advance();
            }
        }
        advance();  // the closing quote
        token.written = source_.substr(start, at_ - start);
        return token;
    }

    // The C escapes: simple ones, up to three octal digits, \x and up to two hex digits.
    char escape() {
        const Position position = where_;
        advance();  // the backslash
        const char c = peek();
        const char* simple = "n\nt\tr\r\\\\\"\"''??a\ab\bf\fv\v";
        for (const char* s = simple; *s; s += 2) {
            if (c == s[0]) {
                advance();
                return s[1];
            }
        }
        if (isOctalDigit(c)) {
            int value = 0;
            for (int i = 0; i < 3 && isOctalDigit(peek()); ++i) {
                value = value * 8 + (peek() - '0');
                advance();
            }
            if (value > 0xff) throw ScriptError(position, "octal escape above \\377");
            return static_cast<char>(value);
        }
        if (c == 'x') {
            advance();
            if (!isHexDigit(peek())) throw ScriptError(position, "expected hex digits after \\x");
            int value = 0;
            for (int i = 0; i < 2 && isHexDigit(peek()); ++i) {
                value = value * 16 + hexValue(peek());
                advance();
            }
            return static_cast<char>(value);
        }
        if (atEnd() || c == '\n')
            throw ScriptError(position, "string literal not closed on its line");
        throw ScriptError(position, std::string("unknown escape '\\") + c + "'");
    }

    static std::string byteText(char c) {
        static const char digits[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(c);
        return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
    }

    const std::string& source_;
    std::size_t at_ = 0;
    Position where_;
};

}  // namespace

std::vector<Token> lexScript(const std::string& source) {
    return Lexer(source).run();
}

}  // namespace quillet::run
