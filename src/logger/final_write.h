// What a logger's file gets in a final write (registry/final_write.h says when one runs): its
// held bytes, its buffered lines and a stop marker that names what ended the process, with
// nothing but the system's write calls (Logger::finalWrite).
#pragma once

#include <cstddef>

#include "platform/signals.h"

namespace quillet {

// The plain stop marker (Logger::kStopMarker) with the fatal event inside, before its closing
// dashes: "---- Log Stopped (crash: SIGSEGV) ----" after a crash, "---- Log Stopped (signal:
// SIGHUP) ----" after another signal that ended the process. Composed in place: nothing a
// signal handler may not call.
class NamedStopMarker {
  public:
    // Room for the longest marker and its NUL.
    static constexpr std::size_t kRoom = 96;

    NamedStopMarker(platform::FatalKind kind, const char* name);
    // NUL-terminated.
    const char* text() const { return text_; }
    std::size_t length() const { return length_; }

    // Whether the `length` bytes of `line` are such a marker, whatever event they name.
    static bool isOne(const char* line, std::size_t length);

  private:
    void add(const char* text, std::size_t length);
    void add(const char* text);

    char text_[kRoom];
    std::size_t length_ = 0;
};

}  // namespace quillet
