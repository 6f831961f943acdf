#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

#include "platform/file.h"

namespace quillet::platform {

namespace {

// Without the right to write anywhere else, every write goes to the file's end.
constexpr DWORD kAppendOnly = FILE_APPEND_DATA;
// As the C library opens files: others may read and write them meanwhile; and rename or
// delete them too, so that a log file another program holds open can still be rotated.
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE asHandle(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

// Closes a handle of this file's own after a step that may have failed, whose error it keeps.
void closeKeepingError(FileHandle file) {
    const DWORD failure = GetLastError();
    CloseHandle(asHandle(file));
    SetLastError(failure);
}

// Windows knows a named pipe by its path alone: \\.\pipe\NAME, or \\SERVER\pipe\NAME.
bool namesPipe(const char* path) {
    if (!separatesInPath(path[0]) || !separatesInPath(path[1])) return false;
    const char* end = path + 2;
    while (*end && !separatesInPath(*end)) ++end;
    if (end == path + 2 || !*end) return false;
    const char* word = "pipe";
    for (const char* c = end + 1; *word; ++c, ++word) {
        if ((*c | 0x20) != *word) return false;
    }
    return separatesInPath(end[5]);
}

// `path` as UTF-16, when it is valid UTF-8; else it stays text of the code page.
class WidePath {
  public:
    explicit WidePath(const char* path) {
        const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
        if (length <= 0) return;
        wide_ = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<unsigned>(length)));
        if (wide_ &&
            MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide_, length) != length) {
            std::free(wide_);
            wide_ = nullptr;
        }
    }
    ~WidePath() { std::free(wide_); }
    WidePath(const WidePath&) = delete;
    WidePath& operator=(const WidePath&) = delete;

    const wchar_t* wide() const { return wide_; }

  private:
    wchar_t* wide_ = nullptr;
};

FileHandle create(const char* path, DWORD access, DWORD disposition) {
    const WidePath wide(path);
    const HANDLE file = wide.wide() ? CreateFileW(wide.wide(), access, kShareReadWrite, nullptr,
                                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
                                    : CreateFileA(path, access, kShareReadWrite, nullptr,
                                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return reinterpret_cast<FileHandle>(file);
}

// Another handle on the file at `path`, when it is still the file of `identity`.
FileHandle reopen(const char* path, const FileIdentity& identity, DWORD access) {
    const FileHandle file = create(path, access, OPEN_EXISTING);
    if (file == kNoFile) return kNoFile;
    FileFacts facts;
    if (describeFile(file, facts) && facts.identity == identity) return file;
    CloseHandle(asHandle(file));
    return kNoFile;
}

}  // namespace

FileHandle openForAppending(const char* path) {
    // A named pipe takes writes only from a handle that may write (its right to append is that
    // of making instances), and one with no instance free is refused at once (Windows never
    // waits for one here); once opened, it is told to refuse what finds no room rather than
    // wait.
    const FileHandle file =
        create(path, namesPipe(path) ? GENERIC_WRITE : kAppendOnly, OPEN_ALWAYS);
    if (file != kNoFile && GetFileType(asHandle(file)) == FILE_TYPE_PIPE) {
        DWORD mode = PIPE_NOWAIT;
        SetNamedPipeHandleState(asHandle(file), &mode, nullptr, nullptr);
    }
    return file;
}

bool describeFile(FileHandle file, FileFacts& facts) {
    const DWORD type = GetFileType(asHandle(file));
    facts.regular = type == FILE_TYPE_DISK;
    facts.pipe = type == FILE_TYPE_PIPE;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(asHandle(file), &info)) {
        // Only a file on a disk must say what it is: the others are never emptied or read.
        facts.identity = {};
        facts.size = 0;
        return !facts.regular;
    }
    facts.identity = {info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    facts.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

bool truncateFile(FileHandle, const char* path, const FileIdentity& identity) {
    // A handle that may only append cannot empty its file: one that may write does, at its
    // position 0.
    const FileHandle file = reopen(path, identity, GENERIC_WRITE);
    if (file == kNoFile) return false;
    const bool emptied = SetEndOfFile(asHandle(file)) != 0;
    closeKeepingError(file);
    return emptied;
}

std::size_t readFileEnd(const char* path, const FileIdentity& identity, uint64_t size, char* bytes,
                        std::size_t room) {
    const FileHandle file = reopen(path, identity, GENERIC_READ);
    if (file == kNoFile) return 0;
    const std::size_t count = size < room ? static_cast<std::size_t>(size) : room;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((size - count) & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>((size - count) >> 32);
    DWORD read = 0;
    const bool got =
        ReadFile(asHandle(file), bytes, static_cast<DWORD>(count), &read, &at) && read == count;
    closeKeepingError(file);
    return got ? count : 0;
}

char* absolutePathOf(const char* path) {
    // The path as it is opened: UTF-16 from UTF-8, or from the code page's text.
    const WidePath wide(path);
    wchar_t* asOpened = nullptr;
    if (!wide.wide()) {
        const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
        if (length <= 0) return nullptr;
        asOpened =
            static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<unsigned>(length)));
        if (!asOpened || MultiByteToWideChar(CP_ACP, 0, path, -1, asOpened, length) != length) {
            std::free(asOpened);
            return nullptr;
        }
    }
    const wchar_t* opened = wide.wide() ? wide.wide() : asOpened;
    char* full = nullptr;
    const DWORD needed = GetFullPathNameW(opened, 0, nullptr, nullptr);
    wchar_t* wideFull =
        needed > 0 ? static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * needed)) : nullptr;
    if (wideFull && GetFullPathNameW(opened, needed, wideFull, nullptr) + 1 == needed) {
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, wideFull, -1, nullptr, 0, nullptr, nullptr);
        full =
            length > 0 ? static_cast<char*>(std::malloc(static_cast<unsigned>(length))) : nullptr;
        if (full && WideCharToMultiByte(CP_UTF8, 0, wideFull, -1, full, length, nullptr, nullptr) !=
                        length) {
            std::free(full);
            full = nullptr;
        }
    }
    std::free(wideFull);
    std::free(asOpened);
    return full;
}

