// quillet-run as a program: the header it writes is the one the plugin registers, byte for
// byte; it reads every declaration of that header; the About text reaches stdout; libraries
// that are no plugin are refused; and a script runs the same from a file and from stdin. The
// examples and the bad scripts have their own drivers (run_example.sh, check_bad_scripts.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "header_declarations.h"
#include "plugin_host.h"
#include "run_tool.h"

namespace quillet::run {
namespace {

using namespace tooltest;

class QuilletRun : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.start(QUILLET_PLUGIN_FILE, error)) << error;
        ASSERT_NE(host.header(), nullptr);
    }
    void TearDown() override { host.stop(); }

    plugin_host::PluginHost host;
};

TEST_F(QuilletRun, WritesTheRegisteredHeaderByteForByte) {
    const std::string registered = host.header();
    // The options after LOG_OPT_LEVEL stand in the order of their bits, in the header's form.
    ASSERT_NE(registered.find("#define LOG_OPT_LEVEL 32\r\n#define LOG_OPT_ENGINE 64\r\n"
                              "#define LOG_OPT_MSEC 128\r\n#define LOG_OPT_ROOM 256\r\n"
                              "#define LOG_OPT_FRAME 512\r\n#define LOG_LEVEL_DEBUG 0\r\n"),
              std::string::npos);

    const std::string file = testFile("ash");
    const Outcome toFile = runTool(builtPlugin() + "--header " + file);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(readFile(file), registered);

    const Outcome toStdout = runTool(builtPlugin() + "--header");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, registered);
}

TEST_F(QuilletRun, ReadsEveryDeclarationOfTheRegisteredHeader) {
    HeaderDeclarations header;
    std::string error;
    ASSERT_TRUE(parseHeader(host.header(), header, error)) << error;

    // Every registration is a function's, or a member's of a type as `Type::Member`, an
    // attribute's as `Type::get_Name` and `Type::set_Name` (none for a read-only one), a method
    // that takes `...` also as the compilers import it, `Type::Member^N` with N 100 more than
    // its fixed parameters.
    std::size_t memberRegistrations = 0;
    for (const auto& [name, address] : host.engine.registrations) {
        const std::size_t colons = name.find("::");
        if (colons == std::string::npos) {
            EXPECT_NE(header.function(name), nullptr) << name;
            continue;
        }
        ++memberRegistrations;
        const TypeDeclaration* type = header.type(name.substr(0, colons));
        ASSERT_NE(type, nullptr) << name;
        std::string member = name.substr(colons + 2);
        const std::size_t caret = member.find('^');
        const std::string suffix = caret == std::string::npos ? "" : member.substr(caret + 1);
        member = member.substr(0, caret);
        const bool getter = member.rfind("get_", 0) == 0;
        const bool setter = member.rfind("set_", 0) == 0;
        if (getter || setter) member = member.substr(4);
        const Member* found = type->member(member);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->isAttribute, getter || setter) << name;
        EXPECT_FALSE(setter && found->readonly) << name;
        if (!suffix.empty()) {
            EXPECT_TRUE(found->declaration.variadic) << name;
            EXPECT_EQ(suffix, std::to_string(100 + found->declaration.parameters.size())) << name;
            EXPECT_EQ(address, host.function(name.substr(0, colons + 2 + caret))) << name;
        }
    }
    EXPECT_EQ(header.functions.size() + memberRegistrations, host.engine.registrations.size());

    const TypeDeclaration* logger = header.type("Logger");
    ASSERT_NE(logger, nullptr);
    const Member* create = logger->member("Create");
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isStatic);
    EXPECT_EQ(create->declaration.result, ValueType::Object);
    ASSERT_EQ(create->declaration.parameters.size(), 2u);
    EXPECT_EQ(create->declaration.parameters[1].defaultValue, "LOG_APPEND");
    const Member* active = logger->member("Active");
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->isStatic && active->isAttribute && active->readonly);
    const Member* warn = logger->member("Warn");
    ASSERT_NE(warn, nullptr);
    EXPECT_TRUE(warn->declaration.variadic);
    const Member* prefix = logger->member("Prefix");
    ASSERT_NE(prefix, nullptr);
    EXPECT_FALSE(prefix->readonly);
    EXPECT_EQ(prefix->declaration.result, ValueType::Text);
    // One of each form the header writes: named parameters, a #define type, `...`, texts.
    const Declaration* linesUsed = header.function("getLoggerBufferLinesUsedById");
    ASSERT_NE(linesUsed, nullptr);
    ASSERT_EQ(linesUsed->parameters.size(), 1u);
    EXPECT_EQ(linesUsed->parameters[0].spelling, "int");

    const Declaration* status = header.function("setLoggerStatusById");
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->parameters.size(), 2u);
    EXPECT_EQ(status->parameters[1].spelling, "LOG_BOOL");
    EXPECT_EQ(status->parameters[1].type, ValueType::Int);

    const Declaration* logByName = header.function("logByName");
    ASSERT_NE(logByName, nullptr);
    EXPECT_TRUE(logByName->variadic);
    ASSERT_EQ(logByName->parameters.size(), 3u);
    EXPECT_EQ(logByName->parameters[0].type, ValueType::Text);

    const Declaration* name = header.function("getActiveLoggerName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->result, ValueType::Text);

    EXPECT_EQ(header.constants.at("LOG_NOT_FOUND"), -4);
    EXPECT_EQ(header.constants.at("LOG_OPT_LEVEL"), 32);
    EXPECT_EQ(header.constants.at("LOG_OPT_ENGINE"), 64);
    EXPECT_EQ(header.constants.at("LOG_OPT_MSEC"), 128);
    EXPECT_EQ(header.constants.at("LOG_OPT_ROOM"), 256);
    EXPECT_EQ(header.constants.at("LOG_OPT_FRAME"), 512);
    EXPECT_EQ(header.typeNames.at("LOG_BOOL"), "short");
}

