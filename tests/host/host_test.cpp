// The entry points as the engine and the editor call them: what the plugin asks of each host
// at startup, the header it offers, and the entry points it answers without a logger.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugin_fixture.h"
#include "support/own_program.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillet::host_test {
namespace {

using plugin_host::FakeEditor;
using plugin_host::FakeEngine;
using EngineStartup = void(host::IAGSEngine*);
using EditorStartup = int(host::IAGSEditor*);
using Shutdown = void();

// The script header as game scripts must see it, line by line (each ends in CR LF): the
// constants, then one declaration per script function in the order they are registered, the
// newer ones each under a tooltip line.
const char* const kHeaderLines[] = {
    "#define LOG_TRUE 1",
    "#define LOG_FALSE 0",
    "#define LOG_BOOL short",
    "#define LOG_DEFAULT_BUFFER_LINES 4",
    "#define LOG_MAX_BUFFER_LINES 20",
    "#define LOG_ID_START 1",
    "#define LOG_OPT_NONE 0",
    "#define LOG_OPT_DATE 1",
    "#define LOG_OPT_TIME 2",
    "#define LOG_OPT_PREFIX 4",
    "#define LOG_OPT_FLUSH 8",
    "#define LOG_OPT_USE_LOCALE 16",
    "#define LOG_OPT_LEVEL 32",
    "#define LOG_OPT_ENGINE 64",
    "#define LOG_OPT_MSEC 128",
    "#define LOG_OPT_ROOM 256",
    "#define LOG_OPT_FRAME 512",
    "#define LOG_LEVEL_DEBUG 0",
    "#define LOG_LEVEL_INFO 1",
    "#define LOG_LEVEL_WARN 2",
    "#define LOG_LEVEL_ERROR 3",
    "#define LOG_LEVEL_FATAL 4",
    "#define LOG_OK 0",
    "#define LOG_PARAM_ERROR -1",
    "#define LOG_SYS_ERROR -2",
    "#define LOG_INVALID_MODE -3",
    "#define LOG_NOT_FOUND -4",
    "#define LOG_NOT_ENABLED -5",
    "#define LOG_PREFIX_NOT_FOUND -6",
    "#define LOG_LEVEL_IGNORED -7",
    "#define LOG_OVERWRITE 0",
    "#define LOG_APPEND 1",
    "import int createLogger(const string, int);",
    "import int setActiveLoggerById(int);",
    "import int setActiveLoggerByName(const string);",
    "import int getActiveLoggerId();",
    "import const string getActiveLoggerName();",
    "import const string getLoggerNameById(int);",
    "import int getLoggerIdByName(const string);",
    "import int setLoggerStatus(LOG_BOOL);",
    "import int setLoggerStatusById(int, LOG_BOOL);",
    "import int setLoggerStatusByName(const string, LOG_BOOL);",
    "import int setLoggerStatusAll(LOG_BOOL);",
    "import int getLoggerStatus();",
    "import int getLoggerStatusById(int);",
    "import int getLoggerStatusByName(const string);",
    "import int setLoggerBufferSize(int);",
    "import int setLoggerBufferSizeById(int, int);",
    "import int setLoggerBufferSizeByName(const string, int);",
    "import int setLoggerBufferSizeAll(int);",
    "import int getLoggerBufferLinesUsed();",
    "import int getLoggerBufferLinesUsedById(int loggerId);",
    "import int getLoggerBufferLinesUsedByName(const string loggerName);",
    "import int forceLoggerBufferWriteToDisk();",
    "import int forceLoggerBufferWriteToDiskById(int);",
    "import int forceLoggerBufferWriteToDiskByName(const string);",
    "import int forceLoggerBufferWriteToDiskAll();",
    "import int clearLoggerBuffer();",
    "import int clearLoggerBufferById(int loggerId);",
    "import int clearLoggerBufferByName(const string loggerName);",
    "import int clearLoggerBufferAll();",
    "import int getLoggerBufferSize();",
    "import int getLoggerBufferSizeById(int);",
    "import int getLoggerBufferSizeByName(const string);",
    "import int changeLoggerLogFile(const string, int);",
    "import int changeLoggerLogFileById(int, const string, int);",
    "import int changeLoggerLogFileByName(const string, const string, int);",
    "import int log(int, const string, ...);",
    "import int logById(int, int, const string, ...);",
    "import int logByName(const string, int, const string, ...);",
    "import int logAll(int, const string, ...);",
    "import int deleteLogger();",
    "import int deleteLoggerById(int);",
    "import int deleteLoggerByName(const string);",
    "import int deleteLoggerAll();",
    "import int setLoggerOptions(int options);",
    "import int setLoggerOptionsById(int loggerId, int options);",
    "import int setLoggerOptionsByName(const string loggerName, int options);",
    "import int setLoggerOptionsAll(int options);",
    "import int setLoggerPrefix(const string prefix);",
    "import int setLoggerPrefixById(int loggerId, const string prefix);",
    "import int setLoggerPrefixByName(const string loggerName, const string prefix);",
    "import int setLoggerPrefixAll(const string prefix);",
    "import const string getLoggerPrefix();",
    "import const string getLoggerPrefixById(int);",
    "import const string getLoggerPrefixByName(const string);",
    "import int setLoggerBaseLevel(int);",
    "import int setLoggerBaseLevelById(int, int);",
    "import int setLoggerBaseLevelByName(const string, int);",
    "import int setLoggerBaseLevelAll(int);",
    "import int getLoggerBaseLevel();",
    "import int getLoggerBaseLevelById(int);",
    "import int getLoggerBaseLevelByName(const string);",
    "/// Limits the log file to kilobytes (0: none), keeping filesKept retired files (0 to 9)",
    "import int setLoggerFileLimit(int kilobytes, int filesKept);",
    "/// Limits the logger's file to kilobytes (0: none), keeping filesKept retired files (0 to 9)",
    "import int setLoggerFileLimitById(int loggerId, int kilobytes, int filesKept);",
    "/// Limits the logger's file to kilobytes (0: none), keeping filesKept retired files (0 to 9)",
    "import int setLoggerFileLimitByName(const string loggerName, int kilobytes, int filesKept);",
    "/// Limits every logger's file to kilobytes (0: none), keeping filesKept retired files (0 to "
    "9)",
    "import int setLoggerFileLimitAll(int kilobytes, int filesKept);",
    "/// The log file's size limit in kilobytes (0: none)",
    "import int getLoggerFileLimit();",
    "/// The logger's file size limit in kilobytes (0: none)",
    "import int getLoggerFileLimitById(int loggerId);",
    "/// The logger's file size limit in kilobytes (0: none)",
    "import int getLoggerFileLimitByName(const string loggerName);",
    "/// Why the last call that answered LOG_SYS_ERROR (or a Logger member null) failed (empty "
    "until one did)",
    "import const string getLastLoggerError();",
};
// This counts the lines of kHeaderLines alone: 32 constants, 69 declarations and 8 tooltip lines
// make 109. The type block is counted separately, with std::size where it is needed. A line added
// to or taken from the array has to change this number too.
constexpr std::size_t kHeaderLineCount = 109;
// The constants have to stay at the front of kHeaderLines, since expectedNames() starts reading at
// this index. A new constant raises this number and kHeaderLineCount together, or its #define
// would be read as a function declaration.
constexpr std::size_t kConstantLines = 32;
// The size of the lines in kHeaderLines with two bytes of CR LF added to each, the type block left
// out. It is written as a plain number, not computed, so that an accidental edit to the array
// shows even when the line count stays the same.
constexpr std::size_t kHeaderBytes = 4900;
// An array of const char* takes its length from its initialiser, so a missing comma, which
// silently joins two neighbouring literals into one line, would shorten it unnoticed. Here that
// stops the build. One tooltip above is split into two literals on purpose and counts as one line.
static_assert(std::size(kHeaderLines) == kHeaderLineCount);

// The Logger type's block follows the lines above, each member under its tooltip.
const char* const kTypeBlockLines[] = {
    "builtin managed struct Logger {",
    "  /// A new logger writing to fileName, as createLogger; null when refused.",
    "  import static Logger* Create(const string fileName, int mode = LOG_APPEND);",
    "  /// The logger of that name (as getLoggerIdByName finds it), or null.",
    "  import static Logger* Find(const string fileName);",
    "  /// The logger of an id createLogger gave, or null.",
    "  import static Logger* FindById(int loggerId);",
    "  /// The active logger, or null.",
    "  import static readonly attribute Logger* Active;",
    "  /// Logs a message at LOG_LEVEL_DEBUG.",
    "  import int Debug(const string format, ...);",
    "  /// Logs a message at LOG_LEVEL_INFO.",
    "  import int Info(const string format, ...);",
    "  /// Logs a message at LOG_LEVEL_WARN.",
    "  import int Warn(const string format, ...);",
    "  /// Logs a message at LOG_LEVEL_ERROR.",
    "  import int Error(const string format, ...);",
    "  /// Logs a message at LOG_LEVEL_FATAL.",
    "  import int Fatal(const string format, ...);",
    "  /// Logs a message at the level given.",
    "  import int Log(int level, const string format, ...);",
    "  /// Writes the buffered lines out, as forceLoggerBufferWriteToDisk.",
    "  import int Flush();",
    "  /// Drops the buffered lines, as clearLoggerBuffer.",
    "  import int ClearBuffer();",
    "  /// Moves the logger to another file, as changeLoggerLogFile.",
    "  import int ChangeFile(const string fileName, int mode = LOG_APPEND);",
    "  /// Makes this the active logger, as setActiveLoggerById.",
    "  import int MakeActive();",
    "  /// Closes the logger, as deleteLogger; the handle stays, not Valid.",
    "  import int Close();",
    "  /// The LOG_OPT_ flags, as setLoggerOptions sets them.",
    "  import attribute int Options;",
    "  /// Messages below this level are ignored.",
    "  import attribute int BaseLevel;",
    "  /// The text LOG_OPT_PREFIX puts before each message.",
    "  import attribute String Prefix;",
    "  /// How many lines are kept before they are written.",
    "  import attribute int BufferSize;",
    "  /// How many lines wait in the buffer.",
    "  import readonly attribute int BufferLinesUsed;",
    "  /// Whether the logger takes messages, as its status.",
    "  import attribute bool Enabled;",
    "  /// The file's size limit in kilobytes (0: none), as setLoggerFileLimit.",
    "  import attribute int FileLimit;",
    "  /// How many retired files are kept (0 to 9).",
    "  import attribute int FilesKept;",
    "  /// The file name it was given; \"\" once closed.",
    "  import readonly attribute String FileName;",
    "  /// The id the functions know it by.",
    "  import readonly attribute int ID;",
    "  /// False once the logger is closed.",
    "  import readonly attribute bool Valid;",
    "};",
};

// What the engine registers for the block: each method under its bare name, and one that takes
// `...` also under the name the script compilers import it by (engines before AGS 3.6.2.4 find
// it only so); each attribute's getter and, unless it is read-only, its setter.
const char* const kMemberRegistrations[] = {
    "Logger::Create",         "Logger::Find",           "Logger::FindById",
    "Logger::get_Active",     "Logger::Debug",          "Logger::Debug^101",
    "Logger::Info",           "Logger::Info^101",       "Logger::Warn",
    "Logger::Warn^101",       "Logger::Error",          "Logger::Error^101",
    "Logger::Fatal",          "Logger::Fatal^101",      "Logger::Log",
    "Logger::Log^102",        "Logger::Flush",          "Logger::ClearBuffer",
    "Logger::ChangeFile",     "Logger::MakeActive",     "Logger::Close",
    "Logger::get_Options",    "Logger::set_Options",    "Logger::get_BaseLevel",
    "Logger::set_BaseLevel",  "Logger::get_Prefix",     "Logger::set_Prefix",
    "Logger::get_BufferSize", "Logger::set_BufferSize", "Logger::get_BufferLinesUsed",
    "Logger::get_Enabled",    "Logger::set_Enabled",    "Logger::get_FileLimit",
    "Logger::set_FileLimit",  "Logger::get_FilesKept",  "Logger::set_FilesKept",
    "Logger::get_FileName",   "Logger::get_ID",         "Logger::get_Valid",
};

// Builds the whole header as one string: the constants and functions first, then the type block,
// with CR LF after each line, the last included. RegistersTheHeaderOnceByteForByte compares it
// with what the editor receives, so the order of the two loops matters.
std::string expectedHeader() {
    std::string header;
    for (const char* line : kHeaderLines) header.append(line).append("\r\n");
    for (const char* line : kTypeBlockLines) header.append(line).append("\r\n");
    return header;
}

// The script functions in header order, read off the declarations above.
std::vector<std::string> expectedNames() {
    // The names are derived from the header text rather than listed a second time, so one array
    // gives both what scripts may import and what the engine must be offered. A function present
    // in only one of the two places fails the registration tests.
    std::vector<std::string> names;
    for (std::size_t i = kConstantLines; i < kHeaderLineCount; ++i) {
        const std::string line = kHeaderLines[i];
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        // Tooltip lines have to go before the search below, because their text holds brackets too,
        // as in "(0: none)", and would yield a false name.
        if (line.rfind("///", 0) == 0) continue;
        const std::size_t open = line.find('(');
        // The search for the space runs backwards from the bracket, because return types can be
        // several words and parameters hold spaces of their own. In "import int log(int, const
        // string, ...);" the bracket is at 14 and the last space before it at 10, so the name
        // starts at 11 and is 3 characters long: "log".
        const std::size_t start = line.rfind(' ', open) + 1;
        names.push_back(line.substr(start, open - start));
    }
    return names;
}

// The registrations as the fake engine records them, in the order the plugin must make them: 69
// script functions, then 39 entries for the Logger type, 108 in all. The startup tests compare
// whole vectors, so a missing, extra or swapped registration fails them.
std::vector<std::string> registrationCalls() {
    std::vector<std::string> calls;
    for (const std::string& name : expectedNames()) {
        calls.push_back("RegisterScriptFunction(" + name + ")");
    }
    for (const char* name : kMemberRegistrations) {
        calls.push_back(std::string("RegisterScriptFunction(") + name + ")");
    }
    return calls;
}

// The message is part of the recorded call, so its wording is checked along with the fact that the
// game was aborted.
const std::string kAbortCall = "AbortGame(Engine interface is too old, need newer version of AGS.)";
// The end of each frame and the room entered (4 | 0x100).
const std::string kHookCall = "RequestEventHook(260)";
// SAVEGAME, RESTOREGAME and POSTRESTOREGAME (0x10 | 0x20 | 0x40000).
const std::string kSavedGameHookCall = "RequestEventHook(262192)";
// Once, at the start: the release decides where returned texts must lie.
const std::string kVersionCall = "GetEngineVersion()";

// Checks the test's own expectations before other tests lean on them, without loading the plugin.
// A slip in the tables above is then reported here and not only as a mismatch with the plugin's
// header.
TEST(ExpectedHeader, IsTheTextWrittenOutAbove) {
    std::string specified;
    for (const char* line : kHeaderLines) specified.append(line).append("\r\n");
    EXPECT_EQ(specified.size(), kHeaderBytes);
    // 109 lines less 32 constants and 8 tooltips leaves 69 names.
    EXPECT_EQ(expectedNames().size(), 69u);
}

// The parameter is the interface version the fake engine reports. Versions 1 and 2 lie below the
// lowest one the plugin accepts without complaint, which is 3, the first value given to
// CurrentEngine.
class OldEngine : public LibraryTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(OldEngine, AbortsOnceThenRegistersEverythingAnyway) {
    // The real engine does not come back from AbortGame; ours does, and the plugin goes on.
    FakeEngine engine(GetParam());
    entry<EngineStartup>("AGS_EngineStartup")(engine.agsInterface());
    // The abort must be the very first call, ahead of any registration. What follows is the same
    // sequence a current engine sees, so the two startup tests have to be changed together when a
    // registration or hook is added.
    std::vector<std::string> expected{kAbortCall};
    for (const std::string& call : registrationCalls()) expected.push_back(call);
    expected.push_back(kHookCall);
    expected.push_back(kSavedGameHookCall);
    expected.push_back(kVersionCall);
    EXPECT_EQ(engine.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(InterfaceVersions, OldEngine, ::testing::Values(1, 2));

// Starts at 3, right at the boundary with OldEngine, and goes on to later versions. The same calls
// are expected for each of them, so the plugin may not register more or less on a newer interface.
class CurrentEngine : public LibraryTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CurrentEngine, RegistersEveryFunctionInHeaderOrderThenHooksItsEvents) {
    FakeEngine engine(GetParam());
    entry<EngineStartup>("AGS_EngineStartup")(engine.agsInterface());
    // No abort call stands in front here. As the comparison is exact, an abort on an accepted
    // version would fail the test, and so would a second version query or a hook requested before
    // the registrations are done.
    std::vector<std::string> expected = registrationCalls();
    expected.push_back(kHookCall);
    expected.push_back(kSavedGameHookCall);
    expected.push_back(kVersionCall);
    EXPECT_EQ(engine.calls, expected);
    // Each name has a function of its own, a member's import name its bare name's: a table row
    // pointing at its neighbour's function would show as a repeated address.
    std::map<void*, std::string> names;
    for (const auto& registration : engine.registrations) {
        EXPECT_NE(registration.second, nullptr) << registration.first;
        // Cuts the argument count off an import name: in "Logger::Debug^101" the '^' is at 13,
        // which leaves "Logger::Debug". A name without '^' gives npos, and substr then keeps all
        // of it.
        const std::string bare = registration.first.substr(0, registration.first.find('^'));
        // emplace does not overwrite, so for an address seen before, added is false and at points
        // to the name that came first. That is allowed only when both bare names agree, as for
        // "Logger::Log" and "Logger::Log^102"; two different functions at one address fail.
        const auto [at, added] = names.emplace(registration.second, bare);
        EXPECT_TRUE(added || at->second == bare) << registration.first << " and " << at->second;
    }
}

INSTANTIATE_TEST_SUITE_P(InterfaceVersions, CurrentEngine, ::testing::Values(3, 4, 26, 30));

// The fixture has already started the plugin with its own engine. This test hands the same loaded
// library a second engine, so whatever the plugin keeps between calls has to outlive the startup
// and be reachable through the new engine's registrations.
TEST_F(PluginTest, ASecondEngineStartupRegistersAgainAndKeepsLoggersAndIds) {
    const int32_t id = create("kept.log");
    ASSERT_EQ(call("log", {slot(1), slot("before the restart")}).asInt(), 0);

    FakeEngine restarted;
    // The symbol comes from the library the host has loaded already. A separately loaded plugin
    // would begin with no loggers and prove nothing about keeping them.
    reinterpret_cast<EngineStartup*>(host.library.symbol("AGS_EngineStartup"))(
        restarted.agsInterface());
    std::vector<std::string> expected = registrationCalls();
    expected.push_back(kHookCall);
    expected.push_back(kSavedGameHookCall);
    expected.push_back(kVersionCall);
    EXPECT_EQ(restarted.calls, expected);

    // From here the calls go through the second engine, which shows that its registered functions
    // reach the loggers made through the first.
    expectInt(restarted.call("getLoggerIdByName", "kept.log"), id, "by name");
    expectInt(restarted.call("getActiveLoggerId"), id, "still active");
    // Two lines are below the default buffer size of 4 named in the header, so neither has been
    // written out yet. A startup that flushed or reset the logger would give 0 here, or an error
    // code.
    expectInt(restarted.call("getLoggerBufferLinesUsedById", id), 2,
              "start marker and message still buffered");
    // The id counter has to survive as well. If it began again at the start value, the new logger
    // could share an id with the one still open.
    expectInt(restarted.call("createLogger", "next.log", 0), id + 1, "ids go on");
}

TEST_F(LibraryTest, PluginNameIsFixedAndStaysAtOneAddress) {
    auto name = entry<const char*()>("AGS_GetPluginName");
    const char* first = name();
    EXPECT_STREQ(first, "Quillet (v1.0)");
    // Both sides are const char*, so this compares addresses and not text. A caller may keep the
    // pointer from an early call, which therefore has to stay good.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(name(), first);
    // The text is read again through the first pointer, to show that the calls in between did not
    // rewrite what it points to.
    EXPECT_STREQ(first, "Quillet (v1.0)");
}

// No engine is started in this test, so the event handler has to cope with events before
// AGS_EngineStartup has run. That covers the frame's end (4), which it otherwise acts on, and
// values that were never asked for.
TEST_F(LibraryTest, PluginV2AndEngineEventsAnswerAsTheEngineExpects) {
    EXPECT_EQ(entry<int()>("AGS_PluginV2")(), 1);
    auto onEvent = entry<intptr_t(int, intptr_t)>("AGS_EngineOnEvent");
    const struct {
        int event;
        intptr_t data;
    } events[] = {{4, 0}, {4, 123}, {1, -1}, {0, 0}, {1 << 20, INTPTR_MAX}};
    // The answer has to be 0 whatever the event or its data, with negative and largest possible
    // data among the cases.
    for (const auto& e : events) EXPECT_EQ(onEvent(e.event, e.data), 0) << e.event;
}

// The lowest editor version accepted is 1, as CurrentEditor shows, so 0 is the value just below
// the boundary. The refusal must come before the plugin touches the editor: no header may be left
// registered with an editor that was turned down.
TEST_F(LibraryTest, AnEditorTooOldIsRefusedWithoutACall) {
    for (int32_t version : {0, -1}) {
        FakeEditor editor(version);
        EXPECT_EQ(entry<EditorStartup>("AGS_EditorStartup")(&editor), -1) << version;
        EXPECT_TRUE(editor.calls.empty()) << version;
    }
}

class CurrentEditor : public LibraryTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(CurrentEditor, RegistersTheHeaderOnceByteForByte) {
    FakeEditor editor(GetParam());
    EXPECT_EQ(entry<EditorStartup>("AGS_EditorStartup")(&editor), 0);
    // An ASSERT rather than an EXPECT, because the next line reads the first registered header and
    // there has to be one. Comparing the whole vector also rules out a second registration.
    ASSERT_EQ(editor.calls, std::vector<std::string>{"RegisterScriptHeader()"});
    EXPECT_EQ(std::string(editor.registeredHeaders[0]), expectedHeader());
}

INSTANTIATE_TEST_SUITE_P(InterfaceVersions, CurrentEditor, ::testing::Values(1, 2, 3));

// Checks the form of the header the plugin really registers, independently of the expected text: a
// stray space copied into both the plugin and the tables above would pass the byte comparison but
// fail here.
TEST_F(LibraryTest, HeaderHasNoStrayWhitespace) {
    FakeEditor editor;
    entry<EditorStartup>("AGS_EditorStartup")(&editor);
    ASSERT_EQ(editor.registeredHeaders.size(), 1u);
    const std::string header = editor.registeredHeaders[0];
    EXPECT_EQ(header.find('\t'), std::string::npos);
    EXPECT_EQ(header.find(" \r"), std::string::npos);
    // Two spaces only where the type's block indents its lines.
    for (std::size_t at = header.find("  "); at != std::string::npos;
         at = header.find("  ", at + 1)) {
        // Passes only for exactly two spaces at the start of a line: CR LF must come just before
        // them and no third space after. With three spaces the character at at + 2 is itself a
        // space, so the check fails. The test for at >= 2 keeps the look back inside the string.
        EXPECT_TRUE(at >= 2 && header.compare(at - 2, 2, "\r\n") == 0 && header[at + 2] != ' ')
            << "two spaces at byte " << at;
    }
    EXPECT_EQ(header.find("\r\n\r\n"), std::string::npos);
    // An empty first line has no line end before it, so the search for two line ends in a row
    // would miss it.
    EXPECT_NE(header.substr(0, 2), "\r\n");
    std::size_t lineEnds = 0;
    // Each LF must follow a CR and each CR must precede an LF. Checking both directions is what
    // makes the later count of LFs a count of complete CR LF pairs.
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == '\n') {
            ++lineEnds;
            EXPECT_TRUE(i > 0 && header[i - 1] == '\r') << "bare LF at byte " << i;
        } else if (header[i] == '\r') {
            EXPECT_TRUE(i + 1 < header.size() && header[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    // 109 lines and the 54 of the type block give 163 line ends. Along with the check that the
    // text ends in CR LF, this means no line is missing its own end.
    EXPECT_EQ(lineEnds, kHeaderLineCount + std::size(kTypeBlockLines));
    EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
}

// The editor has to be started first, since the plugin takes back the header from the editor it
// was started with: AGS_EditorShutdown receives no argument to say which one. The case without a
// start is the death test below.
TEST_F(LibraryTest, EditorShutdownTakesBackTheHeaderItRegistered) {
    FakeEditor editor;
    ASSERT_EQ(entry<EditorStartup>("AGS_EditorStartup")(&editor), 0);
    entry<Shutdown>("AGS_EditorShutdown")();
    const std::vector<std::string> expected{"RegisterScriptHeader()", "UnregisterScriptHeader()"};
    EXPECT_EQ(editor.calls, expected);
    ASSERT_EQ(editor.unregisteredHeaders.size(), 1u);
    EXPECT_EQ(editor.unregisteredHeaders[0], editor.registeredHeaders[0]);
}

// In a process of its own, started afresh (not forked from one that may have used the
// plugin), so that no editor was ever started there: only then does the test show what an
// editor shutting down a plugin it never started gets. Under qemu-user, which cannot start the
// test program afresh (it runs only the program it was given), it is forked instead from the
// process CTest started for this test alone, which has not used the plugin either.
TEST(EditorShutdownDeathTest, DoesNothingWhenNoEditorWasStarted) {
    GTEST_FLAG_SET(death_test_style, test_support::underEmulator() ? "fast" : "threadsafe");
    // The exit code tells the outcomes apart: 2 when the plugin cannot be loaded, 3 when shutting
    // down the editor called the engine, 0 when nothing happened. A crash ends the process without
    // code 0 and fails as well. An engine is started first, so the plugin has a host it could
    // wrongly turn to. The empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            plugin_host::PluginLibrary library;
            std::string error;
            if (!library.load(plugin_host::defaultPluginPath(), error)) std::exit(2);
            FakeEngine engine;
            reinterpret_cast<EngineStartup*>(library.symbol("AGS_EngineStartup"))(
                engine.agsInterface());
            const std::size_t engineCalls = engine.calls.size();
            reinterpret_cast<Shutdown*>(library.symbol("AGS_EditorShutdown"))();
            std::exit(engine.calls.size() == engineCalls ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryTest, SavedAndLoadedGamesLeaveTheBufferAlone) {
    auto save = entry<int(char*, int)>("AGS_EditorSaveGame");
    auto load = entry<void(char*, int)>("AGS_EditorLoadGame");
    // Bytes past the size passed to the plugin, so that a write beyond the end is noticed and not
    // lost in memory the test never looks at. They also give the size 0 case a real buffer to
    // point to.
    constexpr std::size_t kGuard = 16;
    for (std::size_t size : {0u, 1u, 64u, 4096u}) {
        std::vector<char> buffer(size + kGuard);
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            // The pattern begins 11, 48, 85. Because 37 is odd, the values repeat only after 256
            // bytes, so clearing the buffer, filling it with one value or shifting its contents by
            // a few bytes would all show.
            buffer[i] = static_cast<char>((i * 37 + 11) & 0xff);
        }
        const std::vector<char> pattern = buffer;
        EXPECT_EQ(save(buffer.data(), static_cast<int>(size)), 0) << size;
        EXPECT_EQ(buffer, pattern) << "save, size " << size;
        load(buffer.data(), static_cast<int>(size));
        // The same pattern is used again without refilling, so if the save had changed the buffer,
        // this check would fail too.
        EXPECT_EQ(buffer, pattern) << "load, size " << size;
    }
}

#ifndef _WIN32
// What `function` writes to the standard error stream.
std::string captureStderr(void (*function)(void*)) {
    // Text still held by stdio has to leave before the descriptor is switched, or it would end up
    // in the capture.
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = dup(2);
    // Redirects the descriptor itself and not just the stderr stream, so output is caught whether
    // the plugin uses stdio or writes to descriptor 2 directly. The copy in saved is what makes
    // the way back possible.
    dup2(fileno(capture), 2);
    function(nullptr);
    // This has to come before descriptor 2 is put back: anything still buffered would otherwise go
    // to the real error stream and be missing from the result.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    // Descriptor 2 shared its file position with the capture file, so after the writes the
    // position stands at the end. Without going back to the start, the loop would read nothing.
    std::rewind(capture);
    // c is an int because fgetc returns EOF outside the range of a byte; in a char, a byte of 0xff
    // could be taken for the end.
    for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

// The output is a title line, the text and one closing line feed. The title is 6 bytes, so the
// text starts at 6 and is 7 bytes shorter than the whole output.
TEST_F(LibraryTest, AboutTextGoesToStandardErrorOnLinux) {
    const std::string output = captureStderr(entry<void(void*)>("AGS_EditorProperties"));
    const std::string title = "About\n";
    ASSERT_EQ(output.substr(0, title.size()), title) << output;
    // back() needs a string that is not empty, which the ASSERT on the title has just made sure
    // of.
    ASSERT_EQ(output.back(), '\n');
    const std::string text = output.substr(title.size(), output.size() - title.size() - 1);
    const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
    EXPECT_EQ(firstLine.rfind("Quillet plugin (v1.0)", 0), 0u) << firstLine;
    // The text is formatted into 512 bytes: 511 characters would mean it was cut there.
    EXPECT_LT(text.size(), 511u);
}
#else
// The message boxes the plugin asked for, shown by nobody.
struct MessageBoxCall {
    void* owner;
    std::string text;
    std::string caption;
    unsigned int style;
};
// Global because the replacement below is a plain function with the fixed signature of
// MessageBoxA, which leaves no room to pass it a place to store its calls. A test has to clear it
// before use.
std::vector<MessageBoxCall> messageBoxes;

// Stands in for MessageBoxA, so calling convention and parameters must match it exactly. On 32-bit
// Windows a __stdcall function removes its own arguments from the stack, and a mismatch would
// corrupt the caller's.
int __stdcall recordMessageBox(void* owner, const char* text, const char* caption,
                               unsigned int style) {
    // A null pointer is recorded as "(null)", since building a std::string from null is undefined.
    // The test then fails with a readable value instead of crashing.
    messageBoxes.push_back({owner, text ? text : "(null)", caption ? caption : "(null)", style});
    return 1;  // IDOK
}

TEST_F(LibraryTest, AboutTextIsAnInformationBoxOwnedByTheGivenWindow) {
    // The import has to be replaced before the entry point is called. Otherwise a real message box
    // would open and the test would wait for someone to close it.
    ASSERT_NE(library.replaceImport("USER32.dll", "MessageBoxA",
                                    reinterpret_cast<void*>(&recordMessageBox)),
              nullptr)
        << "the plugin imports no MessageBoxA from USER32";
    messageBoxes.clear();
    // Not a real window. The value is only carried through the plugin and compared, so any
    // recognisable number other than null will do.
    void* const editorWindow = reinterpret_cast<void*>(uintptr_t{0x10ec});
    entry<void(void*)>("AGS_EditorProperties")(editorWindow);
    ASSERT_EQ(messageBoxes.size(), 1u);
    const MessageBoxCall& box = messageBoxes[0];
    EXPECT_EQ(box.owner, editorWindow);
    EXPECT_EQ(box.caption, "About");
    EXPECT_EQ(box.style, 0x40u);  // MB_OK | MB_ICONINFORMATION
    const std::string firstLine = box.text.substr(0, box.text.find_first_of("\r\n"));
    EXPECT_EQ(firstLine.rfind("Quillet plugin (v1.0)", 0), 0u) << firstLine;
    // The text is formatted into 512 bytes: 511 characters would mean it was cut there.
    EXPECT_LT(box.text.size(), 511u);
}
#endif

// A loaded library can be told of threads starting and ending, as a Windows DLL is through its
// entry point. Such a notice must not be mistaken for the library being loaded or unloaded, which
// could reset the loggers or write them out.
TEST_F(PluginTest, AThreadComingAndGoingLeavesTheLoggersAlone) {
    const int32_t buffered = create("buffered.log");
    const int32_t disabled = create("disabled.log");
    ASSERT_EQ(call("logById", {slot(buffered), slot(1), slot("waiting")}).asInt(), 0);
    ASSERT_EQ(call("setLoggerStatusById", {slot(disabled), slot(0)}).asInt(), 0);

    // The join makes sure the thread has ended before the checks, so both its start and its end
    // have happened by then.
    std::thread([] {}).join();

    // The start marker counts as a buffered line: with the message that makes 2 here, and 1 for
    // the disabled logger, which received no message.
    expectInt(call("getLoggerBufferLinesUsedById", {slot(buffered)}), 2, "buffered lines");
    expectInt(call("getLoggerBufferLinesUsedById", {slot(disabled)}), 1, "disabled's lines");
    expectInt(call("getLoggerStatusById", {slot(disabled)}), 0, "still disabled");
    // The first logger created is the active one, and creating or disabling the second did not
    // change that.
    expectInt(call("getActiveLoggerId"), buffered, "still active");
    EXPECT_EQ(test_support::readFile(dir.path("buffered.log")), "") << "nothing written yet";
}

}  // namespace
}  // namespace quillet::host_test
