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
    NamedStopMarker(platform::FatalKind kind, const char* name);
    const char* text() const { return text_; }
    std::size_t length() const { return length_; }

  private:
    void add(const char* text, std::size_t length);
    void add(const char* text);

    char text_[96];
    std::size_t length_ = 0;
};

}  // namespace quillet
