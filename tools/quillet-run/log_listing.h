// --show-logs: the content of each log file a script named, under a heading of its name. Only
// regular files are read, each up to kShownLogBytes, with a line saying how much more there is;
// anything else is named for what it is (a folder, a device, a FIFO, missing) and never opened.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace quillet::run {

constexpr std::size_t kShownLogBytes = 1024 * 1024;

void showLogFiles(const std::vector<std::string>& names, std::ostream& out);

}  // namespace quillet::run
