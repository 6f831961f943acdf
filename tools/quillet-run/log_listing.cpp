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
        std::string text = content.str();
#ifdef _WIN32
        // Log files end their lines in CR LF there, as the text-mode stdout does by itself.
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; ++at) {
            text.erase(at, 1);
        }
#endif
        out << "\n" << text;
        if (!text.empty() && text.back() != '\n') out << "\n";
    }
    out.flush();
}

}  // namespace quillet::run
