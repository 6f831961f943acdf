// Every example of the game maker's manual and of the README, run through quillet-run: each
// call answers what its comment says, each file the text shows holds exactly that, each
// transcript is what quillet-run prints. A new example is checked by being written in one of
// the forms of example_forms.h. The first tests show that the check sees each kind of untruth.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "example_check.h"
#include "example_forms.h"
#include "support/temp_dir.h"

namespace quillet::doc_examples {
namespace {

// Every fault of the text's forms and of its examples' runs, as "LINE: what".
std::vector<std::string> faultsOf(const std::string& text, bool markdown, const std::string& name,
                                  std::size_t* examples = nullptr) {
    // The work folder has to outlive the loop, since every example runs in a folder below it.
    const test_support::TempDir work;
    const Runner runner{QUILLET_RUN_PATH, QUILLET_SOURCE_DIR, work.root()};
    const Examples read = readExamples(text, markdown);
    // Faults of form, found by reading alone, come first and those of the runs follow, so the list
    // need not be in the order of the text's lines.
    std::vector<std::string> faults = read.faults;
    for (const Example& example : read.examples) {
        const std::string folder = name + "-" + std::to_string(example.line);
        for (const std::string& f : checkExample(example, runner, folder)) faults.push_back(f);
    }
    // This counts the examples read, whether they hold or not, so that a caller can tell a text
    // without faults from one in which nothing was found to check.
    if (examples) *examples = read.examples.size();
    return faults;
}

// Each expected fault, by its line and a word of it, is found once, and nothing else is.
void expectFaults(const std::vector<std::string>& faults,
                  const std::vector<std::pair<int, std::string>>& expected) {
    std::string all;
    for (const std::string& f : faults) all += "\n" + f;
    // The count catches a fault that nobody expected, which the search below would pass over.
    EXPECT_EQ(faults.size(), expected.size()) << all;
    for (const auto& [line, word] : expected) {
        // The number is compared at the very start and together with its colon, so that 4 matches
        // neither "14: " nor "40: ".
        const std::string start = std::to_string(line) + ": ";
        bool found = false;
        for (const std::string& f : faults) {
            found |= f.compare(0, start.size(), start) == 0 && f.find(word) != std::string::npos;
        }
        EXPECT_TRUE(found) << "line " << line << ", '" << word << "' in:" << all;
    }
}

TEST(DocExampleCheck, SeesEachUntruthOfAPlainText) {
    const std::string text =
        "Prose.\n"                                                       // 1
        "\n"                                                             // 2
        "  int id = createLogger(\"a.log\", LOG_OVERWRITE);  // -> 1\n"  // 3
        "  getActiveLoggerId();     // -> 2, wrongly\n"                  // 4
        "  getActiveLoggerName();   // -> \"b.log\"\n"                   // 5
        "  log(LOG_LEVEL_INFO, \"hi\");  // -> LOG_OK\n"                 // 6
        "  setLoggerBufferSize(0);  // -> -1\n"                          // 7
        "  setLoggerStatus(1);      // -> LOG_NOT_FOUND\n"               // 8
        "\n"                                                             // 9
        "a.log then reads:\n"                                            // 10
        "\n"                                                             // 11
        "  ---- Log Started ----\n"                                      // 12
        "  [ 09.04.59 ] hello\n"                                         // 13
        "  ---- Log Stopped ----\n"                                      // 14
        "\n"                                                             // 15
        "  and b.log reads:\n"                                           // 16
        "\n"                                                             // 17
        "  anything\n"                                                   // 18
        "\n"                                                             // 19
        "  A block of text, then a call that would go unchecked:\n"      // 20
        "  deleteLogger();\n"                                            // 21
        "\n"                                                             // 22
        "  deleteLogger(); deleteLoggerAll();\n";                        // 23
    expectFaults(faultsOf(text, false, "plain"), {
                                                     {4, "answers 1"},
                                                     {5, "answers \"a.log\""},
                                                     {8, "answers 0 LOG_OK"},
                                                     {10, "a.log holds"},
                                                     {16, "b.log was not made"},
                                                     {21, "unchecked"},
                                                     {23, "one statement a line"},
                                                 });
}

TEST(DocExampleCheck, SeesEachUntruthOfMarkdownTranscriptsAndScripts) {
    const std::string text =
        "Shown as printed:\n"                                                              // 1
        "\n"                                                                               // 2
        "```\n"                                                                            // 3
        "$ quillet-run --show-logs examples/demo.calls\n"                                  // 4
        "Logger* gameLog = Logger.Create(\"game.log\", LOG_OVERWRITE=0) -> Logger ID 1\n"  // 5
        "...\n"                                                                            // 6
        "deleteLoggerAll() -> 0 LOG_OK\n"                                                  // 7
        "...\n"                                                                            // 8
        "```\n"                                                                            // 9
        "\n"                                                                               // 10
        "```\n"                                                                            // 11
        "$ quillet-run examples/demo.calls\n"                                              // 12
        "createLogger(\"game.log\", LOG_OVERWRITE=0) -> 2\n"                               // 13
        "...\n"                                                                            // 14
        "```\n"                                                                            // 15
        "\n"                                                                               // 16
        "```\n"                                                                            // 17
        "$ quillet-run examples/demo.calls\n"                                              // 18
        "...\n"                                                                            // 19
        "deleteLoggerAll() -> 0 LOG_OK\n"                                                  // 20
        "```\n"                                                                            // 21
        "\n"                                                                               // 22
        "```\n"                                                                            // 23
        "$ quillet-run examples/demo.calls\n"                                              // 24
        "...\n"                                                                            // 25
        "getLoggerBaseLevel() -> 1\n"                                                      // 26
        "```\n"                                                                            // 27
        "\n"                                                                               // 28
        "```\n"                                                                            // 29
        "createLogger(\"x.log\", LOG_APPEND);\n"                                           // 30
        "\n"                                                                               // 31
        "getLoggerPrefix();   // -> \"\"\n"                                                // 32
        "```\n"                                                                            // 33
        "\n"                                                                               // 34
        "Then `x.log` reads:\n"                                                            // 35
        "\n"                                                                               // 36
        "```\n"                                                                            // 37
        "---- Log Started ----\n"                                                          // 38
        "---- Log Stopped ----\n"                                                          // 39
        "```\n";                                                                           // 40
    expectFaults(faultsOf(text, true, "markdown"), {
                                                       {13, "does not print"},
                                                       {24, "prints more"},
                                                   });
}

// Takes a path relative to the source root. A file that cannot be opened gives an empty text
// instead of an error, so the caller has to check for that.
std::string readDocument(const std::string& path) {
    std::ifstream in(std::string(QUILLET_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class Manual : public ::testing::TestWithParam<const char*> {};

TEST_P(Manual, EveryExampleIsWhatThePluginDoes) {
    const std::string path = GetParam();
    const std::string text = readDocument(path);
    ASSERT_FALSE(text.empty()) << path;
    // The length is tested first because size() - 3 is unsigned: for a shorter path it would wrap
    // round and compare would throw.
    const bool markdown = path.size() > 3 && path.compare(path.size() - 3, 3, ".md") == 0;
    std::size_t examples = 0;
    // The file name alone, because it becomes part of a folder name, where the slash of
    // "docs/readme.txt" would start another level.
    std::string name = std::filesystem::path(path).filename().string();
    for (const std::string& fault : faultsOf(text, markdown, name, &examples)) {
        ADD_FAILURE() << path << ":" << fault;
    }
    // Without this, a text whose examples are no longer recognised would pass with nothing
    // checked.
    EXPECT_GT(examples, 0u) << path << ": no example found in it";
}

INSTANTIATE_TEST_SUITE_P(Docs, Manual, ::testing::Values("docs/readme.txt", "README.md"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so the path, with its slash and dot, cannot serve
                             // as one.
                             return std::string(param.param).find(".md") != std::string::npos
                                        ? "Readme"
                                        : "GameMakersManual";
                         });

}  // namespace
}  // namespace quillet::doc_examples
