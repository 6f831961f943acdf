#include "log_listing.h"

#include <fstream>
#include <sstream>

namespace quillet::run {

void showLogFiles(const std::vector<std::string>& names, std::ostream& out) {
    for (const std::string& name : names) {
        out << "\n== " << name << " ==";
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            out << " (no such file)\n";
            continue;
        }
        std::ostringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        out << "\n" << text;
        if (!text.empty() && text.back() != '\n') out << "\n";
    }
    out.flush();
}

}  // namespace quillet::run
