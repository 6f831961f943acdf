// How a buffered line becomes bytes of the log file: its text, then the line end. On Windows
// every line feed becomes CR LF, those in the text included, as in a file written in text
// mode, which Windows log files have always been.
#pragma once

#include <cstddef>
#include <cstring>

namespace quillet {

#ifdef _WIN32

inline constexpr char kLineEnd[] = "\r\n";

// The bytes `length` bytes of `text` take in the file.
inline std::size_t textBytes(const char* text, std::size_t length) {
    std::size_t bytes = length;
    const char* end = text + length;
    while ((text = static_cast<const char*>(std::memchr(text, '\n', end - text)))) {
        ++bytes;
        ++text;
    }
    return bytes;
}

// Writes those bytes to `out` and answers where they end.
inline char* copyText(char* out, const char* text, std::size_t length) {
    const char* end = text + length;
    while (const char* feed = static_cast<const char*>(std::memchr(text, '\n', end - text))) {
        std::memcpy(out, text, feed - text);
        out += feed - text;
        *out++ = '\r';
        *out++ = '\n';
        text = feed + 1;
    }
    std::memcpy(out, text, end - text);
    return out + (end - text);
}

#else

inline constexpr char kLineEnd[] = "\n";

inline std::size_t textBytes(const char*, std::size_t length) {
    return length;
}

inline char* copyText(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

#endif

inline constexpr std::size_t kLineEndBytes = sizeof kLineEnd - 1;

// The bytes a line of `length` bytes of `text` takes in the file, its line end included.
inline std::size_t lineBytes(const char* text, std::size_t length) {
    return textBytes(text, length) + kLineEndBytes;
}

// Writes the line's bytes to `out`, which has room for lineBytes(text, length) of them.
inline void copyLine(char* out, const char* text, std::size_t length) {
    std::memcpy(copyText(out, text, length), kLineEnd, kLineEndBytes);
}

}  // namespace quillet
