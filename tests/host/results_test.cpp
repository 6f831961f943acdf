// Every script function's result read the way the engine reads it: ints zero-extended, texts
// at addresses a 64-bit engine takes for texts, or, on a 64-bit engine before AGS 3.6.2.7,
// which keeps 32 bits of a result, below 2 GiB. On a stand-in of each rule. Built into the
// ordinary host test and into the non-PIE one, whose own heap lies below 4 GiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "plugin_fixture.h"

namespace quillet::host_test {
namespace {

// Calls the plugin's script functions by name with raw argument slots and checks what comes back:
// whole numbers through expectInt, texts through expectTextAsRead, which is given the engine so
// that the reading follows its version. The first test runs a table of refusals with no logger and
// also compares the tested names with the engine's registrations. The later tests create loggers
// and walk them through changes, so their calls depend on order: each call reads the state the
// earlier ones left. The whole suite is repeated for the versions that releasesOfEachRule gives.
constexpr int32_t kOk = 0;
// Given for an empty name, for a value out of range and, while loggers exist, for an id of 0 or
// one not handed out yet.
constexpr int32_t kParamError = -1;
constexpr int32_t kSysError = -2;
// Given when there is no logger, when the name is unknown, or when the id was handed out and its
// logger has since been deleted.
constexpr int32_t kNotFound = -4;
// Given when a message is sent to a logger whose status is 0.
constexpr int32_t kNotEnabled = -5;
// Given when the prefix option is on but the logger has no prefix.
constexpr int32_t kPrefixNotFound = -6;
// Given when the message's level is below the logger's base level.
constexpr int32_t kLevelIgnored = -7;

// These functions have no row in the refusal table, since they return a text. The names seed the
// covered set there, so a text function must be added here as well as to the tests that read it,
// or the comparison with the registrations fails.
const std::set<std::string> kTextFunctions = {
    "getActiveLoggerName",   "getLoggerNameById",         "getLoggerPrefix",
    "getLoggerPrefixById",   "getLoggerPrefixByName",     "getLastLoggerError",
    "getLoggerPreviousFile", "getLoggerPreviousFileById", "getLoggerPreviousFileByName",
    "getLoggerPath",         "getLoggerPathById",         "getLoggerPathByName",
    "getLoggerPreviousPath", "getLoggerPreviousPathById", "getLoggerPreviousPathByName"};

// One call and its expected answer. The answer is written as a signed number, but a zero-extended
// -4 arrives in a 64-bit slot as 0x00000000FFFFFFFC, not as a slot full of sign bits.
struct IntCall {
    const char* name;
    std::vector<intptr_t> args;
    int32_t expected;
};

// The test parameter is the engine version, handed to PluginTest on construction, so each test
// body runs against an engine of that version.
class Results : public PluginTest,
                public ::testing::WithParamInterface<plugin_host::EngineVersion> {
  protected:
    Results() : PluginTest(GetParam()) {}

    // Makes the calls strictly in row order on the same plugin, so a row may rely on what the rows
    // above it changed. The function's name goes along as the label of a failed check.
    void expectAll(const std::vector<IntCall>& calls) const {
        for (const IntCall& c : calls) expectInt(call(c.name, c.args), c.expected, c.name);
    }
    void expectTextResult(const std::string& name, const std::vector<intptr_t>& args,
                          const std::string& expected) const {
        expectTextAsRead(host.engine, call(name, args), expected, name);
    }
    // The text as the engine reads it, or "(unreadable)" where it would read another address.
    std::string textOf(const char* name, const std::vector<intptr_t>& args = {}) const {
        // The call is made once and its result kept, so the null check, the address check and the
        // returned text are all about the same result.
        const EngineResult result = call(name, args);
        // This has to come first, as building a std::string from a null pointer is undefined.
        if (!result.asText()) return "(null)";
        // A text is out of the engine's reach only when three things hold together: this engine
        // has its own way of reading results, the address lost bits on the way, and it is not one
        // of the engine's own script strings.
        if (host.engine.readsResultsItsOwnWay() && !result.keptWhole() &&
            !host.engine.objects.isScriptString(result.asText())) {
            return "(unreadable)";
        }
        return result.asText();
    }
};

TEST_P(Results, EveryIntFunctionRefusingWithNoLoggerIsZeroExtended) {
    const intptr_t n = slot("a.log");
    const intptr_t p = slot("p");
    const intptr_t m = slot("m");
    const intptr_t to = slot("b.log");
    // No row may leave a logger behind, or the rows after it would no longer meet an empty plugin.
    // That is why createLogger is called with an empty name, which it refuses.
    const std::vector<IntCall> calls = {
        {"createLogger", {slot(""), 0}, kParamError},
        {"setActiveLoggerById", {1}, kNotFound},
        {"setActiveLoggerByName", {n}, kNotFound},
        {"getActiveLoggerId", {}, kNotFound},
        {"getLoggerIdByName", {n}, kNotFound},
        {"setLoggerStatus", {1}, kNotFound},
        {"setLoggerStatusById", {1, 1}, kNotFound},
        {"setLoggerStatusByName", {n, 1}, kNotFound},
        {"setLoggerStatusAll", {1}, kNotFound},
        {"getLoggerStatus", {}, kNotFound},
        {"getLoggerStatusById", {1}, kNotFound},
        {"getLoggerStatusByName", {n}, kNotFound},
        {"setLoggerBufferSize", {4}, kNotFound},
        {"setLoggerBufferSizeById", {1, 4}, kNotFound},
        {"setLoggerBufferSizeByName", {n, 4}, kNotFound},
        {"setLoggerBufferSizeAll", {4}, kNotFound},
        {"getLoggerBufferLinesUsed", {}, kNotFound},
        {"getLoggerBufferLinesUsedById", {1}, kNotFound},
        {"getLoggerBufferLinesUsedByName", {n}, kNotFound},
        {"forceLoggerBufferWriteToDisk", {}, kNotFound},
        {"forceLoggerBufferWriteToDiskById", {1}, kNotFound},
        {"forceLoggerBufferWriteToDiskByName", {n}, kNotFound},
        {"forceLoggerBufferWriteToDiskAll", {}, kNotFound},
        {"clearLoggerBuffer", {}, kNotFound},
        {"clearLoggerBufferById", {1}, kNotFound},
        {"clearLoggerBufferByName", {n}, kNotFound},
        {"clearLoggerBufferAll", {}, kNotFound},
        {"getLoggerBufferSize", {}, kNotFound},
        {"getLoggerBufferSizeById", {1}, kNotFound},
        {"getLoggerBufferSizeByName", {n}, kNotFound},
        {"changeLoggerLogFile", {to, 0}, kNotFound},
        {"changeLoggerLogFileById", {1, to, 0}, kNotFound},
        {"changeLoggerLogFileByName", {n, to, 0}, kNotFound},
        {"log", {1, m}, kNotFound},
        {"logById", {1, 1, m}, kNotFound},
        {"logByName", {n, 1, m}, kNotFound},
        {"logAll", {1, m}, kNotFound},
        {"deleteLogger", {}, kNotFound},
        {"deleteLoggerById", {1}, kNotFound},
        {"deleteLoggerByName", {n}, kNotFound},
        {"deleteLoggerAll", {}, kNotFound},
        {"setLoggerOptions", {0}, kNotFound},
        {"setLoggerOptionsById", {1, 0}, kNotFound},
        {"setLoggerOptionsByName", {n, 0}, kNotFound},
        {"setLoggerOptionsAll", {0}, kNotFound},
        {"setLoggerPrefix", {p}, kNotFound},
        {"setLoggerPrefixById", {1, p}, kNotFound},
        {"setLoggerPrefixByName", {n, p}, kNotFound},
        {"setLoggerPrefixAll", {p}, kNotFound},
        {"setLoggerBaseLevel", {1}, kNotFound},
        {"setLoggerBaseLevelById", {1, 1}, kNotFound},
        {"setLoggerBaseLevelByName", {n, 1}, kNotFound},
        {"setLoggerBaseLevelAll", {1}, kNotFound},
        {"getLoggerBaseLevel", {}, kNotFound},
        {"getLoggerBaseLevelById", {1}, kNotFound},
        {"getLoggerBaseLevelByName", {n}, kNotFound},
        {"setLoggerFileLimit", {4, 2}, kNotFound},
        {"setLoggerFileLimitById", {1, 4, 2}, kNotFound},
        {"setLoggerFileLimitByName", {n, 4, 2}, kNotFound},
        {"setLoggerFileLimitAll", {4, 2}, kNotFound},
        {"getLoggerFileLimit", {}, kNotFound},
        {"getLoggerFileLimitById", {1}, kNotFound},
        {"getLoggerFileLimitByName", {n}, kNotFound},
        {"getLoggerPreviousRun", {}, kNotFound},
        {"getLoggerPreviousRunById", {1}, kNotFound},
        {"getLoggerPreviousRunByName", {n}, kNotFound},
    };
    expectAll(calls);

    // Every registered function is either in the table or returns a text; the Logger type's
    // members (Logger::...) have their own tests.
    std::set<std::string> covered = kTextFunctions;
    for (const IntCall& c : calls) covered.insert(c.name);
    std::set<std::string> registered;
    for (const auto& registration : host.engine.registrations) {
        // find gives npos when the name has no "::", so only the plain functions are collected and
        // a name such as "Logger::..." is passed over.
        if (registration.first.find("::") == std::string::npos) {
            registered.insert(registration.first);
        }
    }
    // Equality of the two sets works both ways: a registered function without a row fails here,
    // and so does a row whose function is no longer registered.
    EXPECT_EQ(covered, registered);
}

TEST_P(Results, RefusalsAndValuesWithLiveLoggersAreZeroExtended) {
    const int32_t id = create("a.log");
    const intptr_t n = slot("a.log");
    const intptr_t m = slot("m");
    // The rows read as a script. Option 4 asks for a prefix the logger lacks, so log gives -6
    // while logAll still gives 0. Base level 3 then turns away levels 1 and 2 with -7. After the
    // status is set to 0, the messages use level 4, which passes base level 3, so their -5 can
    // only come from the status.
    expectAll({
        {"createLogger", {slot("no/such/folder.log"), 0}, kSysError},
        {"getLoggerStatusById", {0}, kParamError},
        {"getLoggerBufferSizeById", {id + 1}, kParamError},
        {"setLoggerBufferSize", {0}, kParamError},
        {"setLoggerBaseLevelAll", {6}, kParamError},
        {"getLoggerIdByName", {slot("zz")}, kNotFound},
        {"getLoggerIdByName", {n}, id},
        {"getLoggerBufferSize", {}, 4},
        {"getLoggerStatus", {}, 1},
        {"setLoggerOptions", {4}, kOk},
        {"log", {1, m}, kPrefixNotFound},
        {"logAll", {1, m}, kOk},
        {"setLoggerOptions", {0}, kOk},
        {"setLoggerBaseLevel", {3}, kOk},
        {"log", {1, m}, kLevelIgnored},
        {"logById", {id, 2, m}, kLevelIgnored},
        {"getLoggerBaseLevel", {}, 3},
        {"setLoggerStatus", {0}, kOk},
        {"log", {4, m}, kNotEnabled},
        {"logById", {id, 4, m}, kNotEnabled},
        {"logByName", {n, 4, m}, kNotEnabled},
        {"getLoggerStatusByName", {n}, 0},
        {"deleteLogger", {}, kOk},
        {"getActiveLoggerId", {}, kNotFound},
    });
}

TEST_P(Results, TextsAndTheirRefusalsComeBackAsTexts) {
    const intptr_t a = slot("a.log");
    expectTextResult("getActiveLoggerName", {}, "LOG_NOT_FOUND");
    expectTextResult("getLoggerNameById", {1}, "LOG_NOT_FOUND");
    expectTextResult("getLoggerPrefix", {}, "LOG_NOT_FOUND");
    expectTextResult("getLoggerPrefixById", {1}, "LOG_NOT_FOUND");
    expectTextResult("getLoggerPrefixByName", {a}, "LOG_NOT_FOUND");
    expectTextResult("getLastLoggerError", {}, "");

    const int32_t first = create("a.log");
    const int32_t second = create("b.log");
    ASSERT_EQ(call("setLoggerPrefixById", {second, slot("P")}).asInt(), kOk);
    // The first logger created stays the active one, although b.log was created after it.
    expectTextResult("getActiveLoggerName", {}, "a.log");
    expectTextResult("getLoggerNameById", {second}, "b.log");
    expectTextResult("getLoggerNameById", {0}, "LOG_PARAM_ERROR");
    expectTextResult("getLoggerNameById", {second + 1}, "LOG_PARAM_ERROR");
    expectTextResult("getLoggerPrefix", {}, "");
    expectTextResult("getLoggerPrefixById", {first}, "");
    expectTextResult("getLoggerPrefixById", {second}, "P");
    expectTextResult("getLoggerPrefixById", {-3}, "LOG_PARAM_ERROR");
    expectTextResult("getLoggerPrefixByName", {slot("b.log")}, "P");
    expectTextResult("getLoggerPrefixByName", {slot("")}, "LOG_PARAM_ERROR");
    expectTextResult("getLoggerPrefixByName", {slot("c.log")}, "LOG_NOT_FOUND");
    // What the openings found: no earlier run, and each file's path.
    for (const char* name : {"getLoggerPreviousFile", "getLoggerPreviousPath"}) {
        expectTextResult(name, {}, "");
        // The names are put together from the loop's stem, so "getLoggerPreviousFile" also covers
        // "getLoggerPreviousFileById" and "getLoggerPreviousFileByName".
        expectTextResult(std::string(name) + "ById", {second}, "");
        expectTextResult(std::string(name) + "ById", {0}, "LOG_PARAM_ERROR");
        expectTextResult(std::string(name) + "ByName", {slot("c.log")}, "LOG_NOT_FOUND");
    }
    // The folder in front differs from run to run, so only the last six characters are compared.
    // They include the separator, so a file called "xb.log" would not pass. The whole path then
    // serves as the expected answer of the lookup by name.
    const std::string path = textOf("getLoggerPathById", {second});
#ifdef _WIN32
    EXPECT_EQ(path.substr(path.size() - 6), "\\b.log") << path;
#else
    EXPECT_EQ(path.substr(path.size() - 6), "/b.log") << path;
#endif
    expectTextResult("getLoggerPathByName", {slot("b.log")}, path);
    expectTextResult("getLoggerPathById", {second + 1}, "LOG_PARAM_ERROR");

    // Texts set again are stored again.
    ASSERT_EQ(call("changeLoggerLogFile", {slot("c.log"), 0}).asInt(), kOk);
    ASSERT_EQ(call("setLoggerPrefixAll", {slot("Qq")}).asInt(), kOk);
    expectTextResult("getActiveLoggerName", {}, "c.log");
    // The logger keeps its id when its file changes, so the same id now answers with the new name.
    expectTextResult("getLoggerNameById", {first}, "c.log");
    expectTextResult("getLoggerPrefix", {}, "Qq");
    expectTextResult("getLoggerPrefixByName", {slot("b.log")}, "Qq");

    ASSERT_EQ(call("deleteLogger").asInt(), kOk);
    // Deleting the active logger makes no other one active, although b.log still exists.
    expectTextResult("getActiveLoggerName", {}, "LOG_NOT_FOUND");
    expectTextResult("getLoggerPrefix", {}, "LOG_NOT_FOUND");
    // An id that was handed out and deleted gives LOG_NOT_FOUND, whereas second + 1, not handed
    // out yet, gave LOG_PARAM_ERROR above.
    expectTextResult("getLoggerNameById", {first}, "LOG_NOT_FOUND");

    ASSERT_EQ(call("createLogger", {slot("missing/d.log"), 0}).asInt(), kSysError);
    const std::string reason = textOf("getLastLoggerError");
    // rfind with position 0 can match only at the very start, so this checks that the reason
    // begins with the file's name. What follows the colon is left open.
    EXPECT_EQ(reason.rfind("missing/d.log: ", 0), 0u) << reason;
    // Reading the last error does not clear it, so a second call gives the same text.
    expectTextResult("getLastLoggerError", {}, reason);
}

// All twelve loggers get their names and prefixes before any is read back, so a text stored early
// must still be right after the later ones were stored.
TEST_P(Results, ManyShortNamesAndPrefixesAllComeBackAsTexts) {
    std::vector<int32_t> ids;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "n" + std::to_string(i);
        ids.push_back(create(name.c_str()));
        const std::string prefix = "p" + std::to_string(i);
        ASSERT_EQ(call("setLoggerPrefixById", {ids.back(), slot(prefix.c_str())}).asInt(), kOk);
    }
    for (int i = 0; i < 12; ++i) {
        const std::string name = "n" + std::to_string(i);
        const std::string prefix = "p" + std::to_string(i);
        const intptr_t id = ids[static_cast<std::size_t>(i)];
        expectTextResult("getLoggerNameById", {id}, name);
        expectTextResult("getLoggerPrefixById", {id}, prefix);
        expectTextResult("getLoggerPrefixByName", {slot(name.c_str())}, prefix);
        // Each logger is made active in turn, so the two functions that take no id are checked
        // against every pair of texts, not just the first.
        ASSERT_EQ(call("setActiveLoggerById", {id}).asInt(), kOk);
        expectTextResult("getActiveLoggerName", {}, name);
        expectTextResult("getLoggerPrefix", {}, prefix);
    }
}

TEST_P(Results, MessageCallsWithTheMostArgumentsTheEngineCanPass) {
    const int32_t id = create("m.log");
    // Nine slots each: the target, the level, the format and the extras.
    expectInt(call("logById", {id, 1, slot("%d %d %d %d %d %d"), 1, -2, 3, -4, 5, 6}), kOk,
              "logById");
    // Without a logger id or name two slots are fixed, the level and the format, which leaves
    // seven extras. Here 255 through %x gives "ff", and the line reads "a|7|b|-8|z|ff|9".
    expectInt(
        call("log", {1, slot("%s|%d|%s|%d|%c|%x|%u"), slot("a"), 7, slot("b"), -8, 'z', 255, 9}),
        kOk, "log");
    expectInt(call("logByName", {slot("m.log"), 1, slot("%d%s%d%s%d%s"), 1, slot("x"), 2, slot("y"),
                                 3, slot("z")}),
              kOk, "logByName");
    expectInt(call("logAll", {1, slot("%d%d%d%d%d%d%d"), 1, 2, 3, 4, 5, 6, 7}), kOk, "logAll");
    // Deleting the loggers writes out what is still buffered and adds the stop marker, so the file
    // is complete when it is read.
    ASSERT_EQ(call("deleteLoggerAll").asInt(), kOk);
    const std::vector<std::string> expected = {
        "---- Log Started ----", "1 -2 3 -4 5 6", "a|7|b|-8|z|ff|9", "1x2y3z", "1234567",
        "---- Log Stopped ----"};
    EXPECT_EQ(test_support::lines(dir.path("m.log")), expected);
}

// The TEST_P bodies above run only through this line, once for each version in the list, with
// versionName labelling each run.
INSTANTIATE_TEST_SUITE_P(Releases, Results, ::testing::ValuesIn(releasesOfEachRule()), versionName);

}  // namespace
}  // namespace quillet::host_test
