// libFuzzer target for the script message formatter, built by the fuzz preset. By hand:
//   clang++ -std=c++17 -fsanitize=fuzzer,address,undefined -Isrc fuzz/format_fuzzer.cpp \
//       src/format/*.cpp
//
// Input: one byte choosing the area size, one byte for the slot count (up to 7, as many as the
// engine passes), per slot a kind byte and its value bytes, then the format text up to a NUL,
// then NUL-separated strings that string slots point to.
//
// Ints reach %s as a script passes them, any 32-bit value; so do addresses in a page that
// cannot be read, and texts that end where such a page begins. This program is position
// independent (see fuzz/CMakeLists.txt), so that its heap, stack and image lie above 4 GiB and
// the formatter takes no 32-bit value for a text: it would otherwise read the sanitizer's own
// shadow memory below 4 GiB, which the sanitizer reports.
#include <sys/mman.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/message_format.h"

namespace {

constexpr std::size_t kEngineSlots = 7;
// The slots after the engine's seven are zero: a format with more conversions than slots then
// reads defined values (null, for %s) instead of whatever lies on the harness's stack.
constexpr std::size_t kPassedSlots = 32;  // as many as callFormatter is given below
constexpr std::size_t kGuardBytes = 64;
constexpr char kGuard = '\x5a';

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint64_t bytes(std::size_t n) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < n; ++i) value = value << 8 | byte();
        return value;
    }
    // The next text up to a NUL or the end, with its own exactly sized buffer so that the
    // address sanitizer sees any read past its terminator.
    std::vector<char> text() {
        const std::size_t start = pos_;
        while (pos_ < size_ && data_[pos_] != 0) ++pos_;
        std::vector<char> owned(data_ + start, data_ + pos_);
        owned.push_back('\0');
        if (pos_ < size_) ++pos_;
        return owned;
    }
    bool done() const { return pos_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Over-approximates where the formatter may find a %s: after any '%', skipping whatever may
// stand inside a conversion directive.
bool mayReadString(const char* format) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        const char* q = p + 1;
        while (*q != '\0' && std::strchr("-+ #0123456789.*hljztLq", *q) != nullptr) ++q;
        if (*q == 's') return true;
    }
    return false;
}

// Every '%' may take a slot and every '*' one more; the format is cut where that could need
// more slots than are passed.
void limitToPassedSlots(std::vector<char>& format) {
    std::size_t budget = 0;
    for (std::size_t i = 0; format[i] != '\0'; ++i) {
        if (format[i] == '%' || format[i] == '*') ++budget;
        if (budget > kPassedSlots) {
            format[i] = '\0';
            return;
        }
    }
}

// Two pages each, the second unreadable: the first ends in a text of "é" without a NUL
// (`unterminated`) or with one as its last byte (`terminated`).
struct EdgePages {
    static constexpr std::size_t kPage = 4096;
    char* unterminated;
    char* terminated;

    static char* map(bool nulLast) {
        void* pages =
            mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) std::abort();
        char* const first = static_cast<char*>(pages);
        for (std::size_t i = 0; i < kPage; i += 2) std::memcpy(first + i, "\xc3\xa9", 2);
        if (nulLast) first[kPage - 1] = '\0';
        if (mprotect(first + kPage, kPage, PROT_NONE) != 0) std::abort();
        return first;
    }
    static const EdgePages& get() {
        static const EdgePages pages{map(false), map(true)};
        if (reinterpret_cast<std::uintptr_t>(&pages) >> 16 >> 16 == 0) {
            std::fprintf(stderr, "format_fuzzer: this program lies below 4 GiB; link it -pie\n");
            std::abort();
        }
        return pages;
    }
};

