// The script header as composed from a table of script functions: tooltip lines, and a header
// cut short by its buffer. The module's own header, byte for byte, is the host tests' matter.
#include "host/script_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "host/script_functions.h"

namespace quillet::host {
namespace {

void* noFunction() {
    return nullptr;
}

// The middle row alone has a tooltip, so a tooltip line put above a neighbour's import would show.
// The empty parameter text of the last row has to come out as "third()".
constexpr ScriptFunction kRows[] = {
    {"int", "first", "int", nullptr, "first", &noFunction, nullptr, Form::Active},
    {"const string", "second", "const string, int", "Says what second does.", "second", &noFunction,
     nullptr, Form::Active},
    {"int", "third", "", nullptr, "third", &noFunction, nullptr, Form::Active},
};
constexpr ScriptFunctionTable kFixture{kRows, std::size(kRows)};

// The buffer starts full of 'x', so a terminator found at a length below the capacity was written
// by composeScriptHeader. The length check matters by itself: at length == capacity, out[length]
// is the std::string's own terminator and the second expectation would pass. The capacity has to
// exceed the whole header, or the caller gets a shortened one.
std::string compose(const ScriptFunctionTable& table, std::size_t capacity = 8192,
                    const ScriptMemberTable& members = {nullptr, 0}) {
    std::string out(capacity, 'x');
    const std::size_t length = composeScriptHeader(table, out.data(), capacity, members);
    EXPECT_LT(length, capacity);
    EXPECT_EQ(out[length], '\0');
    return out.substr(0, length);
}

// What follows the constants.
std::string importSection(const std::string& header) {
    // Takes whichever comes first, an import or a tooltip line; a search that finds nothing gives
    // npos, the largest value, and loses the min. At least one of them must be present. Adding 2
    // steps over the "\r\n" that ended the constants.
    const std::size_t at = header.find("\r\nimport ");
    const std::size_t tooltip = header.find("\r\n///");
    return header.substr(std::min(at, tooltip) + 2);
}

TEST(ScriptHeader, ATooltipLineStandsAboveItsImportOnly) {
    EXPECT_EQ(importSection(compose(kFixture)),
              "import int first(int);\r\n"
              "/// Says what second does.\r\n"
              "import const string second(const string, int);\r\n"
              "import int third();\r\n");
}

// The functions' lines, each with its tooltip where its row has one, then the type's block.
TEST(ScriptHeader, TheModulesHeaderIsItsTableWithATooltipLineForEachRowThatHasOne) {
    const std::string header = compose(kScriptFunctions);
    std::size_t tooltips = 0;
    for (const ScriptFunction& function : kScriptFunctions) {
        if (!function.tooltip) continue;
        ++tooltips;
        const std::string line = std::string("/// ") + function.tooltip + "\r\nimport ";
        EXPECT_NE(header.find(line), std::string::npos) << function.name;
    }
    // Counting the tooltip marks catches what the loop above cannot: a tooltip line for a row that
    // has none.
    std::size_t lines = 0;
    for (std::size_t at = header.find("///"); at != std::string::npos;
         at = header.find("///", at + 3)) {
        ++lines;
    }
    EXPECT_EQ(lines, tooltips);
}

TEST(ScriptHeader, TheTypesBlockFollowsTheFunctions) {
    const std::string header = scriptHeader();
    EXPECT_EQ(header, compose(kScriptFunctions, 16384, kLoggerMembers));
    const std::string functions = compose(kScriptFunctions);
    // Checked first because substr throws when the header is shorter than the functions' part. The
    // 33 below is the length of the block's opening line, 31 characters and "\r\n".
    ASSERT_EQ(header.compare(0, functions.size(), functions), 0);
    EXPECT_EQ(header.substr(functions.size(), 33), "builtin managed struct Logger {\r\n");
}

void* noMember() {
    return nullptr;
}

constexpr ScriptMember kMemberRows[] = {
    {"static Thing* Make(int v)", "Makes one.", "Logger::Make", &noMember, nullptr, nullptr},
    {"attribute int Size", "Its size.", "Logger::get_Size", &noMember, "Logger::set_Size",
     &noMember},
};

TEST(ScriptHeader, EachMemberIsOneLineOfTheBlockUnderItsTooltip) {
    const std::string header =
        compose(kFixture, 8192, ScriptMemberTable{kMemberRows, std::size(kMemberRows)});
    const std::size_t block = header.find("builtin");
    ASSERT_NE(block, std::string::npos);
    EXPECT_EQ(header.substr(block),
              "builtin managed struct Logger {\r\n"
              "  /// Makes one.\r\n"
              "  import static Thing* Make(int v);\r\n"
              "  /// Its size.\r\n"
              "  import attribute int Size;\r\n"
              "};\r\n");
    // Members add text at the end and leave the functions' part as it is.
    EXPECT_EQ(header.substr(0, block), compose(kFixture));
}

TEST(ScriptHeader, ABufferTooSmallEndsTheHeaderAtALineEndWithinIt) {
    const std::string whole = compose(kFixture);
    const std::size_t lastLine = whole.rfind("import int third");
    // Sizes at the edges, with the terminator counted: 1 holds the terminator alone; lastLine is
    // one byte short of the lines before the last, which lastLine + 1 holds exactly; whole.size()
    // is one byte short of the full text, which fits at whole.size() + 1 below.
    const std::size_t capacities[] = {1, 2, 40, lastLine, lastLine + 1, whole.size()};
    for (std::size_t capacity : capacities) {
        SCOPED_TRACE(capacity);
        // The bytes past the buffer must stay as they are.
        std::string out(capacity + 16, 'x');
        const std::size_t length = composeScriptHeader(kFixture, out.data(), capacity);
        ASSERT_LT(length, capacity);
        EXPECT_EQ(out[length], '\0');
        EXPECT_EQ(out.substr(capacity), std::string(16, 'x'));
        const std::string written = out.substr(0, length);
        EXPECT_EQ(whole.compare(0, length, written), 0) << "not a start of the whole header";
        if (length > 0) {
            EXPECT_EQ(written.substr(length - 2), "\r\n");
        }
    }
    EXPECT_EQ(compose(kFixture, whole.size() + 1), whole);
}

}  // namespace
}  // namespace quillet::host
