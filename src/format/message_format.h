// Formatting of a script's message text with the arguments the engine passes.
//
// The engine calls a plugin function through a pointer to a function whose parameters are all
// intptr_t, so every extra argument arrives as exactly one pointer-sized slot: an int
// sign-extended, a string as a pointer, a float as its 32-bit pattern. The C library's printf
// would read doubles and 64-bit values where a script passed none, so the format is walked
// here, and every conversion takes exactly one slot.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace quillet {

// Size of each message function's text area: a formatted text holds at most 2047 bytes.
constexpr std::size_t kMessageAreaSize = 2048;

namespace format {

// Formats `pattern` with slots read one intptr_t each from `slots` into `area` (`areaSize`
// bytes, at least 1), always NUL-terminated; longer texts are cut, before a UTF-8 character
// the cut would split (utf8_cut.h). Returns the text's length. A null `pattern` gives the
// empty text.
//
// Integer conversions use a slot's low 32 bits, float conversions read them as a float; length
// modifiers change nothing. %n and unknown conversions are copied as text and take no slot.
// A %s slot that is null prints "(null)", one that points at nothing readable "(undefined)",
// and a text ends where readable memory does (readable_text.h).
std::size_t formatScriptMessage(char* area, std::size_t areaSize, const char* pattern,
                                std::va_list slots);

}  // namespace format
}  // namespace quillet
