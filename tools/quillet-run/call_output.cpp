/*
 * Turns the values of one script call into the text quillet-run prints for them. The describe
 * functions pick a form by the kind of argument or result and share quoteText for texts. Nothing
 * here prints or keeps state: the caller passes in the values and the code names.
 */
#include "call_output.h"

#include <cstdio>

namespace quillet::run {

namespace {

// With -7 mapped to LOG_LEVEL_IGNORED this gives "-7 LOG_LEVEL_IGNORED"; an unnamed 1 stays "1",
// while an unnamed negative is pointed out.
std::string codeText(int32_t value, const std::map<int32_t, std::string>& codeNames) {
    const auto name = codeNames.find(value);
    if (name != codeNames.end()) return std::to_string(value) + " " + name->second;
    if (value < 0) return std::to_string(value) + " (no result code has this value)";
    return std::to_string(value);
}

// Going through uintptr_t first keeps a 32-bit build from sign-extending: -1 there prints as
// 0x00000000ffffffff.
std::string hex(intptr_t raw) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx",
                  static_cast<unsigned long long>(static_cast<uintptr_t>(raw)));
    return text;
}

}  // namespace

std::string quoteText(const std::string& text) {
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                result += "\\\"";
                break;
            case '\\':
                result += "\\\\";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            case '\t':
                result += "\\t";
                break;
            default:
                // Without the cast, bytes from 0x80 up would be negative where char is signed and
                // be escaped too; as it is, UTF-8 text passes through unchanged.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x",
                                  static_cast<unsigned char>(c));
                    result += escaped;
                } else {
                    result += c;
                }
        }
    }
    return result + "\"";
}

std::string describeArgument(const CheckedArgument& argument, int32_t intValue,
                             const std::vector<Variable>& variables) {
    using Kind = CheckedArgument::Kind;
    switch (argument.kind) {
        case Kind::Int:
            return argument.showValue ? argument.written + "=" + std::to_string(intValue)
                                      : argument.written;
        // A variable without a value prints as a bare null, distinct from one holding the text
        // "null", which is quoted. The index must lie within `variables`.
        case Kind::TextVariable: {
            const Variable& variable = variables[argument.variable];
            return argument.written + "=" + (variable.value ? quoteText(*variable.value) : "null");
        }
        default:
            return argument.written;
    }
}

std::string describeResult(ResultKind kind, plugin_host::EngineResult result,
                           const std::optional<std::string>& text,
                           const std::map<int32_t, std::string>& codeNames) {
    switch (kind) {
        case ResultKind::Void:
            return "(nothing)";
        case ResultKind::Text:
            // The order matters: a text the runner did read wins, then a null, and only then the
            // two explanations of why there is no text.
            if (text) return quoteText(*text);
            if (result.raw == 0) return "null";
            if (!result.keptWhole()) {
                return hex(result.raw) + " (this engine keeps 32 bits of a result and reads " +
                       "the text at " + hex(result.held) + " instead)";
            }
            return std::to_string(result.asInt()) +
                   " (not a text: the engine reads an int here, the text must lie at 4 GiB or "
                   "above)";
        default:
            break;
    }
    // Texts and voids have returned by now. A -7 sign-extended to 0xfffffffffffffff9 lands here;
    // zero-extended, as 0x00000000fffffff9, it goes on and reads as -7.
    if (result.isText()) {
        return hex(result.raw) +
               " (upper half set: the engine takes this int for a text, it must come back "
               "zero-extended)";
    }
    const int32_t value = result.asInt();
    // A plain value of zero or more skips the names, since it may equal a code by chance.
    if (kind == ResultKind::Value && value >= 0) return std::to_string(value);
    return codeText(value, codeNames);
}

std::string describeEngineLine(const plugin_host::EngineLogLine& line) {
    // The test is for a level being present, not for its value, so level 0 still prints as [0].
    if (!line.level) return "engine debug console: " + line.text;
    return "engine log [" + std::to_string(*line.level) + "]: " + line.text;
}

}  // namespace quillet::run
