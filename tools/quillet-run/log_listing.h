// --show-logs: the content of each log file a script named, under a heading of its name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillet::run {

void showLogFiles(const std::vector<std::string>& names, std::ostream& out);

}  // namespace quillet::run
