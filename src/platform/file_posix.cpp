#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"
#include "platform/own_write.h"
#include "platform/thread.h"

namespace quillet::platform {

namespace {

// Not inherited by programs the game starts; never the game's controlling terminal. Without
// waiting: a FIFO no one reads is refused (ENXIO) rather than waited on, and a write that
// finds no room in a pipe is refused (EAGAIN) rather than waits for its reader; a regular
// file's opening and writing are the same either way.
constexpr int kAlwaysFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Makes the system call `call` makes again while a signal interrupts it before it has done
// anything (it fails with EINTR): the one way every call here is retried.
template <class Call>
auto retryInterrupted(Call call) -> decltype(call()) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

int openFile(const char* path, int flags) {
    // Created readable and writable by all, as the process's umask allows, like any file the
    // game makes.
    return retryInterrupted([&] { return ::open(path, flags | kAlwaysFlags, 0666); });
}

// On Linux the system's fstat is called directly: the C library's own fstat is of a symbol
// version newer than the C library of the oldest systems the engines run on (on x86), or than
// any C library of the processor (on ARM, where it is GLIBC_2.33). The kernel fills the C
// library's struct as that is laid out for the call: stat on the 64-bit processors, stat64 on
// the 32-bit ones.
#if defined(__linux__) && (defined(__i386__) || defined(__arm__))
using KernelStatus = struct stat64;
bool readStatus(int file, KernelStatus& status) {
    return syscall(SYS_fstat64, file, &status) == 0;
}
#elif defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
using KernelStatus = struct stat;
bool readStatus(int file, KernelStatus& status) {
    return syscall(SYS_fstat, file, &status) == 0;
}
#else
using KernelStatus = struct stat;
bool readStatus(int file, KernelStatus& status) {
    return ::fstat(file, &status) == 0;
}
#endif

bool describeDescriptor(int file, FileFacts& facts) {
    KernelStatus status;
    if (!readStatus(file, status)) return false;
    facts.identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    facts.regular = S_ISREG(status.st_mode);
    facts.pipe = S_ISFIFO(status.st_mode);
    facts.size = facts.regular ? static_cast<uint64_t>(status.st_size) : 0;
    return true;
}

}  // namespace

FileHandle openForAppending(const char* path) {
    const int file = openFile(path, O_WRONLY | O_CREAT | O_APPEND);
    return file < 0 ? kNoFile : file;
}

bool describeFile(FileHandle file, FileFacts& facts) {
    return describeDescriptor(static_cast<int>(file), facts);
}

bool truncateFile(FileHandle file, const char*, const FileIdentity&) {
    return retryInterrupted([&] { return ::ftruncate(static_cast<int>(file), 0); }) == 0;
}

std::size_t readFileEnd(const char* path, const FileIdentity& identity, uint64_t size, char* bytes,
                        std::size_t room) {
    const int file = openFile(path, O_RDONLY);
    if (file < 0) return 0;
    const std::size_t count = size < room ? static_cast<std::size_t>(size) : room;
    FileFacts facts;
    bool read = describeDescriptor(file, facts) && facts.identity == identity;
    if (read) {
        read = retryInterrupted([&] {
                   return ::pread(file, bytes, count, static_cast<off_t>(size - count));
               }) == static_cast<ssize_t>(count);
    }
    const int failure = errno;
    ::close(file);
    errno = failure;
    return read ? count : 0;
}

char* absolutePathOf(const char* path) {
    // The folder as the system resolves it (links and all), and the file's own name as it is:
    // a log file that is a link is still known by its own name.
    const char* name = std::strrchr(path, '/');
    const std::size_t folderLength = name ? static_cast<std::size_t>(name - path) : 0;
    name = name ? name + 1 : path;
    char* folderName = static_cast<char*>(std::malloc(folderLength + 2));
    if (!folderName) return nullptr;
    if (folderLength > 0) {
        std::memcpy(folderName, path, folderLength);
        folderName[folderLength] = '\0';
    } else {
        std::strcpy(folderName, path[0] == '/' ? "/" : ".");
    }
    char* folder = ::realpath(folderName, nullptr);
    std::free(folderName);
    if (!folder) return nullptr;
    const std::size_t resolved = std::strlen(folder);
    const bool root = resolved > 0 && folder[resolved - 1] == '/';
    const std::size_t nameLength = std::strlen(name);
    char* full = static_cast<char*>(std::malloc(resolved + 1 + nameLength + 1));
    if (full) {
        std::memcpy(full, folder, resolved);
        std::size_t at = resolved;
        if (!root) full[at++] = '/';
        std::memcpy(full + at, name, nameLength + 1);
    }
    std::free(folder);
    return full;
}

FolderMade createFolder(const char* path) {
    if (::mkdir(path, 0777) == 0) return FolderMade::Made;
    if (errno == EEXIST) return FolderMade::Existed;
    return errno == ENOENT ? FolderMade::ParentMissing : FolderMade::Refused;
}

bool isFolder(const char* path) {
    const int failure = errno;
    const int folder = openFile(path, O_RDONLY | O_DIRECTORY);
    if (folder >= 0) ::close(folder);
    errno = failure;
    return folder >= 0;
}

bool renameReplacing(const char* from, const char* to) {
    return ::rename(from, to) == 0;
}

bool removeFile(const char* path) {
    return ::unlink(path) == 0;
}

bool removeEmptyFolder(const char* path) {
    return ::rmdir(path) == 0;
}

std::atomic<uintptr_t> ownWriteThread{0};

std::size_t writeSome(FileHandle file, const char* bytes, std::size_t length) {
    const OwnWrite writing(callingThreadTag());
    const ssize_t taken =
        retryInterrupted([&] { return ::write(static_cast<int>(file), bytes, length); });
    return taken > 0 ? static_cast<std::size_t>(taken) : 0;
}

// A write to a pipe whose reader has gone raises SIGPIPE, whose default action ends the
// process. It is held back on this thread for the write, and the one the write raised taken
// away again, so the write is only refused (EPIPE); one that was waiting before stays for the
// game. sigprocmask is the thread's own mask on Linux.
std::size_t writeSomeWithoutSignal(FileHandle file, const char* bytes, std::size_t length) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    if (sigprocmask(SIG_BLOCK, &pipeSignal, &previous) != 0) return 0;
    sigset_t pending;
    const bool waitingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    const std::size_t taken = writeSome(file, bytes, length);
    const int failure = errno;
    if (taken == 0 && failure == EPIPE && !waitingBefore) {
        const timespec noWait{0, 0};
        retryInterrupted([&] { return sigtimedwait(&pipeSignal, nullptr, &noWait); });
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = failure;
    return taken;
}

bool refusedForFileSize() {
    return errno == EFBIG;
}

bool cutFileEnd(FileHandle file, const char*, const FileIdentity&, uint64_t bytes) {
    FileFacts facts;
    if (!describeDescriptor(static_cast<int>(file), facts) || !facts.regular) return false;
    if (bytes > facts.size) return false;
    const auto size = static_cast<off_t>(facts.size - bytes);
    return retryInterrupted([&] { return ::ftruncate(static_cast<int>(file), size); }) == 0;
}

bool closeFile(FileHandle file) {
    const int before = errno;
    if (::close(static_cast<int>(file)) == 0) {
        errno = before;
        return true;
    }
    // Interrupted or not, the descriptor is gone afterwards: never closed twice.
    return errno == EINTR;
}

}  // namespace quillet::platform
