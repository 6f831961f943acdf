#include "engine_version.h"

#include <cstdlib>

namespace quillet::plugin_host {

namespace {

// The releases measured, oldest first, with their interfaces.
struct KnownRelease {
    int32_t major, minor, patch;
    int32_t interfaceVersion;
    const char* release;  // the real engine's answer
};
const KnownRelease kReleases[] = {
    {3, 5, 1, 25, "3.5.1.27"},
    {3, 6, 0, 26, "3.6.0.60"},
    {3, 6, 1, 28, "3.6.1.35"},
    {3, 6, 2, 30, "3.6.3"},
};

// Stops after nine digits, so the value fits an int32_t: at a tenth digit `at` stands on neither a
// dot nor the end, and the number is refused.
bool readNumber(const std::string& text, std::size_t& at, int32_t& value) {
    const std::size_t start = at;
    long long number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
        number = number * 10 + (text[at++] - '0');
    }
    value = static_cast<int32_t>(number);
    return at > start && (at == text.size() || text[at] == '.');
}

// Two to four numbers joined by dots, nothing else.
bool readParts(const std::string& text, int32_t (&parts)[4]) {
    std::size_t at = 0;
    int count = 0;
    for (int32_t& part : parts) part = 0;
    while (count < 4) {
        if (!readNumber(text, at, parts[count++])) return false;
        if (at == text.size()) break;
        ++at;  // the dot
    }
    return count >= 2 && at == text.size();
}

// The first number that differs decides; equal releases are not before each other.
bool partsBefore(const int32_t (&parts)[4], const int32_t (&other)[4]) {
    for (int part = 0; part < 4; ++part) {
        if (parts[part] != other[part]) return parts[part] < other[part];
    }
    return false;
}

}  // namespace

EngineVersion EngineVersion::ofInterface(int32_t interfaceVersion) {
    EngineVersion version;
    version.interfaceVersion = interfaceVersion;
    version.release = "3.4.0";
    for (const KnownRelease& known : kReleases) {
        if (interfaceVersion >= known.interfaceVersion) version.release = known.release;
    }
    readParts(version.release, version.parts);
    return version;
}

std::optional<EngineVersion> EngineVersion::ofRelease(const std::string& release) {
    EngineVersion version;
    if (!readParts(release, version.parts)) return std::nullopt;
    version.release = release;
    version.byRelease = true;
    version.interfaceVersion = 0;
    for (const KnownRelease& known : kReleases) {
        const int32_t first[4] = {known.major, known.minor, known.patch, 0};
        if (!partsBefore(version.parts, first)) version.interfaceVersion = known.interfaceVersion;
    }
    if (version.interfaceVersion == 0) return std::nullopt;
    return version;
}

std::optional<EngineVersion> EngineVersion::parse(const std::string& text) {
    if (text.find('.') != std::string::npos) return ofRelease(text);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || value > 1000) return std::nullopt;
    return ofInterface(static_cast<int32_t>(value));
}

bool EngineVersion::before(int32_t major, int32_t minor, int32_t patch, int32_t build) const {
    const int32_t other[4] = {major, minor, patch, build};
    return partsBefore(parts, other);
}

bool EngineVersion::keepsResultsTo32Bits() const {
    // The pointer size is this process's own, so a 32-bit build answers false for every release.
    return sizeof(void*) == 8 && before(3, 6, 2, 7);
}

bool EngineVersion::stripsOnlyShortSuffixes() const {
    return before(3, 6, 2, 4);
}

bool EngineVersion::releasesDroppedObjectsAtNextFrame() const {
    return !before(4, 0, 0, 0);
}

}  // namespace quillet::plugin_host
