/*
 * Reads a script header line by line into lists of functions, struct types, constants and type
 * names, and looks them up by name. parseHeader feeds each line to a HeaderReader, which remembers
 * between lines only whether a struct is open and writes straight into the caller's
 * HeaderDeclarations. Types are resolved against what has been read so far, so a #define or struct
 * must stand above its first use. Reading stops at the first line that fits no known form, and
 * what was read before it stays in the declarations.
 */
#include "header_declarations.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace quillet::run {

namespace {

// The '\r' matters for a header with CR LF line ends: getline splits at '\n' alone and leaves it
// on the line.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// Decimal digits after an optional '-': "-5" passes, while "", "-", "+5" and "0x10" do not. The
// cast is needed because isdigit is undefined for a negative char.
bool isInteger(const std::string& text) {
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool startsWith(const std::string& text, const char* prefix) {
    // With position 0, rfind can match only at the start, so the rest of the text is not searched.
    return text.rfind(prefix, 0) == 0;
}

// Keeps a reference to the declarations it fills, so they must outlive it. After a line is refused
// the reader is not meant to go on: parseHeader drops it there.
class HeaderReader {
  public:
    explicit HeaderReader(HeaderDeclarations& out) : out_(out) {}

    bool line(const std::string& raw) {
        const std::string text = trim(raw);
        if (text.empty() || startsWith(text, "//")) return true;
        if (inType_) {
            // The closing line must be exactly "};" once trimmed. Until it comes, each line that
            // is not blank or a comment must be an import, so a #define inside a struct is
            // refused.
            if (text == "};") {
                inType_ = false;
                return true;
            }
            return startsWith(text, "import ") && member(text.substr(7));
        }
        if (startsWith(text, "#define ")) return define(text.substr(8));
        if (startsWith(text, "import ")) {
            Declaration declaration;
            if (!import(text.substr(7), declaration)) return false;
            out_.functions.push_back(declaration);
            return true;
        }
        // The number given to substr is the length of the prefix just matched, 23 here; a changed
        // prefix needs its number changed too.
        if (startsWith(text, "builtin managed struct ")) return beginType(text.substr(23));
        return false;
    }

    // After everything: a struct left open is a header cut short.
    bool finished() const { return !inType_; }

  private:
    bool define(const std::string& rest) {
        const std::vector<std::string> parts = words(rest);
        if (parts.size() < 2) return false;
        // The value is all that follows the name, inner spaces included. A name without a value
        // was refused above.
        const std::string value = trim(rest.substr(rest.find(parts[0]) + parts[0].size()));
        if (isInteger(value)) {
            out_.constants[parts[0]] =
                static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
        } else {
            // Anything that is not a whole number is taken as a type's name and is not checked
            // here: resolve fails later if a declaration uses it and it leads to no type.
            out_.typeNames[parts[0]] = value;
        }
        return true;
    }

    // `NAME {`
    bool beginType(const std::string& rest) {
        const std::vector<std::string> parts = words(rest);
        if (parts.size() != 2 || parts[1] != "{" || out_.type(parts[0])) return false;
        // Entered before its members are read, so that a member can use the struct's own type, as
        // in `Logger* Get();`, and so that member() finds the open struct at the back of the list.
        out_.types.push_back({parts[0], {}});
        inType_ = true;
        return true;
    }

    // `[static] [readonly] attribute TYPE NAME;` or `[static] RESULT NAME(PARAMETERS);`
    bool member(std::string rest) {
        Member member;
        if (startsWith(rest, "static ")) {
            member.isStatic = true;
            rest = rest.substr(7);
        }
        TypeDeclaration& type = out_.types.back();
        if (startsWith(rest, "readonly ")) {
            member.readonly = true;
            rest = rest.substr(9);
        }
        if (startsWith(rest, "attribute ")) {
            member.isAttribute = true;
            std::vector<std::string> parts = words(rest.substr(10));
            // The semicolon must touch the name: "int Level;" gives the two words "int" and
            // "Level;", while "int Level ;" gives three and is refused.
            if (parts.size() != 2 || parts[1].empty() || parts[1].back() != ';') return false;
            member.declaration.name = parts[1].substr(0, parts[1].size() - 1);
            member.declaration.resultSpelling = parts[0];
            if (!resolve({parts[0]}, member.declaration.result)) return false;
        } else if (member.readonly || !import(rest, member.declaration)) {
            // Only an attribute may be readonly; a method so marked ends here without being
            // parsed.
            return false;
        }
        // A struct's member names are unique, across methods and attributes alike, so a lookup by
        // name has one answer.
        if (type.member(member.declaration.name)) return false;
        type.members.push_back(member);
        return true;
    }

    // `RESULT NAME(PARAMETERS);`
    bool import(const std::string& rest, Declaration& declaration) {
        // The first '(' and the last ')' enclose the parameters, and nothing but ";" may follow.
        // From "const string Get(int id);" the head is "const string Get": its last word is the
        // name, the words before it the result type.
        const auto open = rest.find('(');
        const auto close = rest.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) return false;
        if (trim(rest.substr(close + 1)) != ";") return false;
        std::vector<std::string> head = words(rest.substr(0, open));
        if (head.size() < 2) return false;
        declaration.name = head.back();
        head.pop_back();
        declaration.resultSpelling = join(head);
        if (!resolve(head, declaration.result)) return false;
        return parameters(rest.substr(open + 1, close - open - 1), declaration);
    }

    bool parameters(const std::string& list, Declaration& declaration) {
        // An empty list means no parameters; `(void)` is not read that way, as a void parameter is
        // refused below.
        if (trim(list).empty()) return true;
        std::istringstream in(list);
        for (std::string item; std::getline(in, item, ',');) {
            if (declaration.variadic) return false;  // `...` must come last
            std::string defaultValue;
            const auto equals = item.find('=');
            // The default is cut off before the words are counted: "int level = 3" leaves "int
            // level", with "3" kept as text.
            if (equals != std::string::npos) {
                defaultValue = trim(item.substr(equals + 1));
                item = item.substr(0, equals);
                if (defaultValue.empty()) return false;
            } else if (!declaration.parameters.empty() &&
                       !declaration.parameters.back().defaultValue.empty()) {
                return false;  // only the last parameters have defaults
            }
            std::vector<std::string> parts = words(item);
            if (parts.size() == 1 && parts[0] == "...") {
                declaration.variadic = true;
                continue;
            }
            // A type of one word after an optional `const`, then perhaps a parameter name.
            const std::size_t typeWords = (!parts.empty() && parts[0] == "const") ? 2 : 1;
            // "int", "int level", "const string" and "const string text" pass; "int a b" does not.
            // The resize then drops the parameter's name, so that the spelling is the type alone.
            if (parts.size() < typeWords || parts.size() > typeWords + 1) return false;
            parts.resize(typeWords);
            Parameter parameter{join(parts), ValueType::Void, defaultValue};
            // void is good as a result only, so it is refused here and not in resolve, which
            // serves both.
            if (!resolve(parts, parameter.type) || parameter.type == ValueType::Void) return false;
            declaration.parameters.push_back(parameter);
        }
        return true;
    }

    bool resolve(std::vector<std::string> type, ValueType& result) const {
        // `type` is a copy, so dropping `const` leaves the caller's words, and the spelling made
        // from them, as they were.
        if (!type.empty() && type[0] == "const") type.erase(type.begin());
        if (type.size() != 1) return false;
        std::string name = type[0];
        // A #define may name another type; follow a few steps, never a loop.
        for (int step = 0; step < 8 && out_.typeNames.count(name); ++step) {
            // With `#define Level int`, Level becomes int in one step. Two names defined as each
            // other stop after eight steps on a name that is no type, and the line is refused.
            name = out_.typeNames.at(name);
        }
        if (name == "int" || name == "short" || name == "char" || name == "long" ||
            name == "bool") {
            result = ValueType::Int;
        } else if (name == "string" || name == "String") {
            result = ValueType::Text;
        } else if (name == "float") {
            result = ValueType::Float;
        } else if (name == "void") {
            result = ValueType::Void;
        } else if (name.size() > 1 && name.back() == '*' &&
                   out_.type(name.substr(0, name.size() - 1))) {
            // The '*' must be attached to the type's name: "Logger* log" is found as the struct
            // Logger, while "Logger *log" leaves "Logger" alone, which is no type without its '*'.
            result = ValueType::Object;
        } else {
            return false;
        }
        return true;
    }

    static std::string join(const std::vector<std::string>& parts) {
        std::string result;
        // One space goes between words, whatever the header had there.
        for (const std::string& part : parts) result += (result.empty() ? "" : " ") + part;
        return result;
    }

    HeaderDeclarations& out_;
    // Set by beginType and cleared by "};"; it decides whether an import is a member or a
    // function.
    bool inType_ = false;
};

}  // namespace

