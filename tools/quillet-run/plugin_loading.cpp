#include "plugin_loading.h"

#include <iostream>
#include <vector>

#include "crash_report.h"

#ifdef _WIN32
#include <direct.h>

extern "C" {
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameA(void* module, char* name,
                                                                 unsigned long size);
}
#else
#include <unistd.h>
#endif

namespace quillet::run {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The folder quillet-run's own file lies in; empty when the system does not say.
std::string programFolder() {
    char path[4096];
#ifdef _WIN32
    const unsigned long length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return "";
    const std::string file(path, length);
    const auto end = file.find_last_of("\\/");
#else
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return "";
    const std::string file(path, static_cast<std::size_t>(length));
    const auto end = file.rfind('/');
#endif
    return end == std::string::npos ? "" : file.substr(0, end);
}

// The working folder, as the engine's "./"; Windows' loader takes a relative path for a name to
// search, so the folder is spelt out there.
std::string workingFolderCandidate() {
#ifdef _WIN32
    char folder[4096];
    if (!_getcwd(folder, sizeof folder)) return "";
    return std::string(folder) + kSeparator + kEngineLibraryName;
#else
    return std::string("./") + kEngineLibraryName;
#endif
}

std::vector<std::string> candidates() {
    std::vector<std::string> result{kEngineLibraryName};
    const std::string workingFolder = workingFolderCandidate();
    if (!workingFolder.empty()) result.push_back(workingFolder);
    const std::string folder = programFolder();
    if (!folder.empty()) result.push_back(folder + kSeparator + kEngineLibraryName);
    return result;
}

}  // namespace

#ifdef _WIN32
const char* const kEngineLibraryName = "AGS_Quillet.dll";
#else
const char* const kEngineLibraryName = "libags_quillet.so";
#endif

bool startPlugin(plugin_host::PluginHost& host, const std::string& given, std::string& path,
                 std::string& error) {
    const CrashContext starting(std::cout, "starting the plugin -> ");
    if (!given.empty()) {
        path = given;
        return host.start(given, error);
    }
    // Holds the library found while the host loads it again, which then only counts one more
    // user of it: the plugin is initialised once.
    plugin_host::PluginLibrary found;
    std::string failures;
    for (const std::string& candidate : candidates()) {
        std::string failure;
        if (found.load(candidate, failure)) {
            path = candidate;
            return host.start(candidate, error);
        }
        failures += (failures.empty() ? "" : "; ") + failure;
    }
    error = failures + " (--plugin PATH names the library)";
    return false;
}

void stopPlugin(plugin_host::PluginHost& host) {
    const CrashContext unloading(std::cout, "unloading the plugin -> ");
    host.stop();
}

}  // namespace quillet::run
