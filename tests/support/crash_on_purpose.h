// Ways for a test program to crash on purpose, which no compiler can see through.
#pragma once

namespace quillet::test_support {

inline int* volatile nowhere = nullptr;
inline volatile int deepest = 1 << 30;

// A bad memory access: SIGSEGV, EXCEPTION_ACCESS_VIOLATION.
inline void writeNowhere() {
    *nowhere = 1;
}

// Calls itself with 4 KiB frames until the stack is used up.
inline int recurse(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth < deepest) return recurse(depth + 1) + frame[0];
    return frame[0];
}

}  // namespace quillet::test_support
