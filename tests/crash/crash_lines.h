// The lines crash_child logs before it crashes, for crash_test to find in the file.
#pragma once

#include <cstdio>
#include <string>

namespace quillet::crash_test {

// 150 lines of 60 bytes: more than the log file's own buffer holds, so that some reach the
// file before the crash, some wait in that buffer and the last ones in the line buffer.
constexpr int kLoggedLines = 150;

inline std::string loggedLine(int number) {
    char start[16];
    std::snprintf(start, sizeof start, "line %04d ", number);
    return start + std::string(50, 'x');
}

}  // namespace quillet::crash_test
