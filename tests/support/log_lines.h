// What the tests expect in log files, and the fixture that makes writing them fail.
#pragma once

#include <string>

namespace quillet::test_support {

// Written out rather than taken from the code, so that a changed marker fails the tests.
inline const std::string kStart = "---- Log Started ----";
inline const std::string kStop = "---- Log Stopped ----";

// Writes to it fail with ENOSPC, as on a full disk, though opening it succeeds.
constexpr const char* kFullDisk = "/dev/full";

// stdio reports a failed write only when it hands its buffer (8 KiB) to the file, so a line
// longer than that, made so by this prefix, makes the failure show up at that very line.
inline const std::string kLongPrefix(9000, 'p');

}  // namespace quillet::test_support
