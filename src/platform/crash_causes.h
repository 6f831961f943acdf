// What ends a program that crashes, by the name crash reports give it: the crash marker in the
// logs and quillet-run's report name a Windows exception alike.
#pragma once

#include <cstdint>

namespace quillet::platform {

struct CrashCause {
    uint32_t code;  // a signal's number, or an exception's code
    const char* name;
};

constexpr uint32_t kStackOverflowException = 0xC00000FDu;

inline constexpr CrashCause kWindowsExceptions[] = {
    {0xC0000005u, "EXCEPTION_ACCESS_VIOLATION"},
    {kStackOverflowException, "EXCEPTION_STACK_OVERFLOW"},
    {0xC0000094u, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095u, "EXCEPTION_INT_OVERFLOW"},
    {0xC000001Du, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000096u, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC0000006u, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC000008Cu, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0x80000002u, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003u, "EXCEPTION_BREAKPOINT"},
    {0xC0000409u, "STATUS_STACK_BUFFER_OVERRUN"},
};

}  // namespace quillet::platform
