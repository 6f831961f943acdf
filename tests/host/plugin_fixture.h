// The built plugin, reached only as the hosts reach it: loaded with dlopen (LoadLibrary) and
// called through its exported entry points and the addresses it registers. Each test loads
// it afresh and unloads it at the end, so no state leaks from one test to the next.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "support/temp_dir.h"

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
        return host.scriptFunction(name).call(slots.data(), slots.size());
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
