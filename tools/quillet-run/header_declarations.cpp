/*
 * Turns the text of a script header into constants, type names and function signatures, one line
 * at a time. parseHeader feeds each line to a HeaderReader, which writes straight into the
 * caller's HeaderDeclarations. A type is resolved through the #defines read so far, so a define
 * has to stand above the import that uses it. The first line that cannot be read ends the parse,
 * and what was gathered before it stays in the output.
 */
#include "header_declarations.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace quillet::run {

namespace {

// The set includes '\r' because getline leaves it at the end of a CR LF line. Text of nothing but
// blanks gives "".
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

// Takes digits with an optional minus sign; "" and "-" both fail because no digit is left to test.
// Other spellings, such as 0x10 or +5, are no integers here.
bool isInteger(const std::string& text) {
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        // isdigit is undefined for negative values, which a plain char may hold, hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

class HeaderReader {
  public:
    explicit HeaderReader(HeaderDeclarations& out) : out_(out) {}

    // Returns false for a line it cannot read; blank lines and // comments count as read.
    bool line(const std::string& raw) {
        const std::string text = trim(raw);
        if (text.empty() || startsWith(text, "//")) return true;
        if (startsWith(text, "#define ")) return define(text.substr(8));
        if (startsWith(text, "import ")) return import(text.substr(7));
        return false;
    }

  private:
    // The value is all that follows the name, spaces included: "LOG_OK 0" becomes a constant,
    // "Name string" a type name. A later define of the same name in the same map replaces the
    // earlier one.
    bool define(const std::string& rest) {
        const std::vector<std::string> parts = words(rest);
        if (parts.size() < 2) return false;
        const std::string value = trim(rest.substr(rest.find(parts[0]) + parts[0].size()));
        if (isInteger(value)) {
            out_.constants[parts[0]] =
                static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
        } else {
            out_.typeNames[parts[0]] = value;
        }
        return true;
    }

    // `RESULT NAME(PARAMETERS);`
    bool import(const std::string& rest) {
        const auto open = rest.find('(');
        const auto close = rest.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) return false;
        if (trim(rest.substr(close + 1)) != ";") return false;
        // For "const string getName(" the words are const, string, getName: the last is the name
        // and those before it spell the result type.
        std::vector<std::string> head = words(rest.substr(0, open));
        if (head.size() < 2) return false;
        Declaration declaration;
        declaration.name = head.back();
        head.pop_back();
        declaration.resultSpelling = join(head);
        if (!resolve(head, declaration.result)) return false;
        if (!parameters(rest.substr(open + 1, close - open - 1), declaration)) return false;
        // Added only once the whole line has been read, so a refused import leaves no partial
        // declaration.
        out_.functions.push_back(declaration);
        return true;
    }

    // An empty list means no parameters. `...` only sets the variadic flag and adds no entry, so
    // declaration.parameters holds the fixed ones alone.
    bool parameters(const std::string& list, Declaration& declaration) {
        if (trim(list).empty()) return true;
        std::istringstream in(list);
        for (std::string item; std::getline(in, item, ',');) {
            if (declaration.variadic) return false;  // `...` must come last
            std::vector<std::string> parts = words(item);
            if (parts.size() == 1 && parts[0] == "...") {
                declaration.variadic = true;
                continue;
            }
            // A type of one word after an optional `const`, then perhaps a parameter name.
            const std::size_t typeWords = (!parts.empty() && parts[0] == "const") ? 2 : 1;
            if (parts.size() < typeWords || parts.size() > typeWords + 1) return false;
            // Drops the parameter's name: "const string text" has typeWords 2, so "const string"
            // is kept as the spelling for error messages.
            parts.resize(typeWords);
            Parameter parameter{join(parts), ValueType::Void};
            if (!resolve(parts, parameter.type) || parameter.type == ValueType::Void) return false;
            declaration.parameters.push_back(parameter);
        }
        return true;
    }

    // Takes the type by value because it strips a leading const before looking the name up. Void
    // is a valid answer here, so parameters() refuses it itself.
    bool resolve(std::vector<std::string> type, ValueType& result) const {
        if (!type.empty() && type[0] == "const") type.erase(type.begin());
        if (type.size() != 1) return false;
        std::string name = type[0];
        // A #define may name another type; follow a few steps, never a loop.
        for (int step = 0; step < 8 && out_.typeNames.count(name); ++step) {
            // Two defines that name each other use up the 8 steps, and the name left over matches
            // no built-in type, so the line is refused.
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
        } else {
            return false;
        }
        return true;
    }

    static std::string join(const std::vector<std::string>& parts) {
        std::string result;
        for (const std::string& part : parts) result += (result.empty() ? "" : " ") + part;
        return result;
    }

    HeaderDeclarations& out_;
};

}  // namespace

// The pointer leads into the functions vector and holds only until that vector changes. Of several
// declarations with one name, the first is found.
const Declaration* HeaderDeclarations::function(const std::string& name) const {
    for (const Declaration& declaration : functions) {
        if (declaration.name == name) return &declaration;
    }
    return nullptr;
}

// The output is added to, not cleared first. Line numbers in the error count from 1 and include
// blank and comment lines.
bool parseHeader(const std::string& header, HeaderDeclarations& declarations, std::string& error) {
    HeaderReader reader(declarations);
    std::istringstream in(header);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!reader.line(line)) {
            error = "line " + std::to_string(number) + ": cannot read '" + trim(line) + "'";
            return false;
        }
    }
    return true;
}

}  // namespace quillet::run