TEST_F(QuilletRun, PrintsTheAboutTextOnStdout) {
    const Outcome about = runTool(builtPlugin() + "--about");
    const std::string out = asWritten(about.out);
    EXPECT_EQ(about.status, 0);
    EXPECT_EQ(about.err, "");
    EXPECT_EQ(out.rfind("About\nQuillet plugin (v1.0), by the Quillet developers\n", 0), 0u) << out;
    EXPECT_NE(out.find("\nMade by: the Quillet developers\n"), std::string::npos);
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST_F(QuilletRun, RefusesLibrariesThatAreNoPlugin) {
    struct Case {
        const char* plugin;
        const char* message;
    } cases[] = {
        {"no-such-folder/libags_quillet.so", "cannot load the plugin: no-such-folder/"},
        {QUILLET_NOT_A_PLUGIN_PATH, "not an engine plugin"},
    };
    const std::string script = testFile("calls");
    std::ofstream(script).close();
    for (const Case& c : cases) {
        for (const std::string& mode : {script, std::string("--header"), std::string("--about")}) {
            const Outcome outcome = runTool("--plugin " + shellWord(c.plugin) + " " + mode);
            EXPECT_EQ(outcome.status, 2) << c.plugin << " " << mode;
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
            EXPECT_EQ(outcome.out, "") << c.plugin << " " << mode;
        }
    }
}

TEST(QuilletRunScript, RunsAlikeFromAFileAndFromStdin) {
    // Standard input is read once, and copied aside for the run after the check.
    const std::string script = QUILLET_EXAMPLES_DIR "/demo.calls";
    const Outcome fromFile = runTool(builtPlugin() + shellWord(script), testFolder("file"));
    const Outcome fromStdin =
        runTool(builtPlugin() + "- <" + shellWord(script), testFolder("stdin"));
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_GT(linesOf(fromFile.out).size(), 20u);
    EXPECT_EQ(fromStdin.out, fromFile.out);
}

TEST(QuilletRunScript, RunsTheScriptAsItWasChecked) {
    // The script is its own log file, written to while it runs; what the log adds after the
    // check is not run. The comment makes it longer than what is read at a time.
    const std::string folder = testFolder("run");
    const std::string script =
        "createLogger(\"self.calls\", LOG_APPEND);\n"
        "setLoggerOptions(LOG_OPT_FLUSH);\n"
        "log(LOG_LEVEL_INFO, \"deleteLogger();\");\n"
        "forceLoggerBufferWriteToDisk();\n//" +
        std::string(200 * 1024, '-') + "\n";
    writeFile(folder + "/self.calls", script);
    const Outcome outcome = runTool(builtPlugin() + "self.calls", folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(linesOf(outcome.out).size(), 4u) << outcome.out;
    EXPECT_GT(readFile(folder + "/self.calls").size(), script.size());
}

// A String as a format prints memory for each '%' in its text (the engine passes no count of
// the values): quillet-run warns of it on stderr, where it stands, and runs the call as the
// engine would. A literal format, or a String passed as a value, is no warning.
TEST(QuilletRunScript, WarnsOfAStringAsTheFormat) {
    const std::string folder = testFolder("run");
    writeFile(folder + "/case.calls",
              "Logger* gameLog = Logger.Create(\"game.log\", LOG_OVERWRITE);\n"
              "String name = gameLog.FileName;\n"
              "gameLog.Info(name);\n"
              "gameLog.Info(\"%s\", name);\n"
              "logById(1, LOG_LEVEL_WARN, name, 3);\n"
              "setLoggerPrefix(name);\n");
    const Outcome outcome = runTool(builtPlugin() + "case.calls", folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(linesOf(outcome.err),
              (std::vector<std::string>{
                  "case.calls:3:14: warning: the format of gameLog.Info is the String 'name', not "
                  "a string literal: a '%' in its text reads values the call does not pass; write "
                  "gameLog.Info(\"%s\", name)",
                  "case.calls:5:28: warning: the format of logById is the String 'name', not a "
                  "string literal: a '%' in its text reads values the call does not pass; write "
                  "\"%s\", name"}));
    EXPECT_EQ(linesOf(outcome.out).size(), 6u) << outcome.out;
}

// A member called on a null handle stops the game in the engine, with its message: the script
// stops there too, as at any script error, with the message where it stands and exit code 2.
// The statements after it are not run, and the loggers are closed as at the game's end.
TEST(QuilletRunScript, AMemberCalledOnNullStopsTheScript) {
    const std::string folder = testFolder("run");
    writeFile(folder + "/case.calls",
              "Logger* gameLog = Logger.Create(\"game.log\", LOG_OVERWRITE);\n"
              "Logger* none = Logger.Find(\"other.log\");\n"
              "  none.Warn(\"on null\");\n"
              "gameLog.Info(\"never\");\n");
    const Outcome outcome = runTool(builtPlugin() + "case.calls", folder);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(linesOf(outcome.out),
              (std::vector<std::string>{
                  "Logger* gameLog = Logger.Create(\"game.log\", LOG_OVERWRITE=0) -> Logger ID 1",
                  "Logger* none = Logger.Find(\"other.log\") -> null",
                  "none.Warn(\"on null\") -> Null pointer referenced"}));
    EXPECT_EQ(linesOf(outcome.err),
              std::vector<std::string>{"case.calls:3:3: error: Null pointer referenced ('none' is "
                                       "null): the engine stops the game here"});
    EXPECT_EQ(linesOf(readFile(folder + "/game.log")),
              (std::vector<std::string>{"---- Log Started ----", "---- Log Stopped ----"}));
}

// The engine tells a plugin only of the events it asked for: one that asked for neither the
// room-entered nor the end-of-frame event is told of no room and no frame, and the run says so.
TEST(QuilletRunEngine, ThePluginIsToldOfTheGamesCourseOnlyWhenItAsked) {
    const std::string folder = testFolder("run");
    writeFile(folder + "/case.calls", "answer(1);\nChangeRoom(2);\nNextFrame(3);\n");
    const Outcome outcome =
        runTool("--plugin " + shellWord(QUILLET_CRASH_PLUGIN_PATH) + " case.calls", folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(
        linesOf(asWritten(outcome.out)),
        (std::vector<std::string>{
            "answer(1) -> 1", "ChangeRoom(2) -> room 2 entered (the plugin did not ask to be told)",
            "NextFrame(3) -> 3 frames drawn, 3 since the game started (the plugin did not "
            "ask to be told)"}));
}

// The stand-in engine's folders and version come from the command line, and the run says
// where the tokens lead before its first call. No folder is there before the plugin makes it,
// as on a fresh machine: the saves folder, and the one above it.
TEST(QuilletRunEngine, TheTokensLeadWhereTheOptionsSay) {
    const std::string folder = testFolder("run");
    const std::string shared = testFolder("shared");
    writeFile(folder + "/case.calls",
              "createLogger(\"$SAVEGAMEDIR$/a.log\", LOG_OVERWRITE);\n"
              "createLogger(\"$APPDATADIR$/b.log\", LOG_OVERWRITE);\n");
    const Outcome outcome = runTool(builtPlugin() + "--save-dir fresh/mine --data-dir " +
                                        shellWord(shared) + " --engine-version 28 case.calls",
                                    folder);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> printed = linesOf(asWritten(outcome.out));
    ASSERT_EQ(printed.size(), 4u) << outcome.out;
    EXPECT_EQ(printed[0],
              "stand-in engine of interface 28: $SAVEGAMEDIR$ is fresh/mine, $APPDATADIR$ is " +
                  shared + ", $INSTALLDIR$ is the working folder");
    EXPECT_EQ(printed[1], "");
    EXPECT_TRUE(std::filesystem::exists(folder + "/fresh/mine/a.log"));
    EXPECT_TRUE(std::filesystem::exists(shared + "/b.log"));

    // A release names the engine by its release and its interface.
    const Outcome byRelease =
        runTool(builtPlugin() + "--engine-version 3.6.1.35 case.calls", folder);
    EXPECT_EQ(byRelease.status, 0) << byRelease.err;
    EXPECT_EQ(linesOf(asWritten(byRelease.out)).at(0),
              "stand-in engine 3.6.1.35 (interface 28): $SAVEGAMEDIR$ is saves, $APPDATADIR$ is "
              "appdata, $INSTALLDIR$ is the working folder");

    const char* const versionNeeded =
        "--engine-version needs an interface version, 0 to 1000, or a release from 3.5.1 on, "
        "such as 3.6.0.60";
    const struct {
        const char* option;
        const char* error;
    } refusals[] = {
        {"--engine-version x", versionNeeded},
        {"--engine-version 1001", versionNeeded},
        {"--engine-version", versionNeeded},
        {"--engine-version 3.5.0.1", versionNeeded},
        {"--engine-version 3.6.x", versionNeeded},
        {"--save-dir", "--save-dir needs a folder"},
        {"--data-dir \"\"", "--data-dir needs a folder"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.option);
        const Outcome refused =
            runTool(builtPlugin() + "case.calls " + refusal.option, testFolder("refused"));
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(linesOf(asWritten(refused.err)).at(0),
                  std::string("quillet-run: ") + refusal.error);
    }
}

// A game made for an older engine gets what one for 3.6.3 gets: the handles and texts as the
// engine of each release reads them (results kept to 32 bits before 3.6.2.7), every member
// linked (a suffix of three digits stripped by no engine before 3.6.2.4), the saves restored.
// Only the line that names the engine comes first. So does 4.0 but for the time it lets go of
// a dropped handle, at the next frame: the Dispose(false) calls are left out for it.
TEST(QuilletRunEngine, AScriptRunsOnEveryReleaseAsOnTheNewest) {
    const auto withoutDroppedHandles = [](std::string out) {
        const std::string line = "engine: Dispose(false) -> 1\n";
        for (std::size_t at; (at = out.find(line)) != std::string::npos;)
            out.erase(at, line.size());
        return out;
    };
    for (const char* example : {"logger-type", "saved-games-restore"}) {
        const std::string script =
            shellWord(std::string(QUILLET_EXAMPLES_DIR "/") + example + ".calls");
        const Outcome newest = runTool(builtPlugin() + script, testFolder("newest"));
        ASSERT_EQ(newest.status, 0) << newest.err;
        const std::string newestOut = asWritten(newest.out);
        for (const char* release : {"3.5.1.27", "3.6.0.60", "3.6.1.35", "3.6.2.6", "4.0.0.1"}) {
            SCOPED_TRACE(std::string(example) + " on " + release);
            const Outcome older = runTool(
                builtPlugin() + "--engine-version " + release + " " + script, testFolder("older"));
            ASSERT_EQ(older.status, 0) << older.err;
            const std::string olderOut = asWritten(older.out);
            const std::string named = "stand-in engine " + std::string(release) + " (interface ";
            ASSERT_EQ(olderOut.rfind(named, 0), 0u) << olderOut;
            const std::size_t rest = olderOut.find("\n\n");
            ASSERT_NE(rest, std::string::npos);
            if (std::string(release) == "4.0.0.1") {
                EXPECT_EQ(withoutDroppedHandles(olderOut.substr(rest + 2)),
                          withoutDroppedHandles(newestOut));
            } else {
                EXPECT_EQ(olderOut.substr(rest + 2), newestOut);
            }
        }
    }
}

}  // namespace
}  // namespace quillet::run
