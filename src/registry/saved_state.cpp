#include "registry/saved_state.h"

#include <cstdlib>
#include <cstring>

#include "registry/crc32.h"
#include "registry/saved_games.h"

namespace quillet::saved {

namespace {

void putNumber(unsigned char*& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) *out++ = static_cast<unsigned char>(value >> (8 * i));
}

void putText(unsigned char*& out, const ScriptText& text) {
    putNumber(out, static_cast<uint32_t>(text.size()));
    std::memcpy(out, text.c_str(), text.size());
    out += text.size();
}

std::size_t payloadBytes(const LoggerRegistry& registry) {
    std::size_t bytes = 12;
    for (const Logger* logger : registry.loggers()) {
        bytes += 8 + logger->scriptName().size();
        for (const SavedSetting& setting : kSavedSettings) {
            bytes += 4 + (setting.isText ? setting.text(*logger).size() : 0);
        }
    }
    return bytes;
}

// Reads what the payload holds, never past its end.
class Reader {
  public:
    Reader(const unsigned char* bytes, std::size_t length) : at_(bytes), left_(length) {}

    std::size_t left() const { return left_; }
    bool number(uint32_t& value) {
        if (left_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at_[i]) << (8 * i);
        at_ += 4;
        left_ -= 4;
        return true;
    }
    bool signedNumber(int32_t& value) {
        uint32_t raw = 0;
        if (!number(raw)) return false;
        std::memcpy(&value, &raw, sizeof value);
        return true;
    }
    // The text's bytes are copied to `texts`, NUL-terminated, where `value` then points.
    bool text(SavedValue& value, char*& texts) {
        uint32_t length = 0;
        if (!number(length) || length > left_) return false;
        std::memcpy(texts, at_, length);
        texts[length] = '\0';
        value.text = texts;
        value.length = length;
        texts += length + 1;
        at_ += length;
        left_ -= length;
        return true;
    }

  private:
    const unsigned char* at_;
    std::size_t left_;
};

uint32_t numberAt(const unsigned char* bytes) {
    uint32_t value = 0;
    Reader(bytes, 4).number(value);
    return value;
}

bool holdsNul(const SavedValue& text) {
    return std::memchr(text.text, '\0', text.length) != nullptr;
}

// The fewest bytes one logger takes: its id, a name of one byte, and its settings, each text
// empty.
constexpr std::size_t kFewestLoggerBytes = 4 + 4 + 1 + 4 * kSavedSettingCount;

const char* decodePayload(Reader& in, SavedState& state) {
    uint32_t nextId = 0;
    uint32_t count = 0;
    if (!in.number(nextId) || !in.signedNumber(state.activeId) || !in.number(count)) {
        return "the data ends before its counts";
    }
    if (nextId < 1 || nextId > INT32_MAX) return "the next id is out of range";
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
        if (logger.name.length == 0 || holdsNul(logger.name)) {
            return "a logger's name is empty or holds a NUL byte";
        }
        for (std::size_t s = 0; s < kSavedSettingCount; ++s) {
            const SavedSetting& setting = kSavedSettings[s];
            SavedValue& value = logger.settings[s];
            const bool read =
                setting.isText ? in.text(value, texts) : in.signedNumber(value.number);
            if (!read) return "the data ends inside a logger";
            if (!setting.valid(value)) return setting.refusal;
        }
    }
    if (in.left() != 0) return "the data goes on after the last logger";
    if (!activeFound) return "the active logger is not among the saved ones";
    if (count > 0 && state.nextId <= previousId) return "the next id is not above every saved id";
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
    unsigned char* out = bytes + kHeaderBytes;
    putNumber(out, static_cast<uint32_t>(registry.createdCount()) + 1);
    const Logger* active = registry.activeLogger();
    putNumber(out, active ? static_cast<uint32_t>(active->id()) : 0);
    putNumber(out, static_cast<uint32_t>(registry.liveCount()));
    for (const Logger* logger : registry.loggers()) {
        putNumber(out, static_cast<uint32_t>(logger->id()));
        putText(out, logger->scriptName());
        for (const SavedSetting& setting : kSavedSettings) {
            if (setting.isText) {
                putText(out, setting.text(*logger));
            } else {
                putNumber(out, static_cast<uint32_t>(setting.number(*logger)));
            }
        }
    }
    unsigned char* header = bytes;
    std::memcpy(header, kTag, sizeof kTag);
    header += sizeof kTag;
    putNumber(header, kFormatVersion);
    putNumber(header, static_cast<uint32_t>(payload));
    putNumber(header, crc32(bytes + kHeaderBytes, payload));
    return bytes;
}

const char* decodeState(const unsigned char* bytes, std::size_t length, SavedState& state) {
    if (length < kHeaderBytes) return "the data is too short for its header";
    if (std::memcmp(bytes, kTag, sizeof kTag) != 0) return "the data is not Quillet's";
    if (numberAt(bytes + 4) != kFormatVersion) {
        return "the data is of a format this version of Quillet does not know";
    }
    const std::size_t payload = length - kHeaderBytes;
    if (numberAt(bytes + 8) != payload) return "the data's stated length differs from its size";
    if (numberAt(bytes + 12) != crc32(bytes + kHeaderBytes, payload)) {
        return "the data is damaged (its checksum differs)";
    }
    Reader in(bytes + kHeaderBytes, payload);
    return decodePayload(in, state);
}

}  // namespace quillet::saved
