/*
 * Turns the bytes of a ScriptSource into tokens, one for each call of next(). A call first passes
 * white space and comments, noting whether an empty line lay among them, then picks the reader for
 * the token by its first bytes. Bytes are consumed through advance(), which keeps the position,
 * records the token's spelling and counts the statement's length, so that these stay in step with
 * the source. The count runs on from one call to the next, until the statement's ';'.
 */
#include "script_lexer.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace quillet::run {

namespace {

// The C locale's classes, spelt out: the library's calls cost more than the rest of the lexer.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isNameChar(char c) {
    return isNameStart(c) || isDigit(c);
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The one-character tokens.
struct Punctuation {
    char character;
    TokenKind kind;
};
constexpr Punctuation kPunctuation[] = {
    {'(', TokenKind::LeftParen}, {')', TokenKind::RightParen}, {',', TokenKind::Comma},
    {';', TokenKind::Semicolon}, {'|', TokenKind::Pipe},       {'=', TokenKind::Equals},
    {'-', TokenKind::Minus},     {'.', TokenKind::Dot},        {'*', TokenKind::Star},
};

// Needs a character that isHexDigit() accepts. Letters are folded to lower case first, so 'F' and
// 'f' both give 'f' - 'a' + 10 = 15.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

// Above every 32-bit limit, yet small enough that one more digit cannot overflow 64 bits: 2^40 *
// 16 + 15 is just over 2^44. A literal of any length thus stays visibly too large instead of
// wrapping round to a value that fits.
constexpr uint64_t kSaturated = uint64_t{1} << 40;

uint64_t saturate(uint64_t value) {
    return value > kSaturated ? kSaturated : value;
}

std::string byteText(char c) {
    static const char digits[] = "0123456789abcdef";
    // Where char is signed, a byte from 0x80 up would otherwise give a negative index into
    // `digits`.
    const auto byte = static_cast<unsigned char>(c);
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

}  // namespace

Token ScriptLexer::next() {
    const bool afterEmptyLine = skipSpaceAndComments();
    // Tested after the space is passed, so what lies between two statements is not counted, while
    // space and comments inside one are.
    if (!inStatement_) {
        inStatement_ = true;
        statementBytes_ = 0;
        statementStart_ = where_;
    }
    written_.clear();
    recording_ = true;
    Token token = nextToken();
    recording_ = false;
    // A ';' within quotes is part of a String token, so it does not end the count.
    if (token.kind == TokenKind::Semicolon || token.kind == TokenKind::End) inStatement_ = false;
    token.afterEmptyLine = afterEmptyLine;
    return token;
}

void ScriptLexer::advance() {
    // The byte is counted before it is consumed: 65536 pass and the next one throws, which also
    // bounds what written_ can hold.
    if (inStatement_ && ++statementBytes_ > kMostStatementBytes) {
        throw ScriptError(
            statementStart_,
            "statement longer than " + std::to_string(kMostStatementBytes) +
                " bytes, the most one may be (a line of AGS script is never that long)");
    }
    const char c = peek();
    if (recording_) written_ += c;
    if (c == '\n') {
        ++where_.line;
        where_.column = 1;
    } else {
        ++where_.column;
    }
    source_.advance();
}

// True when a line holding nothing (not even a comment) was passed.
bool ScriptLexer::skipSpaceAndComments() {
    bool newline = false;
    bool contentSinceNewline = false;
    bool emptyLine = false;
    while (!atEnd()) {
        const char c = peek();
        if (c == '\n') {
            // Two newlines with only blanks between them make an empty line. The newline that ends
            // the previous token's own line merely sets `newline`; the second one finds it set. A
            // comment between them sets contentSinceNewline and prevents it.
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

// Empties written_ into the token, so for most kinds it comes after the last advance(). number()
// and string() call it before reading anything, for the kind and position, and fill in `written`
// themselves at the end.
Token ScriptLexer::make(TokenKind kind, Position position) {
    Token token;
    token.kind = kind;
    token.written = std::move(written_);
    written_.clear();
    token.position = position;
    return token;
}

Token ScriptLexer::nextToken() {
    const Position position = where_;
    // Must come before peek(), which gives '\0' both at the end and for a zero byte in the script.
    // Such a byte goes on to the error below.
    if (atEnd()) return make(TokenKind::End, position);
    const char c = peek();
    if (isNameStart(c)) {
        while (isNameChar(peek())) advance();
        return make(TokenKind::Name, position);
    }
    // Comes before the punctuation, which also holds '.': ".5" is a Float, while the '.' of "a.b"
    // is a Dot.
    if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return number(position);
    if (c == '"') return string(position);
    // The two comparisons of handles, before '=' alone.
    if ((c == '=' || c == '!') && peek(1) == '=') {
        advance();
        advance();
        return make(c == '=' ? TokenKind::EqualEqual : TokenKind::NotEqual, position);
    }
    for (const Punctuation& mark : kPunctuation) {
        if (mark.character == c) {
            advance();
            return make(mark.kind, position);
        }
    }
    const bool printable = std::isprint(static_cast<unsigned char>(c)) != 0;
    throw ScriptError(position, printable ? std::string("unexpected '") + c + "'"
                                          : "unexpected byte " + byteText(c));
}

Token ScriptLexer::number(Position position) {
    Token token = make(TokenKind::Integer, position);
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
        // A leading 0 does not mean octal: 010 gives 10. For ".5" this loop reads nothing, and the
        // '.' below makes the token a Float.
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
    // The whole run is read before throwing, so "12ab" or "1.2.3" is reported as one malformed
    // number and not split into several tokens.
    if (isNameChar(peek()) || peek() == '.') {
        while (isNameChar(peek()) || peek() == '.') advance();
        throw ScriptError(position, "malformed number '" + written_ + "'");
    }
    token.written = std::move(written_);
    if (token.kind == TokenKind::Float) {
        token.floatValue = std::strtof(token.written.c_str(), nullptr);
    }
    return token;
}

// Reads nothing if no exponent stands here, as after "1.5". Once the 'e' is there, digits must
// follow: "1e+" throws.
void ScriptLexer::exponent(Position position) {
    if (peek() != 'e' && peek() != 'E') return;
    advance();
    if (peek() == '+' || peek() == '-') advance();
    if (!isDigit(peek())) throw ScriptError(position, "expected digits in the exponent");
    while (isDigit(peek())) advance();
}

Token ScriptLexer::string(Position position) {
    Token token = make(TokenKind::String, position);
    advance();  // the opening quote
    for (;;) {
        if (atEnd() || peek() == '\n') {
            throw ScriptError(position, "string literal not closed on its line");
        }
        const char c = peek();
        // An escaped quote never gets here, since escape() consumes the backslash and the quote
        // together.
        if (c == '"') break;
        if (c == '\\') {
            token.text += escape();
        } else {
            token.text += c;
            advance();
        }
    }
    advance();  // the closing quote
    token.written = std::move(written_);
    return token;
}

// The C escapes: simple ones, up to three octal digits, \x and up to two hex digits.
char ScriptLexer::escape() {
    const Position position = where_;
    advance();  // the backslash
    const char c = peek();
    // Pairs of characters: the letter after the backslash, then the byte it stands for. The loop
    // steps by two and ends at the terminating zero.
    const char* simple = "n\nt\tr\r\\\\\"\"''??a\ab\bf\fv\v";
    for (const char* s = simple; *s; s += 2) {
        if (c == s[0]) {
            advance();
            return s[1];
        }
    }
    if (isOctalDigit(c)) {
        int value = 0;
        // \101 gives (1 * 8 + 0) * 8 + 1 = 65, an 'A'. Three digits can reach 511, hence the check
        // below: \400 is 256 and throws.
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
        // A third hex digit is left as plain text: "\x414" gives 'A' and then '4'.
        for (int i = 0; i < 2 && isHexDigit(peek()); ++i) {
            value = value * 16 + hexValue(peek());
            advance();
        }
        return static_cast<char>(value);
    }
    if (atEnd() || c == '\n') throw ScriptError(position, "string literal not closed on its line");
    throw ScriptError(position, std::string("unknown escape '\\") + c + "'");
}

}  // namespace quillet::run
