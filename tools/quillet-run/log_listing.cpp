#include "log_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillet::run {

namespace {

// What the listing says in place of the content of something that is no regular file.
const char* kindOf(unsigned mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
#ifndef _WIN32
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
#endif
    return "not a regular file";
}

// Opens a regular file for reading, never waiting on or touching anything else; `note` says
// why not otherwise. `size` is the file's size as it was opened.
int openRegular(const std::string& name, uint64_t& size, std::string& note) {
    struct stat status;
    if (stat(name.c_str(), &status) != 0) {
        note = errno == ENOENT ? "no such file" : std::string("cannot read: ") + strerror(errno);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        note = kindOf(status.st_mode);
        return -1;
    }
#ifdef _WIN32
    const int file = _open(name.c_str(), _O_RDONLY | _O_BINARY);
#else
    // Should it have become something else since: a FIFO opened so does not wait for a writer.
    const int file = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (file < 0) {
        note = std::string("cannot read: ") + strerror(errno);
        return -1;
    }
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        note = fstat(file, &status) != 0 ? "cannot read" : kindOf(status.st_mode);
        close(file);
        return -1;
    }
    size = static_cast<uint64_t>(status.st_size);
    return file;
}

// Up to kShownLogBytes of the file, of `size` bytes when it was opened.
std::string readShown(int file, uint64_t size) {
    std::string text(static_cast<std::size_t>(size < kShownLogBytes ? size : kShownLogBytes), '\0');
    std::size_t have = 0;
    while (have < text.size()) {
        const auto n = read(file, &text[have], static_cast<unsigned>(text.size() - have));
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    text.resize(have);
    return text;
}

}  // namespace

void showLogFiles(const std::vector<std::string>& names,
                  const std::function<std::string(const std::string&)>& pathOf, std::ostream& out) {
    for (const std::string& name : names) {
        const std::string path = pathOf(name);
        out << "\n== " << name << (path == name ? "" : " (" + path + ")") << " ==";
        uint64_t size = 0;
        std::string note;
        const int file = openRegular(path, size, note);
        if (file < 0) {
            out << " (" << note << ")\n";
            continue;
        }
        std::string text = readShown(file, size);
        close(file);
        const uint64_t shown = text.size();
#ifdef _WIN32
        // Log files end their lines in CR LF there, as the text-mode stdout does by itself.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
                text[kept++] = text[i];
            }
        }
        text.resize(kept);
#endif
        out << "\n" << text;
        if (!text.empty() && text.back() != '\n') out << "\n";
        if (size > shown) out << "(" << size - shown << " more bytes not shown)\n";
    }
    out.flush();
}

}  // namespace quillet::run
