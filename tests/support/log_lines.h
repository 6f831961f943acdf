// What the tests expect in log files, and the fixture that makes writing them fail.
#pragma once

#include <string>

namespace quillet::test_support {

// Written out rather than taken from the code, so that a changed marker fails the tests.
inline const std::string kStart = "---- Log Started ----";
inline const std::string kStop = "---- Log Stopped ----";
// How a log file ends each line: Windows log files are written as in text mode.
#ifdef _WIN32
inline const std::string kLineEnd = "\r\n";
#else
inline const std::string kLineEnd = "\n";
#endif

// Writes to it fail with ENOSPC, as on a full disk, though opening it succeeds.
constexpr const char* kFullDisk = "/dev/full";

// A log file's own buffer (8 KiB) goes to the system only when a line does not fit in what is
// left of it, so a line longer than that, made so by this prefix, makes a refusal show up at
// that very line.
inline const std::string kLongPrefix(9000, 'p');

}  // namespace quillet::test_support
