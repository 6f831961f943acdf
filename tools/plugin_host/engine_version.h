// Which engine the stand-in plays: its interface version and its release, the text the real
// engine's GetEngineVersion answers ("3.6.0.60"). The interface decides which operations its
// table has; the release how it reads what a script function returns and how it links the
// imports of a game's script, which engines of one interface do differently (every 3.6.2
// update reports 30).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::plugin_host {

struct EngineVersion {
    int32_t interfaceVersion = 30;
    std::string release = "3.6.3";
    int32_t parts[4] = {3, 6, 3, 0};
    // Whether it was asked for by its release rather than by its interface.
    bool byRelease = false;

    // The engine of `interfaceVersion`, with the release of the real engine that has it: 25 is
    // AGS 3.5.1.27, 26 and 27 3.6.0.60, 28 and 29 3.6.1.35, 30 and later 3.6.3; an older
    // interface is an engine before 3.5 ("3.4.0"), which reads as 3.5.1 does.
    static EngineVersion ofInterface(int32_t interfaceVersion);
    // The engine of `release` ("3.6.2.6", "4.0.0.1"; two to four numbers) with its interface:
    // 25 for 3.5.1, 26 for 3.6.0, 28 for 3.6.1, 30 from 3.6.2 on. None for a text that is no
    // release, or one before 3.5.1, whose interface the stand-in does not know.
    static std::optional<EngineVersion> ofRelease(const std::string& release);
    // An interface number ("26", 0 to 1000) or a release, as above.
    static std::optional<EngineVersion> parse(const std::string& text);

    // Whether the release comes before major.minor.patch.build.
    bool before(int32_t major, int32_t minor, int32_t patch, int32_t build) const;
    // A 64-bit engine before 3.6.2.7 keeps a script function's result to its low 32 bits and
    // widens them with their sign where it wants a pointer, unless the call itself set the
    // engine's return value (RegisterManagedObject, RegisterUnserializedObject,
    // GetManagedObjectAddressByKey and CreateScriptString do), which it then keeps as it is.
    bool keepsResultsTo32Bits() const;
    // An engine before 3.6.2.4, looking an import up, strips a "^N" suffix of one or two digits
    // only: "Logger::Warn^101" is found only under that very name.
    bool stripsOnlyShortSuffixes() const;
    // An engine from 4.0 on lets go of an object whose last reference the script dropped only
    // at the next frame, not at once as 3.6 does.
    bool releasesDroppedObjectsAtNextFrame() const;
};

}  // namespace quillet::plugin_host
