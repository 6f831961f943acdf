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
    {0xC000008Du, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008Eu, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008Fu, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090u, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091u, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092u, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093u, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC00002B4u, "STATUS_FLOAT_MULTIPLE_FAULTS"},
    {0xC00002B5u, "STATUS_FLOAT_MULTIPLE_TRAPS"},
};

}  // namespace quillet::platform
