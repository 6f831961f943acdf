// The plugin as the fault tests load and call it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plugin_host.h"

namespace quillet::faults {

// The plugin as one game run sees it: loaded at construction, unloaded (dlclose) by unload()
// or at destruction.
class Plugin {
  public:
    Plugin() {
        std::string error;
        if (!host_.start(plugin_host::defaultPluginPath(), error)) ADD_FAILURE() << error;
    }

    bool started() const { return host_.library.loaded(); }
    void unload() { host_.stop(); }

    template <class... Args>
    int32_t call(const char* name, const Args&... args) const {
        const plugin_host::EngineResult result = host_.call(name, args...);
        EXPECT_FALSE(result.isText()) << name << " answered a text where an int was due";
        return result.asInt();
    }
    template <class... Args>
    std::string text(const char* name, const Args&... args) const {
        const char* result = host_.call(name, args...).asText();
        return result ? result : "(null)";
    }

  private:
    plugin_host::PluginHost host_;
};

}  // namespace quillet::faults
