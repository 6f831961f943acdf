/*
 * Hands the run's folders to the fake engine, describes that engine in text, and works out log
 * file paths from the same options. One interface version check decides both the description and
 * the paths, so the two agree.
 */
#include "stand_in_engine.h"

#include "engine_paths.h"

namespace quillet::run {

namespace {

bool resolves(const Options& options) {
    return options.engineVersion.interfaceVersion >= plugin_host::kResolveFilePathSince;
}

// Only an exact "." is reworded; "./" or an empty string is shown as it stands.
std::string shownFolder(const std::string& folder) {
    return folder == "." ? "the working folder" : folder;
}

}  // namespace

// The folders are passed on whatever the interface version; no check is made here.
void setUpEngine(plugin_host::FakeEngine& engine, const Options& options) {
    engine.resolveLocationsTo(options.folders);
}

std::string describeEngine(const Options& options) {
    const plugin_host::EngineVersion& version = options.engineVersion;
    const std::string engine =
        version.byRelease
            ? "stand-in engine " + version.release + " (interface " +
                  std::to_string(version.interfaceVersion) + ")"
            : "stand-in engine of interface " + std::to_string(version.interfaceVersion);
    if (!resolves(options)) {
        return engine + ", which resolves no location token ($SAVEGAMEDIR$, $APPDATADIR$, " +
               "$INSTALLDIR$)";
    }
    return engine + ": $SAVEGAMEDIR$ is " + shownFolder(options.folders.saves) +
           ", $APPDATADIR$ is " + shownFolder(options.folders.appData) + ", $INSTALLDIR$ is " +
           shownFolder(options.folders.install);
}

std::string logFilePath(const Options& options, const std::string& name) {
    // Below the threshold the name comes back unchanged, so "$SAVEGAMEDIR$/game.log" keeps its
    // token.
    return resolves(options) ? plugin_host::resolveAsEngine(options.folders, name) : name;
}

}  // namespace quillet::run