FolderMade createFolder(const char* path) {
    const WidePath wide(path);
    if ((wide.wide() ? CreateDirectoryW(wide.wide(), nullptr) : CreateDirectoryA(path, nullptr)) !=
        0) {
        return FolderMade::Made;
    }
    const DWORD failure = GetLastError();
    if (failure == ERROR_ALREADY_EXISTS) return FolderMade::Existed;
    if (failure == ERROR_PATH_NOT_FOUND) return FolderMade::ParentMissing;
    // A drive's root answers that it may not be made, though it is there.
    if (isFolder(path)) return FolderMade::Existed;
    SetLastError(failure);
    return FolderMade::Refused;
}

bool isFolder(const char* path) {
    const DWORD failure = GetLastError();
    const WidePath wide(path);
    const DWORD attributes =
        wide.wide() ? GetFileAttributesW(wide.wide()) : GetFileAttributesA(path);
    SetLastError(failure);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool renameReplacing(const char* from, const char* to) {
    const WidePath wideFrom(from);
    const WidePath wideTo(to);
    if (wideFrom.wide() && wideTo.wide()) {
        return MoveFileExW(wideFrom.wide(), wideTo.wide(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool removeFile(const char* path) {
    const WidePath wide(path);
    return (wide.wide() ? DeleteFileW(wide.wide()) : DeleteFileA(path)) != 0;
}

bool removeEmptyFolder(const char* path) {
    const WidePath wide(path);
    return (wide.wide() ? RemoveDirectoryW(wide.wide()) : RemoveDirectoryA(path)) != 0;
}

std::size_t writeSome(FileHandle file, const char* bytes, std::size_t length) {
    constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
    const auto asked = static_cast<DWORD>(length < kLargestWrite ? length : kLargestWrite);
    DWORD written = 0;
    if (!WriteFile(asHandle(file), bytes, asked, &written, nullptr)) return 0;
    return written;
}

// Windows raises no signal for a pipe whose reader has gone: the write is refused.
std::size_t writeSomeWithoutSignal(FileHandle file, const char* bytes, std::size_t length) {
    return writeSome(file, bytes, length);
}

// Windows limits no process's file sizes: a file system's own limit (4 GiB on FAT32) shows as a
// full disk, which may pass.
bool refusedForFileSize() {
    return false;
}

bool cutFileEnd(FileHandle, const char* path, const FileIdentity& identity, uint64_t bytes) {
    // As truncateFile: a handle that may only append cannot shorten its file.
    const FileHandle file = reopen(path, identity, GENERIC_WRITE);
    if (file == kNoFile) return false;
    LARGE_INTEGER size{};
    bool cut =
        GetFileSizeEx(asHandle(file), &size) && static_cast<uint64_t>(size.QuadPart) >= bytes;
    if (cut) {
        LARGE_INTEGER end{};
        end.QuadPart = size.QuadPart - static_cast<LONGLONG>(bytes);
        cut = SetFilePointerEx(asHandle(file), end, nullptr, FILE_BEGIN) &&
              SetEndOfFile(asHandle(file));
    }
    closeKeepingError(file);
    return cut;
}

bool closeFile(FileHandle file) {
    const DWORD before = GetLastError();
    if (!CloseHandle(asHandle(file))) return false;
    SetLastError(before);
    return true;
}

}  // namespace quillet::platform