// The first match wins, as the reader does not refuse a function declared twice. The pointer leads
// into the vector, so adding a function may invalidate it.
const Declaration* HeaderDeclarations::function(const std::string& name) const {
    for (const Declaration& declaration : functions) {
        if (declaration.name == name) return &declaration;
    }
    return nullptr;
}

// The reader calls this too while it is still reading, to refuse a second struct of the same name
// and to resolve `NAME*`.
const TypeDeclaration* HeaderDeclarations::type(const std::string& name) const {
    for (const TypeDeclaration& declaration : types) {
        if (declaration.name == name) return &declaration;
    }
    return nullptr;
}

const Member* TypeDeclaration::member(const std::string& memberName) const {
    for (const Member& candidate : members) {
        if (candidate.declaration.name == memberName) return &candidate;
    }
    return nullptr;
}

// `declarations` is added to, not cleared, so a caller that wants one header's contents passes an
// empty one. `error` is set only on failure.
bool parseHeader(const std::string& header, HeaderDeclarations& declarations, std::string& error) {
    HeaderReader reader(declarations);
    std::istringstream in(header);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!reader.line(line)) {
            // Lines count from 1, blank ones and comments included, so the number matches the
            // header as an editor shows it.
            error = "line " + std::to_string(number) + ": cannot read '" + trim(line) + "'";
            return false;
        }
    }
    // An open struct can only be noticed once the lines run out, so the number told is that of the
    // last line, not of the struct's first.
    if (!reader.finished()) {
        error = "line " + std::to_string(number) + ": the header ends inside a struct";
        return false;
    }
    return true;
}

}  // namespace quillet::run
