// The log files as the plugin writes them through the system's own calls: as many open at once
// as a game wants (more than the 512 streams the C runtime allows on Windows), and their bytes
// as a file written in text mode has them, CR LF on Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logger/log_constants.h"
#include "plugin_fixture.h"
#include "support/log_lines.h"

#ifdef _WIN32
#include <atomic>
#include <thread>

extern "C" {
__declspec(dllimport) void* __stdcall CreateNamedPipeA(
    const char* name, unsigned long openMode, unsigned long pipeMode, unsigned long instances,
    unsigned long outBuffer, unsigned long inBuffer, unsigned long timeout, void* security);
__declspec(dllimport) int __stdcall PeekNamedPipe(void* pipe, void* buffer, unsigned long size,
                                                  unsigned long* read, unsigned long* available,
                                                  unsigned long* leftInMessage);
__declspec(dllimport) int __stdcall ReadFile(void* file, void* buffer, unsigned long size,
                                             unsigned long* read, void* overlapped);
__declspec(dllimport) int __stdcall CloseHandle(void* object);
__declspec(dllimport) unsigned long __stdcall GetCurrentProcessId();
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
}
#endif

namespace quillet::host_test {
namespace {

#ifdef _WIN32
// What the pipe's server end holds now, read without waiting for more.
std::string readAvailable(void* server) {
    std::string got;
    char chunk[4096];
    unsigned long available = 0;
    while (PeekNamedPipe(server, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        unsigned long read = 0;
        if (!ReadFile(server, chunk, sizeof chunk < available ? sizeof chunk : available, &read,
                      nullptr) ||
            read == 0) {
            break;
        }
        got.append(chunk, read);
    }
    return got;
}
#endif

using test_support::kLineEnd;
using test_support::kStart;
using test_support::kStop;
using test_support::lines;
using test_support::readFile;
using Lines = std::vector<std::string>;

TEST_F(PluginTest, SixHundredLoggersEachWriteTheirOwnFile) {
    constexpr int kLoggers = 600;
    for (int i = 1; i <= kLoggers; ++i) {
        const std::string name = "many" + std::to_string(i) + ".log";
        ASSERT_EQ(call("createLogger", {slot(name.c_str()), slot(LOG_OVERWRITE)}).asInt(), i);
    }
    expectInt(call("logAll", {slot(LOG_LEVEL_INFO), slot("to every file")}), LOG_OK, "logAll");
    expectInt(call("deleteLoggerAll"), LOG_OK, "deleteLoggerAll");
    const std::string expected = kStart + kLineEnd + "to every file" + kLineEnd + kStop + kLineEnd;
    for (int i = 1; i <= kLoggers; ++i) {
        ASSERT_EQ(readFile(dir.path("many" + std::to_string(i) + ".log")), expected) << i;
    }
}

// A forced write is the script asking for the system: whatever the options, the lines are in
// the file for any reader once the call returns, not waiting in the plugin's own byte buffer.
TEST_F(PluginTest, AForceInEveryFormHandsTheLinesToTheSystem) {
    const struct {
        const char* form;
        bool byId;
        bool byName;
    } forms[] = {
        {"forceLoggerBufferWriteToDisk", false, false},
        {"forceLoggerBufferWriteToDiskById", true, false},
        {"forceLoggerBufferWriteToDiskByName", false, true},
        {"forceLoggerBufferWriteToDiskAll", false, false},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        const std::string name = std::string(form.form) + ".log";
        const int32_t id = create(name.c_str());
        expectInt(call("setLoggerBufferSize", {slot(20)}), LOG_OK, "setLoggerBufferSize");
        expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("kept")}), LOG_OK, "log");
        std::vector<intptr_t> target;
        if (form.byId) target.push_back(slot(id));
        if (form.byName) target.push_back(slot(name.c_str()));
        expectInt(call(form.form, target), LOG_OK, form.form);
        EXPECT_EQ(readFile(dir.path(name)), kStart + kLineEnd + "kept" + kLineEnd);
        expectInt(call("deleteLoggerAll"), LOG_OK, "deleteLoggerAll");
    }
}

