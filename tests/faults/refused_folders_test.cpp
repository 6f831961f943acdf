// A folder on the way to a log file that the system refuses to make is the cause a refused
// opening tells: "permission denied" for a folder in a read-only one, not that a folder on the
// way does not exist, which is only what the file's own opening then meets.
//
// This program exports its own mkdir, which the plugin's calls reach (as the whole-line tests
// reach its write), and refuses the folders the test names with the cause it names; the tests
// run as root as often as not, where no folder's rights refuse anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "logger/log_constants.h"
#include "plugin_host.h"
#include "support/temp_dir.h"

namespace {

// A folder whose path ends so is refused with refusedCause; 0: none is.
const char* refusedEnding = "";
int refusedCause = 0;

bool endsWith(const char* text, const char* ending) {
    const std::size_t length = std::strlen(text);
    const std::size_t endingLength = std::strlen(ending);
    return length >= endingLength && std::strcmp(text + length - endingLength, ending) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int mkdir(const char* path,
                                                            mode_t mode) noexcept {
    if (refusedCause != 0 && endsWith(path, refusedEnding)) {
        errno = refusedCause;
        return -1;
    }
    return static_cast<int>(syscall(SYS_mkdirat, AT_FDCWD, path, mode));
}

namespace quillet {
namespace {

namespace fs = std::filesystem;

using plugin_host::slot;

TEST(RefusedFolders, AFolderTheSystemRefusesToMakeIsTheCauseTold) {
    test_support::TempDir dir;
    plugin_host::PluginHost host;
    host.engine.resolveLocationsTo({dir.path("saves"), dir.path("shared"), dir.root()});
    std::string error;
    ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    fs::create_directories(dir.path("saves/ro"));

    const struct {
        int cause;
        const char* words;
    } causes[] = {
        {EACCES, "permission denied (errno 13)"},
        {EROFS, "the disk is read-only (errno 30)"},
        {ENOSPC, "no space left on the disk (errno 28)"},
    };
    const char* const name = "$SAVEGAMEDIR$/ro/sub/deeper/x.log";
    for (const auto& c : causes) {
        SCOPED_TRACE(c.words);
        refusedEnding = "/saves/ro/sub";
        refusedCause = c.cause;
        const int32_t result = host.call("createLogger", name, LOG_APPEND).asInt();
        refusedCause = 0;
        EXPECT_EQ(result, LOG_SYS_ERROR);
        const char* reason = host.call("getLastLoggerError").asText();
        EXPECT_EQ(std::string(reason ? reason : "(null)"),
                  std::string(name) + ": a folder on the way could not be made: " + c.words);
    }
    EXPECT_FALSE(fs::exists(dir.path("saves/ro/sub")));

    // The location's own folder, refused on a fresh machine: its cause, too.
    fs::remove_all(dir.path("shared"));
    refusedEnding = "/shared";
    refusedCause = EACCES;
    EXPECT_EQ(host.call("createLogger", "$APPDATADIR$/scores.log", LOG_APPEND).asInt(),
              LOG_SYS_ERROR);
    refusedCause = 0;
    const char* reason = host.call("getLastLoggerError").asText();
    EXPECT_EQ(std::string(reason ? reason : "(null)"),
              "$APPDATADIR$/scores.log: a folder on the way could not be made: permission denied "
              "(errno 13)");
    host.stop();
}

}  // namespace
}  // namespace quillet
