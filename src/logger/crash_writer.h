// Writes lines to a file from a crash handler: gathered in an area of its own (on the stack
// the handler runs on) and handed to the system with nothing but its write call, however long
// a line is. Once the system refuses bytes, nothing more is written, so that no line follows a
// cut one.
#pragma once

#include <cstddef>

#include "platform/file.h"

namespace quillet {

class CrashWriter {
  public:
    explicit CrashWriter(platform::FileHandle file) : file_(file) {}
    CrashWriter(const CrashWriter&) = delete;
    CrashWriter& operator=(const CrashWriter&) = delete;

    void addLine(const char* text, std::size_t length);
    // Hands what is gathered to the system; false once it has refused anything.
    bool flush();

  private:
    static constexpr std::size_t kAreaBytes = 4096;
    // A piece of text takes at most twice its length in the file (every byte a line feed).
    static constexpr std::size_t kPiece = kAreaBytes / 2;

    void add(const char* text, std::size_t length);

    platform::FileHandle file_;
    bool refused_ = false;
    std::size_t used_ = 0;
    char area_[kAreaBytes];
};

}  // namespace quillet