// The markers are lines like any other: a logger that is off at an opening or a closing records
// none, but what it buffered while on (the start marker included) still reaches the file; a
// cleared buffer drops what it held, the start marker included.
TEST_F(PluginTest, MarkersAreRecordedOnlyWhileTheLoggerIsOnAndGoTheWayOfTheirBuffer) {
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> calls;  // each with one int or none (-1)
        Lines first;
        Lines second;  // of moved.log, when the calls move there
    } cases[] = {
        {"on throughout", {}, {kStart, kStop}, {}},
        {"switched off before its end", {{"setLoggerStatus", 0}}, {kStart}, {}},
        {"its start written out, then off",
         {{"setLoggerBufferSize", 1}, {"setLoggerStatus", 0}},
         {kStart},
         {}},
        {"cleared after its creation", {{"clearLoggerBuffer", -1}}, {kStop}, {}},
        {"off when it moves", {{"setLoggerStatus", 0}, {"move", -1}}, {kStart}, {""}},
        {"on again after the move",
         {{"setLoggerStatus", 0}, {"move", -1}, {"setLoggerStatus", 1}},
         {kStart},
         {kStop}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.path("moved.log"));
        ASSERT_EQ(create("first.log"), 1);
        for (const auto& [function, value] : c.calls) {
            if (std::string(function) == "move") {
                expectInt(call("changeLoggerLogFile", {slot("moved.log"), slot(LOG_OVERWRITE)}),
                          LOG_OK, "changeLoggerLogFile");
            } else {
                const std::vector<intptr_t> slots =
                    value < 0 ? std::vector<intptr_t>{} : std::vector<intptr_t>{slot(value)};
                expectInt(call(function, slots), LOG_OK, function);
            }
        }
        expectInt(call("deleteLoggerAll"), LOG_OK, "deleteLoggerAll");
        EXPECT_EQ(lines(dir.path("first.log")), c.first);
        if (!c.second.empty()) {
            const Lines expected = c.second == Lines{""} ? Lines{} : c.second;
            EXPECT_EQ(lines(dir.path("moved.log")), expected);
        }
        // Ids are never handed out twice: each case starts on a freshly loaded plugin.
        host.library.unload();
        std::string error;
        ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    }
}

// A line feed inside a message ends a line in the file as the line's own end does.
TEST_F(PluginTest, LineFeedsInAMessageAreWrittenAsLineEnds) {
    ASSERT_EQ(create("feeds.log"), LOG_ID_START);
    expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("one\ntwo\n\nthree")}), LOG_OK, "log");
    expectInt(call("deleteLogger"), LOG_OK, "deleteLogger");
    EXPECT_EQ(readFile(dir.path("feeds.log")), kStart + kLineEnd + "one" + kLineEnd + "two" +
                                                   kLineEnd + kLineEnd + "three" + kLineEnd +
                                                   kStop + kLineEnd);
}

// Appending to a file whose last line has no line end (what a crash or a full disk leaves)
// ends that line first, so that the start marker stands on a line of its own; a file that
// ends its last line, or holds nothing, gets nothing more.
TEST_F(PluginTest, AppendingEndsALastLineLeftWithoutItsLineEnd) {
    const struct {
        const char* before;
        std::string after;  // before the start marker
    } cases[] = {
        {"", ""},
        {"whole\n", "whole\n"},
        {"whole\r\n", "whole\r\n"},
        {"existing 2 no newline", "existing 2 no newline" + kLineEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        { std::ofstream(dir.path("old.log"), std::ios::binary) << c.before; }
        ASSERT_EQ(call("createLogger", {slot("old.log"), slot(LOG_APPEND)}).asInt() > 0, true);
        expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("next run")}), LOG_OK, "log");
        expectInt(call("deleteLoggerAll"), LOG_OK, "deleteLoggerAll");
        EXPECT_EQ(readFile(dir.path("old.log")),
                  c.after + kStart + kLineEnd + "next run" + kLineEnd + kStop + kLineEnd);
    }
}

// Loggers on one file, however its name is spelt, never erase each other's lines: a logger
// opening it with LOG_OVERWRITE while another has it open adds to it instead. Once no logger
// has it open, LOG_OVERWRITE empties it again, also when a logger moves onto its own file.
TEST_F(PluginTest, OverwritingAFileAnotherLoggerHasOpenErasesNothing) {
    std::filesystem::create_directory(dir.path("sub"));
    std::vector<std::string> spellings = {dir.path("victim.log"), "./victim.log",
                                          "sub/../victim.log"};
#ifdef _WIN32
    spellings.push_back(".\\sub\\..\\VICTIM.LOG");  // file names ignore case there
#else
    std::ofstream(dir.path("victim.log")).close();
    std::filesystem::create_symlink("victim.log", dir.path("symlink.log"));
    std::filesystem::create_hard_link(dir.path("victim.log"), dir.path("hardlink.log"));
    spellings.push_back("symlink.log");
    spellings.push_back("hardlink.log");
#endif
    for (const std::string& other : spellings) {
        SCOPED_TRACE(other);
        { std::ofstream(dir.path("victim.log"), std::ios::binary) << "previous run\n"; }
        const int32_t a = call("createLogger", {slot("victim.log"), slot(LOG_OVERWRITE)}).asInt();
        ASSERT_GT(a, 0);
        expectInt(call("setLoggerOptionsById", {slot(a), slot(LOG_OPT_FLUSH)}), LOG_OK, "options");
        expectInt(call("logById", {slot(a), slot(LOG_LEVEL_INFO), slot("a1")}), LOG_OK, "logById");
        expectInt(call("forceLoggerBufferWriteToDiskById", {slot(a)}), LOG_OK, "write a's lines");

        const int32_t b = call("createLogger", {slot(other.c_str()), slot(LOG_OVERWRITE)}).asInt();
        ASSERT_GT(b, 0);
        expectInt(call("logById", {slot(b), slot(LOG_LEVEL_INFO), slot("b1")}), LOG_OK, "logById");
        // a moves onto its own file while b has it open: nothing is erased either.
        expectInt(
            call("changeLoggerLogFileById", {slot(a), slot("victim.log"), slot(LOG_OVERWRITE)}),
            LOG_OK, "changeLoggerLogFileById");
        expectInt(call("deleteLoggerById", {slot(b)}), LOG_OK, "deleteLoggerById");
        EXPECT_EQ(lines(dir.path("victim.log")), (Lines{kStart, "a1", kStop, kStart, "b1", kStop}));

        // a alone: moving onto its own file empties it and begins again.
        expectInt(
            call("changeLoggerLogFileById", {slot(a), slot(other.c_str()), slot(LOG_OVERWRITE)}),
            LOG_OK, "changeLoggerLogFileById");
        expectInt(call("deleteLoggerAll"), LOG_OK, "deleteLoggerAll");
        EXPECT_EQ(lines(dir.path("victim.log")), (Lines{kStart, kStop}));
    }
}

