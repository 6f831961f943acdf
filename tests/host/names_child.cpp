// Run by check_names.sh: in the folder given, loads the plugin as the engine does and makes a
// logger on each of the names below, UTF-8 and 8-bit ones, through a location token too, then
// deletes them all. The script then reads the names the files got from the Linux side.
// Exit code 0 when every call answered as it should; otherwise what went wrong is on stderr.
#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "engine_paths.h"
#include "logger/log_constants.h"
#include "plugin_host.h"

using namespace quillet;
using plugin_host::PluginHost;

namespace {

// Written as bytes, so that no compiler's idea of the source's encoding comes in between.
const char* const kNames[] = {
    // "journal-été-日本.log" in UTF-8, as a game in Unicode mode passes it
    "journal-\xc3\xa9t\xc3\xa9-\xe6\x97\xa5\xe6\x9c\xac.log",
    // "café.log" in the code page 1252 of Western Windows, as a game in 8-bit mode passes it
    "caf\xe9.log",
    // the saves folder below, then "日本/journal.log"
    "$SAVEGAMEDIR$/\xe6\x97\xa5\xe6\x9c\xac/journal.log",
    // "été/x.log", in a folder the script made
    "\xc3\xa9t\xc3\xa9/x.log",
};
// "sauvegardes-été": a saves folder below a player's profile folder with such a name.
const char* const kSavesFolder = "sauvegardes-\xc3\xa9t\xc3\xa9";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    PluginHost host;
    host.engine.resolveLocationsTo({kSavesFolder, "appdata", "."});
    std::string error;
    if (!host.start(plugin_host::defaultPluginPath(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
#ifdef _WIN32
    if (_chdir(argv[1]) != 0) return 4;
#else
    if (chdir(argv[1]) != 0) return 4;
#endif
    int status = 0;
    for (const char* name : kNames) {
        const int32_t id = host.call("createLogger", name, LOG_OVERWRITE).asInt();
        const char* kept = id > 0 ? host.call("getLoggerNameById", id).asText() : nullptr;
        if (id <= 0 || !kept || std::strcmp(kept, name) != 0) {
            std::fprintf(stderr, "createLogger(\"%s\") answered %d, the name then %s\n", name, id,
                         kept ? kept : "(none)");
            status = 1;
        }
        host.call("log", LOG_LEVEL_INFO, "line");
    }
    if (host.call("deleteLoggerAll").asInt() != LOG_OK) {
        std::fprintf(stderr, "deleteLoggerAll failed\n");
        status = 1;
    }
    host.stop();
    return status;
}
