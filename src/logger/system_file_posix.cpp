#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "logger/system_file.h"

namespace quillet::system_file {

Handle openForAppending(const char* path, bool empty) {
    // Not inherited by programs the game starts; created readable and writable by all, as the
    // process's umask allows, like any file the game makes.
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (empty ? O_TRUNC : 0);
    int file = -1;
    do {
        file = ::open(path, flags, 0666);
    } while (file < 0 && errno == EINTR);
    return file < 0 ? kNoFile : file;
}

std::size_t writeSome(Handle file, const char* bytes, std::size_t length) {
    for (;;) {
        const ssize_t taken = ::write(static_cast<int>(file), bytes, length);
        if (taken > 0) return static_cast<std::size_t>(taken);
        if (taken < 0 && errno == EINTR) continue;
        return 0;
    }
}

bool close(Handle file) {
    // Interrupted or not, the descriptor is gone afterwards: never closed twice.
    return ::close(static_cast<int>(file)) == 0 || errno == EINTR;
}

}  // namespace quillet::system_file
