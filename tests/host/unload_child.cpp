// Run by unload_test: loads the plugin as the engine does, leaves three loggers live in the
// folder given, and then ends the way the first argument says:
//   unload   unloads the library (dlclose, FreeLibrary), as the engine does at every quit,
//            then returns
//   exit     calls exit(0) with the library still loaded
//   return   returns from main with the library still loaded
// Exit code 0 when it got that far; other codes name what went wrong before.
#ifdef _WIN32
extern "C" __declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include "plugin_host.h"

namespace {

using quillet::plugin_host::PluginHost;

enum ExitCode { kDone = 0, kUsage = 2, kNoPlugin = 3, kSetUpFailed = 4, kStillLoaded = 5 };

// Never deleted: only the mode decides how the library goes. Held here rather than on the
// stack so that leak checkers still see it after main returns.
PluginHost* host = nullptr;

[[noreturn]] void exitWithLibraryLoaded() {
    std::exit(kDone);
}

// Whether the library at `path` is still mapped into this process.
bool stillLoaded(const std::string& path) {
#ifdef _WIN32
    // Modules are known by their file names.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return GetModuleHandleA(name.c_str()) != nullptr;
#else
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return kUsage;
    const std::string mode = argv[1];
    const std::string dir = argv[2];

    host = new PluginHost;
    std::string error;
    if (!host->start(quillet::plugin_host::defaultPluginPath(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kNoPlugin;
    }
    auto call = [](const char* name, const auto&... args) {
        return host->call(name, args...).asInt();
    };
    const std::string buffered = dir + "/buffered.log";
    const std::string disabled = dir + "/disabled.log";
    const std::string written = dir + "/written.log";

    // Buffers of 4 lines, the start marker being the first.
    const int32_t b = call("createLogger", buffered, 0);
    const int32_t d = call("createLogger", disabled, 0);
    const int32_t w = call("createLogger", written, 0);
    bool ok = b > 0 && d > 0 && w > 0;
    for (const char* text : {"one", "two"}) ok &= call("logById", b, 1, text) == 0;
    ok &= call("logById", d, 1, "kept") == 0;
    ok &= call("setLoggerStatusById", d, 0) == 0;
    ok &= call("logById", d, 1, "dropped") == -5;
    for (const char* text : {"a", "b", "c"}) ok &= call("logById", w, 1, text) == 0;
    ok &= call("getLoggerBufferLinesUsedById", b) == 3;
    ok &= call("getLoggerBufferLinesUsedById", d) == 2;
    ok &= call("getLoggerBufferLinesUsedById", w) == 0;
    if (!ok) return kSetUpFailed;

    if (mode == "unload") {
        host->library.unload();
        // Still mapped would mean the engine's next start finds the old loggers.
        if (stillLoaded(quillet::plugin_host::defaultPluginPath())) return kStillLoaded;
        return kDone;
    }
    if (mode == "exit") exitWithLibraryLoaded();
    if (mode == "return") return kDone;
    return kUsage;
}
