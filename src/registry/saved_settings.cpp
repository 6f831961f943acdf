/*
 * Turns one logger's settings into bytes and back. The writer puts seven fields in a fixed order,
 * the size function says beforehand how much room they need, and the reader takes them in the same
 * order, testing values against their ranges as it goes. All three must change together, or the
 * fields after a mismatch are read from the wrong place.
 */
#include "registry/saved_settings.h"

#include "registry/families.h"

namespace quillet::saved {

namespace {

constexpr const char* kDataEnds = "the data ends inside a logger";

}  // namespace

// Four bytes for each of the seven settings, the prefix's four being its length; the text comes on
// top. A prefix of "Room1" gives 28 + 5 = 33.
std::size_t savedSettingsBytes(const Logger& logger) {
    return 4 * kSavedSettingCount + logger.prefix().size();
}

void encodeSettings(const Logger& logger, SavedWriter& out) {
    out.signedNumber(logger.status());
    out.signedNumber(logger.options());
    out.signedNumber(logger.baseLevel());
    out.signedNumber(logger.bufferLines());
    out.text(logger.prefix());
    out.signedNumber(logger.fileLimitKilobytes());
    out.signedNumber(logger.filesKept());
}

const char* decodeSettings(SavedReader& in, char*& texts, SavedSettings& settings) {
    if (!in.signedNumber(settings.status)) return kDataEnds;
    if (settings.status < 0 || settings.status > 255) return "a logger's status is out of range";
    if (!in.signedNumber(settings.options)) return kDataEnds;
    // The options just read get no range test: any 32-bit value is accepted.
    if (!in.signedNumber(settings.baseLevel)) return kDataEnds;
    if (!families::isLevel(settings.baseLevel)) return "a logger's base level is out of range";
    if (!in.signedNumber(settings.bufferLines)) return kDataEnds;
    if (!families::SetBufferSize::valid(settings.bufferLines)) {
        return "a logger's buffer size is out of range";
    }
    if (!in.text(settings.prefix, texts)) return kDataEnds;
    if (settings.prefix.holdsNul()) return "a logger's prefix holds a NUL byte";
    if (!in.signedNumber(settings.fileLimitKilobytes)) return kDataEnds;
    if (!families::SetFileLimit::validKilobytes(settings.fileLimitKilobytes)) {
        return "a logger's file size limit is out of range";
    }
    if (!in.signedNumber(settings.filesKept)) return kDataEnds;
    if (!families::SetFileLimit::validFilesKept(settings.filesKept)) {
        return "a logger's count of files kept is out of range";
    }
    return nullptr;
}

}  // namespace quillet::saved
