#include "log_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <io.h>

#include <string>

extern "C" {
__declspec(dllimport) int __stdcall MultiByteToWideChar(unsigned codePage, unsigned long flags,
                                                        const char* text, int size, wchar_t* wide,
                                                        int wideSize);
}
#else
#include <unistd.h>
#endif

namespace quillet::run {

namespace {

#ifdef _WIN32
// A script names its files in UTF-8, as the plugin takes them. The C library's narrow calls
// read a name in the system's code page instead, where "журнал.log" or "🎮-log.txt" is some
// other name or none: the wide calls take the name itself.
std::wstring wideName(const std::string& name) {
    constexpr unsigned kUtf8 = 65001;
    const int size = static_cast<int>(name.size());
    const int length = MultiByteToWideChar(kUtf8, 0, name.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(kUtf8, 0, name.data(), size, wide.data(), length);
    return wide;
}

using FileStatus = struct _stat64;
int statusOf(const std::string& name, FileStatus& status) {
    return _wstat64(wideName(name).c_str(), &status);
}
int statusOf(int file, FileStatus& status) {
    return _fstat64(file, &status);
}
int openForReading(const std::string& name) {
    return _wopen(wideName(name).c_str(), _O_RDONLY | _O_BINARY);
}
#else
using FileStatus = struct stat;
int statusOf(const std::string& name, FileStatus& status) {
    return stat(name.c_str(), &status);
}
int statusOf(int file, FileStatus& status) {
    return fstat(file, &status);
}
// Should it have become something else since it was looked at: a FIFO opened so does not wait
// for a writer.
int openForReading(const std::string& name) {
    return open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
#endif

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
    FileStatus status;
    if (statusOf(name, status) != 0) {
        note = errno == ENOENT ? "no such file" : std::string("cannot read: ") + strerror(errno);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        note = kindOf(status.st_mode);
        return -1;
    }
    const int file = openForReading(name);
    if (file < 0) {
        note = std::string("cannot read: ") + strerror(errno);
        return -1;
    }
    if (statusOf(file, status) != 0 || !S_ISREG(status.st_mode)) {
        note = statusOf(file, status) != 0 ? "cannot read" : kindOf(status.st_mode);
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
