// The module's table of engine services (host/engine_services.h) against the stand-in engine,
// whose table is laid out from the engine's side: each service, called as the module calls it,
// reaches its own operation on every interface version that has it, and none is found on the
// versions that lack it. Built for every platform, so that the Windows slots and calling
// conventions are checked under Wine, 32- and 64-bit.
#include "host/engine_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_engine.h"

namespace quillet::plugin_host {

void PrintTo(const EngineLogLine& line, std::ostream* out) {
    *out << "{" << (line.level ? std::to_string(*line.level) : "no level") << ", \"" << line.format
         << "\", \"" << line.text << "\"}";
}

}  // namespace quillet::plugin_host

namespace quillet::host_test {
namespace {

using plugin_host::EngineLogLine;
using plugin_host::FakeEngine;
using Lines = std::vector<EngineLogLine>;
using Strays = std::vector<std::string>;

TEST(EngineServiceTable, EachServiceReachesItsOperationOnTheVersionsThatHaveIt) {
    for (int32_t version : {0, 10, 11, 26, 27, 28, 29, 30, 31}) {
        SCOPED_TRACE(version);
        FakeEngine engine(version);
        host::IAGSEngine* const object = engine.agsInterface();
        const auto print = findService(object, host::kPrintDebugConsole);
        const auto resolve = findService(object, host::kResolveFilePath);
        const auto log = findService(object, host::kLog);
        EXPECT_EQ(print != nullptr, version >= 11);
        EXPECT_EQ(resolve != nullptr, version >= 27);
        EXPECT_EQ(log != nullptr, version >= 29);

        Lines expected;
        if (print) {
            print(object, "to the console");
            expected.push_back({std::nullopt, "", "to the console"});
        }
        if (log) {
            // Variadic: the caller takes the arguments off the stack again.
            log(object, 4, "%s %d%%", "warned", 7);
            log(object, 6, "%s", "debug");
            expected.push_back({4, "%s %d%%", "warned 7%"});
            expected.push_back({6, "%s", "debug"});
        }
        EXPECT_EQ(engine.engineLog, expected);

        if (resolve) {
            engine.resolvePath = [](const std::string& path) { return "/saves/" + path; };
            EXPECT_EQ(resolve(object, "x.log", nullptr, 0), 13u) << "the length, NUL included";
            char cut[8] = "-------";
            EXPECT_EQ(resolve(object, "x.log", cut, sizeof cut), 8u);
            EXPECT_STREQ(cut, "/saves/");
            char whole[32];
            EXPECT_EQ(resolve(object, "x.log", whole, sizeof whole), 13u);
            EXPECT_STREQ(whole, "/saves/x.log");
            EXPECT_EQ(engine.resolveRequests, Strays(3, "x.log"));
        }
        EXPECT_EQ(engine.strayCalls, Strays{});
        EXPECT_EQ(FakeEngine::strayCallsOnNoEngine(), Strays{});
    }
}

// The managed-object services came one interface after another; from 18 on an engine has all
// the Logger type needs.
TEST(EngineServiceTable, TheManagedObjectServicesComeFromTheirInterfacesOn) {
    for (int32_t version : {14, 15, 16, 17, 18, 30}) {
        SCOPED_TRACE(version);
        FakeEngine engine(version);
        host::IAGSEngine* const object = engine.agsInterface();
        const auto registerObject = findService(object, host::kRegisterManagedObject);
        const auto addReader = findService(object, host::kAddManagedObjectReader);
        const auto registerRebuilt = findService(object, host::kRegisterUnserializedObject);
        const auto byKey = findService(object, host::kManagedObjectAddressByKey);
        const auto makeString = findService(object, host::kCreateScriptString);
        EXPECT_EQ(registerObject != nullptr, version >= 15);
        EXPECT_EQ(addReader != nullptr, version >= 15);
        EXPECT_EQ(registerRebuilt != nullptr, version >= 15);
        EXPECT_EQ(byKey != nullptr, version >= 16);
        EXPECT_EQ(makeString != nullptr, version >= 17);
        EXPECT_EQ(version >= host::kLoggerTypeSince, version >= 18);
        static const char thing[] = "a thing";
        if (registerObject && byKey) {
            const int32_t key = registerObject(object, thing, nullptr);
            EXPECT_GT(key, 0);
            EXPECT_EQ(byKey(object, key), thing);
            EXPECT_EQ(byKey(object, key + 1), nullptr);
        }
        if (addReader) addReader(object, "Thing", nullptr);
        if (makeString) {
            const char* string = makeString(object, "made");
            EXPECT_STREQ(string, "made");
            EXPECT_TRUE(engine.objects.isScriptString(string));
        }
        EXPECT_EQ(engine.strayCalls, Strays{});
        EXPECT_EQ(engine.objects.errors, Strays{});
    }
}

TEST(EngineServiceTable, FileWriteAndReadMoveTheBytesOfTheSavedGamesFile) {
    FakeEngine engine(3);
    host::IAGSEngine* const object = engine.agsInterface();
    const auto write = findService(object, host::kFileWrite);
    const auto read = findService(object, host::kFileRead);
    ASSERT_NE(write, nullptr);
    ASSERT_NE(read, nullptr);
    engine.saveFiles[7] = {};
    char bytes[] = "saved";
    EXPECT_EQ(write(object, bytes, 5, 7), 5);
    EXPECT_EQ(write(object, bytes, 2, 8), 0) << "no such file";
    EXPECT_EQ(engine.saveFiles[7].bytes, (std::vector<unsigned char>{'s', 'a', 'v', 'e', 'd'}));
    char back[4] = {};
    EXPECT_EQ(read(object, back, 3, 7), 3);
    EXPECT_EQ(std::string(back, 3), "sav");
    EXPECT_EQ(read(object, back, 3, 7), 2);
    EXPECT_EQ(read(object, back, 3, 7), 0) << "the end";
    EXPECT_EQ(engine.strayCalls, Strays{});
}

// What the table guards against, as the stand-in shows it: a slot one off, and a service
// reached on an engine too old for it.
TEST(EngineServiceTable, AWrongSlotOrAMissedVersionShowsAsAStrayCall) {
    const host::EngineService<host::LogFunction> oneOff{
        host::kLog.sinceVersion, host::kLog.windowsSlot - 1, host::kLog.otherSlot - 1};
    FakeEngine current(30);
    findService(current.agsInterface(), oneOff)(current.agsInterface(), 5, "%s", "x");
    EXPECT_EQ(current.strayCalls, Strays{"slot " + std::to_string(oneOff.slot())});

    const host::EngineService<host::LogFunction> unchecked{0, host::kLog.windowsSlot,
                                                           host::kLog.otherSlot};
    FakeEngine old(28);
    findService(old.agsInterface(), unchecked)(old.agsInterface(), 5, "%s", "x");
    EXPECT_EQ(old.strayCalls, Strays{"slot " + std::to_string(host::kLog.slot()) +
                                     ", past the table of version 28"});
    EXPECT_EQ(current.engineLog, Lines{});
    EXPECT_EQ(old.engineLog, Lines{});
}

}  // namespace
}  // namespace quillet::host_test
