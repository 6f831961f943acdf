// Engine releases on both sides: how the plugin reads the engine's release text and what it
// concludes about results, and how the stand-in engine plays each release (its interface, how
// it reads results, how it links imports). The two are written apart, the stand-in's from the
// engine's side, and held against the same measured releases.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "fake_engine.h"
#include "host/engine_services.h"
#include "host/engine_version.h"

namespace quillet {
namespace {

using plugin_host::EngineVersion;
using plugin_host::FakeEngine;

// Results travel in pointer-sized integers, so only a 64-bit host can lose upper bits;
// expectations about such a loss depend on this.
constexpr bool kWide = sizeof(void*) == 8;

TEST(EngineRelease, TheModuleReadsTheReleaseTextAndTakesAnUnreadableOneForAnOldEngine) {
    const struct {
        const char* text;
        bool known;
        int32_t parts[4];
        bool keptTo32Bits;  // on a 64-bit engine
    } cases[] = {
        {"3.5.1.27", true, {3, 5, 1, 27}, true},
        {"3.6.0.60", true, {3, 6, 0, 60}, true},
        {"3.6.1.35", true, {3, 6, 1, 35}, true},
        {"3.6.2.6", true, {3, 6, 2, 6}, true},
        {"3.6.2.7", true, {3, 6, 2, 7}, false},
        {"3.6.2.21", true, {3, 6, 2, 21}, false},
        {"3.6.3", true, {3, 6, 3, 0}, false},
        {"4.0", true, {4, 0, 0, 0}, false},
        {"4.0.0.1 beta", true, {4, 0, 0, 1}, false},
        {"3.6.10.0", true, {3, 6, 10, 0}, false},
        {"3.6.2", true, {3, 6, 2, 0}, true},
        {nullptr, false, {0, 0, 0, 0}, true},
        {"", false, {0, 0, 0, 0}, true},
        {"v3.6.3", false, {0, 0, 0, 0}, true},
        {"3", false, {0, 0, 0, 0}, true},
        {"3.", false, {0, 0, 0, 0}, true},
        {"3..6", false, {0, 0, 0, 0}, true},
        {"3.6.2.7.1", false, {0, 0, 0, 0}, true},
        {"3.6.2.7777777777", false, {0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const host::EngineRelease release = host::readEngineRelease(c.text);
        EXPECT_EQ(release.known, c.known);
        // For an unreadable text only the known flag is checked; nothing is asked of its parts.
        if (c.known) {
            for (int part = 0; part < 4; ++part) EXPECT_EQ(release.parts[part], c.parts[part]);
        }
        // The second argument is the engine's pointer size in bytes, so both widths are tested
        // whatever the host.
        EXPECT_EQ(host::keepsResultsTo32Bits(release, 8), c.keptTo32Bits);
        EXPECT_FALSE(host::keepsResultsTo32Bits(release, 4)) << "a 32-bit engine keeps all";
    }
}

TEST(StandInRelease, AnInterfaceOrAReleaseNamesTheEngineOfEachRule) {
    const struct {
        const char* asked;
        std::optional<int32_t> interfaceVersion;  // none: refused
        const char* release;
        bool keptTo32Bits;  // on a 64-bit host
        bool shortSuffixesOnly;
    } cases[] = {
        {"18", 18, "3.4.0", true, true},
        {"25", 25, "3.5.1.27", true, true},
        {"26", 26, "3.6.0.60", true, true},
        {"27", 27, "3.6.0.60", true, true},
        {"28", 28, "3.6.1.35", true, true},
        {"30", 30, "3.6.3", false, false},
        {"3.5.1.27", 25, "3.5.1.27", true, true},
        {"3.6.0.60", 26, "3.6.0.60", true, true},
        {"3.6.1.35", 28, "3.6.1.35", true, true},
        {"3.6.2.3", 30, "3.6.2.3", true, true},
        {"3.6.2.4", 30, "3.6.2.4", true, false},
        {"3.6.2.6", 30, "3.6.2.6", true, false},
        {"3.6.2.7", 30, "3.6.2.7", false, false},
        {"4.0.0.1", 30, "4.0.0.1", false, false},
        {"3.5.0", std::nullopt, "", false, false},
        {"3.6", 26, "3.6", true, true},
        {"x", std::nullopt, "", false, false},
        {"1001", std::nullopt, "", false, false},
        {"3.6.0.", std::nullopt, "", false, false},
        {"", std::nullopt, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::optional<EngineVersion> version = EngineVersion::parse(c.asked);
        // Fatal, because the lines below read through both optionals.
        ASSERT_EQ(version.has_value(), c.interfaceVersion.has_value());
        if (!version) continue;
        EXPECT_EQ(version->interfaceVersion, *c.interfaceVersion);
        EXPECT_EQ(version->release, c.release);
        // The table speaks of a 64-bit host, while the version answers for the host the test runs
        // on.
        EXPECT_EQ(version->keepsResultsTo32Bits(), kWide && c.keptTo32Bits);
        EXPECT_EQ(version->stripsOnlyShortSuffixes(), c.shortSuffixesOnly);
        // The plugin and the stand-in agree on every release the stand-in plays.
        EXPECT_EQ(host::keepsResultsTo32Bits(host::readEngineRelease(version->release.c_str()),
                                             sizeof(void*)),
                  version->keepsResultsTo32Bits());
    }
}

// What a script function returns, set for each case; and the engine it may call.
intptr_t returned = 0;
// Has to be set before scriptFunction makes a string. It is cleared at the end of the test, since
// each engine lives for one turn of the loop only.
FakeEngine* callingEngine = nullptr;
// Chooses between a fresh string and the value in returned.
bool makesAString = false;

// Takes no arguments, matching the calls below that pass none; the globals above carry its input
// instead.
intptr_t scriptFunction() {
    if (makesAString) {
        // Creating the string through the engine's own interface is what lets the engine notice
        // that this call set its result.
        const auto create =
            host::findService(callingEngine->agsInterface(), host::kCreateScriptString);
        return reinterpret_cast<intptr_t>(create(callingEngine->agsInterface(), "made"));
    }
    return returned;
}

// Runs two releases on each side of the change. For every value the raw result stays as returned,
// and what the engine holds is either the same or its low 32 bits with the sign extended.
TEST(StandInRelease, A64BitEngineBefore3627KeepsAResultTo32BitsUnlessTheCallSetIt) {
    // 0x7fff0000 survives the cut to 32 bits. On a 64-bit host 0x80001000 turns into
    // 0xffffffff80001000, 0xfffffffc into -4, and 0x123456789000 loses its top and leaves
    // 0x56789000.
    const uint64_t values[] = {0x7fff0000, 0x80001000, 0xfffff000, 0x123456789000, 0xfffffffc};
    for (const char* release : {"3.6.0.60", "3.6.2.6", "3.6.2.7", "4.0.0.1"}) {
        SCOPED_TRACE(release);
        FakeEngine engine(*EngineVersion::ofRelease(release));
        callingEngine = &engine;
        void* const address = reinterpret_cast<void*>(&scriptFunction);
        makesAString = false;
        for (uint64_t value : values) {
            // Going through uintptr_t cuts the value to the host's width first, so a 32-bit host
            // gets a value it can return.
            returned = static_cast<intptr_t>(static_cast<uintptr_t>(value));
            const plugin_host::EngineResult result = engine.callScript(address, nullptr, 0);
            EXPECT_EQ(result.raw, returned);
            EXPECT_EQ(result.asInt(), static_cast<int32_t>(returned)) << "ints keep 32 bits";
            const intptr_t held = engine.readsResultsItsOwnWay()
                                      ? static_cast<intptr_t>(static_cast<int32_t>(returned))
                                      : returned;
            EXPECT_EQ(result.held, held) << std::hex << value;
            // Through the registered name too, as the tests call.
            engine.registrations = {{"f", address}};
            EXPECT_EQ(engine.call("f").held, held) << std::hex << value;
        }
        // A String the call made is held as it is, wherever it lies.
        makesAString = true;
        // Must be whole even on releases that cut plain results, or the text read below would come
        // from a wrong address.
        const plugin_host::EngineResult made = engine.callScript(address, nullptr, 0);
        EXPECT_TRUE(made.keptWhole());
        EXPECT_STREQ(made.asText(), "made");
        // And the next call starts afresh.
        makesAString = false;
        // This value changes when cut on a 64-bit host, so a mark left over from the string call
        // would show up as a result kept whole.
        returned = static_cast<intptr_t>(0x80001000);
        EXPECT_EQ(engine.callScript(address, nullptr, 0).keptWhole(),
                  !engine.readsResultsItsOwnWay() || !kWide);
        EXPECT_EQ(engine.strayCalls, std::vector<std::string>{});
    }
    callingEngine = nullptr;
}

// The address registered under a name without a suffix. The link test compares it and never calls
// it.
void* const kBare = reinterpret_cast<void*>(&scriptFunction);
intptr_t another() {
    return 0;
}
// A second function, so that a link to the suffixed name can be told from a link to the bare one.
void* const kFull = reinterpret_cast<void*>(&another);

// Traces the search for an import: an exact name wins, so "Logger::Log^102" links everywhere.
// Otherwise a suffix of digits may be dropped, which finds "Logger::Warn" for ^1 and ^12 on each
// release but for ^101 only from 3.6.2.4. A suffix is never added, so "Logger::Log" finds nothing,
// and "^" or "^1x" is not a suffix to drop.
TEST(StandInRelease, AnEngineBefore3624LinksAThreeDigitSuffixOnlyUnderItsFullName) {
    const struct {
        const char* import;
        void* before3624;
        void* from3624;
    } cases[] = {
        {"Logger::Warn", kBare, kBare},        {"Logger::Warn^1", kBare, kBare},
        {"Logger::Warn^12", kBare, kBare},     {"Logger::Warn^101", nullptr, kBare},
        {"Logger::Log^102", kFull, kFull},     {"Logger::Log", nullptr, nullptr},
        {"Logger::Warn^", nullptr, nullptr},   {"Logger::Warn^1x", nullptr, nullptr},
        {"Logger::Other^1", nullptr, nullptr},
    };
    for (const char* release : {"3.5.1.27", "3.6.1.35", "3.6.2.3", "3.6.2.4", "3.6.3"}) {
        SCOPED_TRACE(release);
        FakeEngine engine(*EngineVersion::ofRelease(release));
        engine.registrations = {{"Logger::Warn", kBare}, {"Logger::Log^102", kFull}};
        // The column follows the engine's own answer; that this answer fits the release is settled
        // by the table of releases above.
        const bool strict = engine.release().stripsOnlyShortSuffixes();
        for (const auto& c : cases) {
            EXPECT_EQ(engine.linkImport(c.import), strict ? c.before3624 : c.from3624) << c.import;
        }
    }
}

}  // namespace
}  // namespace quillet