std::size_t callFormatter(char* area, std::size_t areaSize, const char* pattern, ...) {
    std::va_list slots;
    va_start(slots, pattern);
    const std::size_t length = quillet::format::formatScriptMessage(area, areaSize, pattern, slots);
    va_end(slots);
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint8_t sizeChoice = input.byte();
    const std::size_t areaSize = sizeChoice < 128 ? 1 + sizeChoice % 64 : quillet::kMessageAreaSize;

    enum Kind { kSmall, kInt, kWide, kNull, kString, kUnreadable, kEdgeText, kKinds };
    struct Chosen {
        Kind kind;
        std::uint64_t value;
    };
    Chosen chosen[kEngineSlots] = {};
    const std::size_t slotCount = input.byte() % (kEngineSlots + 1);
    for (std::size_t i = 0; i < slotCount; ++i) {
        const auto kind = static_cast<Kind>(input.byte() % kKinds);
        std::uint64_t value = 0;
        switch (kind) {
            case kSmall:
                value = input.bytes(2);
                break;
            case kInt:
                value = input.bytes(4);
                break;
            case kWide:
                value = input.bytes(8);
                break;
            case kNull:
                break;
            case kString:
            case kEdgeText:
                value = input.byte();
                break;
            case kUnreadable:
                value = input.bytes(2);
                break;
            case kKinds:
                break;
        }
        chosen[i] = {kind, value};
    }

    std::vector<char> format = input.text();
    limitToPassedSlots(format);
    std::vector<std::vector<char>> strings;
    while (!input.done() && strings.size() < 8) strings.push_back(input.text());
    if (strings.empty()) strings.push_back(std::vector<char>{'a', 'b', 'c', '\0'});

    // A 64-bit value that may reach %s is cut to 32 bits, as a script's int is: a high one
    // could point into the sanitizer's shadow memory.
    const bool stringsRead = mayReadString(format.data());
    const EdgePages& edges = EdgePages::get();
    std::intptr_t slots[kPassedSlots] = {};
    for (std::size_t i = 0; i < slotCount; ++i) {
        const std::uint64_t value = chosen[i].value;
        switch (chosen[i].kind) {
            case kSmall:
                slots[i] = static_cast<std::intptr_t>(value);
                break;
            case kInt:
                // As the engine passes an int: sign-extended.
                slots[i] = static_cast<std::intptr_t>(static_cast<std::int32_t>(value));
                break;
            case kWide:
                slots[i] = stringsRead
                               ? static_cast<std::intptr_t>(static_cast<std::int32_t>(value))
                               : static_cast<std::intptr_t>(value);
                break;
            case kUnreadable:
                slots[i] = reinterpret_cast<std::intptr_t>(edges.unterminated + EdgePages::kPage +
                                                           value % EdgePages::kPage);
                break;
            case kEdgeText: {
                // The last 1 to 128 bytes before the unreadable page.
                char* const page = value & 1 ? edges.terminated : edges.unterminated;
                slots[i] = reinterpret_cast<std::intptr_t>(page + EdgePages::kPage - 1 -
                                                           (value >> 1) % 128);
                break;
            }
            case kNull:
                slots[i] = 0;
                break;
            case kString:
                slots[i] = reinterpret_cast<std::intptr_t>(strings[value % strings.size()].data());
                break;
            case kKinds:
                break;
        }
    }

    std::vector<char> area(areaSize + kGuardBytes, kGuard);
    const std::intptr_t* s = slots;
    const std::size_t length = callFormatter(
        area.data(), areaSize, format.data(), s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8],
        s[9], s[10], s[11], s[12], s[13], s[14], s[15], s[16], s[17], s[18], s[19], s[20], s[21],
        s[22], s[23], s[24], s[25], s[26], s[27], s[28], s[29], s[30], s[31]);

    for (std::size_t i = areaSize; i < area.size(); ++i) {
        if (area[i] != kGuard) std::abort();
    }
    if (length >= areaSize) std::abort();
    if (area[length] != '\0') std::abort();
    if (std::strlen(area.data()) != length) std::abort();
    return 0;
}
