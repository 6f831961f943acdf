// The built plugin, reached only as the hosts reach it: loaded with dlopen (LoadLibrary) and
// called through its exported entry points and the addresses it registers. Each test loads
// it afresh and unloads it at the end, so no state leaks from one test to the next.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "support/temp_dir.h"

namespace quillet::plugin_host {

inline void PrintTo(const EngineVersion& version, std::ostream* out) {
    *out << version.release << " (interface " << version.interfaceVersion << ")";
}

}  // namespace quillet::plugin_host

namespace quillet::host_test {

using plugin_host::EngineResult;
using plugin_host::slot;

constexpr bool kWidePointers = sizeof(intptr_t) == 8;

// An int result must reach the engine zero-extended, or a 64-bit engine takes it for a text.
inline void expectInt(const EngineResult& result, int32_t expected, const std::string& what) {
    const intptr_t engineForm = static_cast<intptr_t>(static_cast<uint32_t>(expected));
    EXPECT_EQ(result.raw, engineForm) << what << ": expected " << expected << ", got raw 0x"
                                      << std::hex << static_cast<uint64_t>(result.raw);
    EXPECT_FALSE(result.isText()) << what;
}

// A text result must lie where a 64-bit engine recognises a text: at 4 GiB or above.
inline void expectText(const EngineResult& result, const std::string& expected,
                       const std::string& what) {
    if (kWidePointers) {
        ASSERT_TRUE(result.isText())
            << what << ": raw 0x" << std::hex << static_cast<uint64_t>(result.raw)
            << " would be read as a number";
    }
    ASSERT_NE(result.asText(), nullptr) << what;
    EXPECT_STREQ(result.asText(), expected.c_str()) << what;
}

// A text result as `engine` reads it: a 64-bit engine before AGS 3.6.2.7 must hold the address
// returned (it keeps 32 bits of it: the text must lie below 2 GiB), or a String it made in the
// call; a later one must take it for a text, as expectText says.
inline void expectTextAsRead(const plugin_host::FakeEngine& engine, const EngineResult& result,
                             const std::string& expected, const std::string& what) {
    if (!engine.readsResultsItsOwnWay()) return expectText(result, expected, what);
    ASSERT_TRUE(result.keptWhole() || engine.objects.isScriptString(result.asText()))
        << what << ": the engine keeps 0x" << std::hex << static_cast<uint64_t>(result.held)
        << " of 0x" << static_cast<uint64_t>(result.raw);
    ASSERT_NE(result.asText(), nullptr) << what;
    EXPECT_STREQ(result.asText(), expected.c_str()) << what;
}

// The stand-ins of each rule by which engines read results and link imports, as measured:
// 3.5.1, 3.6.0 and 3.6.1 (64-bit: results kept to 32 bits, short suffixes only), 3.6.2.6
// (results still kept to 32 bits), 3.6.2.7 (the first to keep pointers), 3.6.3 and 4.0.
inline std::vector<plugin_host::EngineVersion> releasesOfEachRule() {
    std::vector<plugin_host::EngineVersion> releases;
    for (const char* release :
         {"3.5.1.27", "3.6.0.60", "3.6.1.35", "3.6.2.6", "3.6.2.7", "3.6.3", "4.0.0.1"}) {
        releases.push_back(*plugin_host::EngineVersion::ofRelease(release));
    }
    return releases;
}

// A test name for a parameter: its release, or its interface ("3_6_0_60", "interface_18").
inline std::string versionName(const ::testing::TestParamInfo<plugin_host::EngineVersion>& info) {
    std::string name = info.param.byRelease
                           ? info.param.release
                           : "interface_" + std::to_string(info.param.interfaceVersion);
    for (char& c : name) c = c == '.' ? '_' : c;
    return name;
}

// The library loaded, nothing started yet.
class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library.load(plugin_host::defaultPluginPath(), error)) << error;
    }

    template <class Function>
    Function* entry(const char* name) const {
        void* address = library.symbol(name);
        EXPECT_NE(address, nullptr) << name << " is not exported";
        return reinterpret_cast<Function*>(address);
    }

    plugin_host::PluginLibrary library;
};

// The plugin started by both hosts, working in a private folder so that loggers can have
// short relative names. Whatever a test does, the plugin must reach no slot of the engine's
// table but those of the operations it means, and pass the engine where the engine takes it.
class PluginTest : public ::testing::Test {
  protected:
    explicit PluginTest(int32_t engineVersion = 30) : host(engineVersion) {}
    explicit PluginTest(const plugin_host::EngineVersion& engineVersion) : host(engineVersion) {}

    void SetUp() override {
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(dir.root());
        std::string error;
        ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    }
    void TearDown() override {
        host.library.unload();  // closes the loggers still live, as the engine's quit does
        EXPECT_EQ(host.engine.strayCalls, std::vector<std::string>{});
        EXPECT_EQ(plugin_host::FakeEngine::strayCallsOnNoEngine(), std::vector<std::string>{});
        std::filesystem::current_path(previousFolder);
    }

    // With the slots as given: the tables below hold what the engine passes.
    EngineResult call(const std::string& name, const std::vector<intptr_t>& slots = {}) const {
        return host.engine.callScript(host.scriptFunction(name), slots.data(), slots.size());
    }
    int32_t create(const char* name) {
        const int32_t id = call("createLogger", {slot(name), slot(0)}).asInt();
        EXPECT_GT(id, 0) << name;
        return id;
    }

    test_support::TempDir dir;  // declared first: the plugin is unloaded before it goes
    plugin_host::PluginHost host;
    std::filesystem::path previousFolder;
};

}  // namespace quillet::host_test
