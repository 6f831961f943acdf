/*
 * Writes the registry into one checksummed block and reads such a block back into a SavedState.
 * Encoding measures the payload first, fills it logger by logger, then writes the header, which
 * needs the finished payload for its checksum. Decoding checks the header and checksum first, then
 * the counts, then each logger, ending at the first thing that does not hold. A refusal may leave
 * the state partly filled, so it is to be used only after nullptr; its destructor frees whatever
 * was allocated.
 */
#include "registry/saved_state.h"

#include <cstdlib>
#include <cstring>

#include "registry/crc32.h"
#include "registry/saved_games.h"

namespace quillet::saved {

namespace {

// Must match what encodeState writes byte for byte, since the block is allocated from this sum.
// The 12 are the next id, the active id and the count; the 8 are a logger's id and its name's
// length.
std::size_t payloadBytes(const LoggerRegistry& registry) {
    std::size_t bytes = 12;
    for (const Logger* logger : registry.loggers()) {
        bytes += 8 + logger->scriptName().size() + savedSettingsBytes(*logger);
    }
    return bytes;
}

// The fewest bytes one logger takes: its id, a name of one byte, and its settings, each text
// empty.
constexpr std::size_t kFewestLoggerBytes = 4 + 4 + 1 + 4 * kSavedSettingCount;

const char* decodePayload(SavedReader& in, SavedState& state) {
    uint32_t nextId = 0;
    uint32_t count = 0;
    if (!in.number(nextId) || !in.signedNumber(state.activeId) || !in.number(count)) {
        return "the data ends before its counts";
    }
    if (nextId < 1 || nextId > INT32_MAX) return "the next id is out of range";
    // Dividing bounds the count before anything is allocated, and cannot overflow. The fewest is 4
    // + 4 + 1 + 28 = 37 bytes, so 80 bytes left allow two loggers and a count of 3 is refused.
    if (count > in.left() / kFewestLoggerBytes) return "the count of loggers exceeds the data";
    state.nextId = static_cast<int32_t>(nextId);
    state.count = static_cast<int32_t>(count);
    if (count > 0) {
        state.loggers = static_cast<SavedLogger*>(std::calloc(count, sizeof(SavedLogger)));
        // Every text and its NUL fit in what is left, with one NUL per length field to spare.
        state.texts = static_cast<char*>(std::malloc(in.left()));
        if (!state.loggers || !state.texts) return kMemoryRanOut;
    }
    char* texts = state.texts;
    int32_t previousId = 0;
    // An active id of 0 means none, so there is nothing to look for.
    bool activeFound = state.activeId == 0;
    for (uint32_t i = 0; i < count; ++i) {
        SavedLogger& logger = state.loggers[i];
        if (!in.signedNumber(logger.id) || !in.text(logger.name, texts)) {
            return "the data ends inside a logger";
        }
        // Ids in their order, each above the one before: positive and each once.
        if (logger.id <= previousId) return "a logger's id is out of order or repeated";
        previousId = logger.id;
        activeFound |= logger.id == state.activeId;
        if (logger.name.length == 0 || logger.name.holdsNul()) {
            return "a logger's name is empty or holds a NUL byte";
        }
        if (const char* refusal = decodeSettings(in, texts, logger.settings)) return refusal;
    }
    if (in.left() != 0) return "the data goes on after the last logger";
    if (!activeFound) return "the active logger is not among the saved ones";
    // Ids rise, so previousId is the highest by now. A state without loggers skips this: any next
    // id from 1 up will do.
    if (count > 0 && state.nextId <= previousId) return "the next id is not above every saved id";
    // Both ids are positive, so the subtraction cannot overflow. With a lowest id of 1, a next id
    // of 1048577 passes and 1048578 is refused.
    if (count > 0 && state.nextId - state.loggers[0].id > kMostIdsSpanned) {
        return "the saved ids span too many ids";
    }
    return nullptr;
}

}  // namespace

SavedState::~SavedState() {
    std::free(loggers);
    std::free(texts);
}

unsigned char* encodeState(const LoggerRegistry& registry, std::size_t& length) {
    const std::size_t payload = payloadBytes(registry);
    length = kHeaderBytes + payload;
    auto* bytes = static_cast<unsigned char*>(std::malloc(length));
    if (!bytes) return nullptr;
    SavedWriter out(bytes + kHeaderBytes);
    out.number(static_cast<uint32_t>(registry.createdCount()) + 1);
    const Logger* active = registry.activeLogger();
    out.signedNumber(active ? active->id() : 0);
    out.signedNumber(registry.liveCount());
    for (const Logger* logger : registry.loggers()) {
        out.signedNumber(logger->id());
        out.text(logger->scriptName());
        encodeSettings(*logger, out);
    }
    std::memcpy(bytes, kTag, sizeof kTag);
    SavedWriter header(bytes + sizeof kTag);
    header.number(kFormatVersion);
    header.number(static_cast<uint32_t>(payload));
    header.number(crc32(bytes + kHeaderBytes, payload));
    return bytes;
}

const char* decodeState(const unsigned char* bytes, std::size_t length, SavedState& state) {
    if (length < kHeaderBytes) return "the data is too short for its header";
    if (std::memcmp(bytes, kTag, sizeof kTag) != 0) return "the data is not Quillet's";
    if (littleEndianAt(bytes + 4) != kFormatVersion) {
        return "the data is of a format this version of Quillet does not know";
    }
    const std::size_t payload = length - kHeaderBytes;
    if (littleEndianAt(bytes + 8) != payload)
        return "the data's stated length differs from its size";
    if (littleEndianAt(bytes + 12) != crc32(bytes + kHeaderBytes, payload)) {
        return "the data is damaged (its checksum differs)";
    }
    SavedReader in(bytes + kHeaderBytes, payload);
    return decodePayload(in, state);
}

}  // namespace quillet::saved
