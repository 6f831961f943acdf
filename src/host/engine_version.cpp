#include "host/engine_version.h"

namespace quillet::host {

namespace {

// A release text is short; a longer run of digits and dots is no release.
constexpr int kLongestNumber = 9;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

EngineRelease readEngineRelease(const char* text) {
    EngineRelease release{false, {0, 0, 0, 0}};
    if (!text) return release;
    int count = 0;
    const char* at = text;
    while (count < 4) {
        int32_t value = 0;
        int digits = 0;
        for (; isDigit(*at); ++at) {
            if (++digits > kLongestNumber) return release;
            value = value * 10 + (*at - '0');
        }
        if (digits == 0) return release;  // nothing, or a dot with no number after it
        release.parts[count++] = value;
        if (*at != '.') break;
        ++at;
    }
    // A fifth number, or a dot after the fourth, is not a release of four.
    if (isDigit(*at) || *at == '.' || count < 2) return release;
    release.known = true;
    return release;
}

bool isAtLeast(const EngineRelease& release, int32_t major, int32_t minor, int32_t patch,
               int32_t build) {
    if (!release.known) return false;
    const int32_t wanted[4] = {major, minor, patch, build};
    for (int part = 0; part < 4; ++part) {
        if (release.parts[part] != wanted[part]) return release.parts[part] > wanted[part];
    }
    return true;
}

bool keepsResultsTo32Bits(const EngineRelease& release, unsigned pointerBytes) {
    return pointerBytes > 4 && !isAtLeast(release, 3, 6, 2, 7);
}

}  // namespace quillet::host
