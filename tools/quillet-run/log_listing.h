// --show-logs: the content of each log file a script named, under a heading of its name (and
// of its path, where that differs: a name with a location token). Only regular files are read,
// each up to kShownLogBytes, with a line saying how much more there is; anything else is named
// for what it is (a folder, a device, a FIFO, missing) and never opened.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quillet::run {

constexpr std::size_t kShownLogBytes = 1024 * 1024;

// `pathOf` gives the path of the file a name stands for.
void showLogFiles(const std::vector<std::string>& names,
                  const std::function<std::string(const std::string&)>& pathOf, std::ostream& out);

}  // namespace quillet::run