#ifdef _WIN32
// A named pipe as a log file: one with no server is refused at once (Windows never waits for
// an instance here), and one whose server reads nothing refuses writes once it is full rather
// than make the game wait; they go on once it has read.
TEST_F(PluginTest, AWindowsPipeIsNeverWaitedOn) {
    const std::string name = "\\\\.\\pipe\\quillet-log-" + std::to_string(GetCurrentProcessId());
    expectInt(call("createLogger", {slot(name.c_str()), slot(LOG_OVERWRITE)}), LOG_SYS_ERROR,
              "createLogger with no server");

    // PIPE_ACCESS_INBOUND; byte mode, waiting reads. Room enough for what the logger hands
    // over at once (Wine takes a write to a full pipe whole or not at all).
    constexpr unsigned long kInbound = 1;
    constexpr unsigned long kRoom = 65536;
    void* const server = CreateNamedPipeA(name.c_str(), kInbound, 0, 1, kRoom, kRoom, 0, nullptr);
    ASSERT_NE(server, reinterpret_cast<void*>(intptr_t{-1}));
    ASSERT_EQ(create(name.c_str()), 1);
    expectInt(call("setLoggerBufferSize", {slot(1)}), LOG_OK, "setLoggerBufferSize");
    expectInt(call("setLoggerOptions", {slot(LOG_OPT_FLUSH)}), LOG_OK, "setLoggerOptions");

    // Should a write wait after all, the server starts reading after a few seconds, so that
    // the test fails rather than hangs.
    std::atomic<bool> finished{false};
    std::atomic<bool> rescued{false};
    std::thread rescue([&] {
        for (int i = 0; i < 500 && !finished; ++i) Sleep(10);
        if (finished) return;
        rescued = true;
        while (!finished) readAvailable(server);
    });
    int refused = 0;
    const std::string line(999, 'x');
    for (int i = 0; i < 200; ++i) {
        refused += call("log", {slot(LOG_LEVEL_INFO), slot(line.c_str())}).asInt() == LOG_SYS_ERROR;
    }
    finished = true;
    rescue.join();
    EXPECT_FALSE(rescued) << "a write waited for the server";
    EXPECT_GT(refused, 0) << "the pipe never filled";

    // The server catches up a pipe's worth at a time, and the lines that waited follow, whole.
    std::string received;
    int32_t forced = LOG_SYS_ERROR;
    for (int i = 0; i < 100 && forced != LOG_OK; ++i) {
        received += readAvailable(server);
        forced = call("forceLoggerBufferWriteToDisk").asInt();
    }
    received += readAvailable(server);
    EXPECT_EQ(forced, LOG_OK);
    std::size_t lineCount = 0;
    for (std::size_t at = 0; at < received.size(); ++lineCount) {
        const std::size_t end = received.find(kLineEnd, at);
        ASSERT_NE(end, std::string::npos) << "the last line is cut";
        EXPECT_EQ(received.substr(at, end - at), lineCount == 0 ? kStart : line);
        at = end + kLineEnd.size();
    }
    EXPECT_GT(lineCount, 4u);

    CloseHandle(server);
    expectInt(call("log", {slot(LOG_LEVEL_INFO), slot("no one reads this")}), LOG_SYS_ERROR,
              "log with the server gone");
    expectInt(call("deleteLogger"), LOG_SYS_ERROR, "deleteLogger");
}
#endif

}  // namespace
}  // namespace quillet::host_test
