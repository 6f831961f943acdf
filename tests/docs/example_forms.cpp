/*
 * Turns a manual's text into runnable examples and a list of faults. The text is split into lines,
 * the lines are gathered into dedented blocks, and each block is tried as a transcript, then as a
 * script, and last as prose. Prose may end by naming a file, and the block after it then becomes
 * that file's content, attached to the latest script example above, so the order of blocks carries
 * meaning. Line numbers count from one in the whole text and travel with the blocks into examples,
 * claims and faults.
 */
#include "example_forms.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace quillet::doc_examples {

namespace {

// Blocks come out of blocksOf with at least one line, which is why later code takes lines[0] and
// lines.back() without asking.
struct Block {
    int line = 0;  // of its first line
    std::vector<std::string> lines;
};

bool isBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Strips spaces and tabs only; a text of nothing else becomes empty.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A final newline adds no empty last line, and a '\r' before the newline is dropped, so texts with
// either line ending give the same blocks.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The block's lines without the indentation they all share.
void dedent(Block& block) {
    // npos is the largest value, so the first line with text always lowers it. It stays npos only
    // when all lines are blank, and then no substr uses it. Indents of 4 and 6 become 0 and 2; a
    // tab counts as one character.
    std::size_t common = std::string::npos;
    for (const std::string& line : block.lines) {
        if (!isBlank(line)) common = std::min(common, line.find_first_not_of(" \t"));
    }
    for (std::string& line : block.lines) line = isBlank(line) ? "" : line.substr(common);
}

// Paragraphs; in Markdown, the fenced blocks too, blank lines and all.
std::vector<Block> blocksOf(const std::vector<std::string>& lines, bool markdown) {
    std::vector<Block> blocks;
    Block current;
    // Harmless when nothing has been gathered, so it can run at each blank line, at each fence and
    // once more at the end.
    auto close = [&] {
        if (!current.lines.empty()) {
            dedent(current);
            blocks.push_back(current);
        }
        current = Block{};
    };
    bool fenced = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        // A fence line ends whatever was open and belongs to no block itself. Opening and closing
        // fences look alike here, so each one just flips the state, and a language name after the
        // backticks is ignored.
        if (markdown && startsWith(trimmed(line), "```")) {
            close();
            fenced = !fenced;
            current.line = number + 1;
            continue;
        }
        // Inside a fence blank lines fall through and are kept, since they may be part of a file's
        // content.
        if (!fenced && isBlank(line)) {
            close();
            continue;
        }
        if (current.lines.empty()) current.line = number;
        current.lines.push_back(line);
    }
    close();
    return blocks;
}

// A call (`f(...)`, `log.Warn(...)`), perhaps kept (`int n = `, `Logger* log = `); an attribute
// read or set (`int n = log.BufferLinesUsed;`, `log.Options = LOG_OPT_TIME;`); a handle given
// another value or compared (`log = null;`, `a == Logger.Find("a.log");`).
const std::regex kStatement(R"(^((((int|String|[A-Za-z_]\w*\*)\s+[A-Za-z_]\w*\s*=\s*)?[A-Za-z_]\w*)"
                            R"(((\.[A-Za-z_]\w*)?\(.*\)|\.[A-Za-z_]\w*))|)"
                            R"([A-Za-z_]\w*(\.[A-Za-z_]\w*)?\s*(=|==|!=)\s*\S.*)\s*;\s*(//.*)?$)");
// A file's name has a dot or a slash in it: "game.log then reads:", not "the line reads:".
const std::regex kFileClaim(R"((\S*[./]\S*)\s+(then\s+)?reads:\s*$)");

// The whole line has to match, so a call spread over two lines is no statement. Indentation
// doesn't matter.
bool isStatement(const std::string& line) {
    return std::regex_match(trimmed(line), kStatement);
}
bool isComment(const std::string& line) {
    return startsWith(trimmed(line), "//");
}

// A single line that is neither statement, comment nor blank makes the block prose. Comments alone
// are no script either, as there would be nothing to run.
bool isScript(const Block& block) {
    bool anyStatement = false;
    for (const std::string& line : block.lines) {
        if (isStatement(line)) {
            anyStatement = true;
        } else if (!isBlank(line) && !isComment(line)) {
            return false;
        }
    }
    return anyStatement;
}

// Where each statement of the line ends: its ';' outside string literals.
std::vector<std::size_t> statementEnds(const std::string& line) {
    std::vector<std::size_t> ends;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Skips the escaped character, so the quote in "a\";b" doesn't end the literal and its ';'
        // isn't counted.
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[i] == ';') {
            ends.push_back(i);
        } else if (!quoted && line.compare(i, 2, "//") == 0) {
            // A ';' in the trailing comment ends no statement; a "//" inside a literal doesn't get
            // here.
            break;
        }
    }
    return ends;
}

