// What a logger's opening finds of the lines its file held before: how the last run that wrote
// them ended, read off the file's last line before the opening changes anything, and where
// those lines went (left in the file, moved to a numbered name, or dropped).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// The bytes of a file's end that tell how its last run ended: room for the longest stop
// marker that names a fatal event, and its line end.
constexpr std::size_t kRunEndingBytes = 128;

// LOG_RUN_NONE for an empty end, LOG_RUN_STOPPED for a last line that is the plain stop marker,
// LOG_RUN_CRASHED for one that is a stop marker naming a crash or a signal, LOG_RUN_CUT for
// anything else, a last line without its line end among them. `end` is the file's last
// `length` bytes (at most kRunEndingBytes).
int32_t runEndingOf(const char* end, std::size_t length);

struct EarlierLines {
    int32_t ending = 0;  // LOG_RUN_NONE
    // Where the lines are: kGone, kInTheFile, or the number of the name they were moved to.
    static constexpr int32_t kGone = -1;
    static constexpr int32_t kInTheFile = 0;
    int32_t place = kGone;
    // For a move that the system refused: the last part of the name the file was to take, and
    // the system's number for why; null when no move was refused.
    const char* refusedName = nullptr;
    int32_t refusedNumber = 0;
};

}  // namespace quillet
