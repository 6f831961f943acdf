#include "registry/name_index.h"

#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

constexpr uint32_t kFirstEntries = 16;

uint64_t read8(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

uint64_t read4(const char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Short names, the usual ones, are compared in two overlapping words, without a call.
bool sameBytes(const char* a, const char* b, std::size_t length) {
    if (length > 16) return std::memcmp(a, b, length) == 0;
    if (length >= 8) return read8(a) == read8(b) && read8(a + length - 8) == read8(b + length - 8);
    if (length >= 4) return read4(a) == read4(b) && read4(a + length - 4) == read4(b + length - 4);
    for (std::size_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Whole words at a time, the last one overlapping the one before when the length is not a
// multiple of eight: names are short, and hashing one must cost little more than comparing it.
uint32_t hashOf(const char* name, std::size_t length) {
    constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15u;
    uint64_t hash = length * kMultiplier;
    if (length >= 8) {
        const char* last = name + length - 8;
        for (; name < last; name += 8) hash = (hash ^ read8(name)) * kMultiplier;
        hash = (hash ^ read8(last)) * kMultiplier;
    } else if (length >= 4) {
        hash = (hash ^ (read4(name) << 32 | read4(name + length - 4))) * kMultiplier;
    } else if (length > 0) {
        const auto byte = [&](std::size_t at) {
            return static_cast<uint64_t>(static_cast<unsigned char>(name[at]));
        };
        hash = (hash ^ (byte(0) << 16 | byte(length / 2) << 8 | byte(length - 1))) * kMultiplier;
    }
    return static_cast<uint32_t>(hash >> 32 ^ hash);
}

}  // namespace

inline NameIndex::Entry& NameIndex::probe(const char* name, std::size_t length,
                                          uint32_t hash) const {
    for (uint32_t at = hash & mask_;; at = (at + 1) & mask_) {
        Entry& entry = entries_[at];
        if (!entry.logger) return entry;
        const ScriptText& held = entry.logger->scriptName();
        if (entry.hash == hash && held.size() == length && sameBytes(held.c_str(), name, length)) {
            return entry;
        }
    }
}

Logger* NameIndex::find(const char* name) const {
    if (!entries_) return nullptr;
    const std::size_t length = std::strlen(name);
    return probe(name, length, hashOf(name, length)).logger;
}

Logger* NameIndex::find(const ScriptText& name) const {
    if (!entries_) return nullptr;
    return probe(name.c_str(), name.size(), hashOf(name.c_str(), name.size())).logger;
}

void NameIndex::place(Entry entry) {
    uint32_t at = entry.hash & mask_;
    while (entries_[at].logger) at = (at + 1) & mask_;
    entries_[at] = entry;
}

bool NameIndex::reserve(int32_t names) {
    uint32_t size = kFirstEntries;
    while (size / 2 < static_cast<uint32_t>(names)) {
        if (size > UINT32_MAX / 4) return false;
        size *= 2;
    }
    if (entries_ && size <= mask_ + 1) return true;
    auto* entries = static_cast<Entry*>(std::calloc(size, sizeof(Entry)));
    if (!entries) return false;
    Entry* old = entries_;
    const uint32_t oldSize = old ? mask_ + 1 : 0;
    entries_ = entries;
    mask_ = size - 1;
    for (uint32_t i = 0; i < oldSize; ++i) {
        if (old[i].logger) place(old[i]);
    }
    std::free(old);
    return true;
}

void NameIndex::put(Logger* logger) {
    const ScriptText& name = logger->scriptName();
    const uint32_t hash = hashOf(name.c_str(), name.size());
    probe(name.c_str(), name.size(), hash) = {logger, hash};
}

void NameIndex::remove(const ScriptText& name) {
    if (!entries_) return;
    Entry* hole = &probe(name.c_str(), name.size(), hashOf(name.c_str(), name.size()));
    if (!hole->logger) return;
    // Entries after the hole that probing would no longer reach move into it, so that no
    // probe stops early at a free entry.
    uint32_t gap = static_cast<uint32_t>(hole - entries_);
    for (uint32_t at = (gap + 1) & mask_; entries_[at].logger; at = (at + 1) & mask_) {
        const uint32_t home = entries_[at].hash & mask_;
        // Whether `home` lies cyclically in (gap, at]: then the entry is reached without
        // passing the hole.
        const bool reachable = ((at - home) & mask_) < ((at - gap) & mask_);
        if (reachable) continue;
        entries_[gap] = entries_[at];
        gap = at;
    }
    entries_[gap] = {nullptr, 0};
}

void NameIndex::clear() {
    if (entries_) std::memset(entries_, 0, sizeof(Entry) * (mask_ + 1));
}

void NameIndex::release() {
    std::free(entries_);
    entries_ = nullptr;
    mask_ = 0;
}

}  // namespace quillet