// What a trailing "// -> VALUE ..." claims: a quoted text, or a word up to a space or a
// punctuation mark. Empty when the comment claims nothing.
std::string claimOf(const std::string& comment) {
    std::string rest = trimmed(comment);
    if (!startsWith(rest, "//")) return "";
    rest = trimmed(rest.substr(2));
    if (!startsWith(rest, "->")) return "";
    rest = trimmed(rest.substr(2));
    // A quoted claim keeps its quotes and escapes as written, which tells the text "1" from the
    // number 1. If the closing quote is missing, the rest of the comment is the claim.
    if (startsWith(rest, "\"")) {
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] == '\\') {
                ++i;
            } else if (rest[i] == '"') {
                return rest.substr(0, i + 1);
            }
        }
        return rest;
    }
    // "// -> 1, the first id" gives "1", and "// -> LOG_OK" gives "LOG_OK".
    return rest.substr(0, rest.find_first_of(" ,;:)"));
}

std::string fault(int line, const std::string& what) {
    return std::to_string(line) + ": " + what;
}

// The script keeps all its lines, comments included, while calls gets entries for statements only,
// in order.
Example scriptExample(const Block& block, std::vector<std::string>& faults) {
    Example example;
    example.kind = Example::Kind::Script;
    example.line = block.line;
    example.script = block.lines;
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        const std::string& line = block.lines[i];
        const int number = block.line + static_cast<int>(i);
        if (!isStatement(line)) continue;
        const std::vector<std::size_t> ends = statementEnds(line);
        // The pattern lets `f(); g();` through, because its parentheses may reach from the first
        // call to the last, so the ends are counted here. Such a line gives one fault and two
        // empty claims, which keeps calls at one entry per statement.
        if (ends.size() != 1) {
            faults.push_back(fault(number, "one statement a line, so that its claim is its own"));
            example.calls.insert(example.calls.end(), ends.size(), Claim{number, ""});
            continue;
        }
        example.calls.push_back({number, claimOf(line.substr(ends[0] + 1))});
    }
    return example;
}

Example transcript(const Block& block) {
    Example example;
    example.kind = Example::Kind::Transcript;
    example.line = block.line;
    // The caller has checked that the trimmed line starts with this prefix, so the offset is in
    // range. Arguments are split at white space alone; quotes don't hold words together.
    std::istringstream words(trimmed(block.lines[0]).substr(std::string("$ quillet-run").size()));
    for (std::string word; words >> word;) example.arguments.push_back(word);
    example.output.assign(block.lines.begin() + 1, block.lines.end());
    return example;
}

}  // namespace

Examples readExamples(const std::string& text, bool markdown) {
    Examples result;
    const std::vector<Block> blocks = blocksOf(splitLines(text), markdown);
    std::size_t lastScript = 0;  // one past the index of the last script example, 0: none
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        // A transcript leaves lastScript as it was, so a file named after it still belongs to the
        // script before it.
        if (startsWith(trimmed(block.lines[0]), "$ quillet-run")) {
            result.examples.push_back(transcript(block));
            continue;
        }
        if (isScript(block)) {
            result.examples.push_back(scriptExample(block, result.faults));
            lastScript = result.examples.size();
            continue;
        }
        // Prose with a statement in it is reported line by line, and may still name a file in its
        // last line.
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            if (isStatement(block.lines[i])) {
                result.faults.push_back(fault(block.line + static_cast<int>(i),
                                              "a script line among other text goes unchecked: "
                                              "give the example a block of its own"));
            }
        }
        std::smatch claim;
        const std::string& last = block.lines.back();
        if (!std::regex_search(last, claim, kFileClaim)) continue;
        const int claimLine = block.line + static_cast<int>(block.lines.size()) - 1;
        if (lastScript == 0) {
            result.faults.push_back(fault(claimLine, "a file's content with no example above"));
        } else if (b + 1 == blocks.size()) {
            result.faults.push_back(fault(claimLine, "the file's content is missing"));
        } else {
            std::string name = claim[1].str();
            // Backticks go first, then double quotes, so a name wrapped in quotes within backticks
            // loses both. The size check leaves at least one character.
            for (char quote : {'`', '"'}) {
                if (name.size() > 2 && name.front() == quote && name.back() == quote) {
                    name = name.substr(1, name.size() - 2);
                }
            }
            // An index is kept, not a pointer, because result.examples may move its elements as it
            // grows.
            result.examples[lastScript - 1].files.push_back({claimLine, name, blocks[b + 1].lines});
        }
        // Skipped after a fault as well, so that a file's content is never taken for a script or
        // reported as stray script lines. After the last block this merely ends the loop.
        ++b;  // the content is no block of its own
    }
    return result;
}

}  // namespace quillet::doc_examples
