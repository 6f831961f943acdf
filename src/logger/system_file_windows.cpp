#include <cstdlib>

#include "logger/system_file.h"

// The calls and records of the Windows API this file needs.
extern "C" {
struct QuilletFileInformation {  // BY_HANDLE_FILE_INFORMATION
    unsigned long attributes;
    unsigned long times[6];  // created, accessed and written, as FILETIMEs
    unsigned long volumeSerialNumber;
    unsigned long sizeHigh;
    unsigned long sizeLow;
    unsigned long links;
    unsigned long indexHigh;
    unsigned long indexLow;
};
struct QuilletOverlapped {  // OVERLAPPED
    uintptr_t internal;
    uintptr_t internalHigh;
    unsigned long offset;
    unsigned long offsetHigh;
    void* event;
};

__declspec(dllimport) void* __stdcall CreateFileA(const char* path, unsigned long access,
                                                  unsigned long sharing, void* security,
                                                  unsigned long disposition, unsigned long flags,
                                                  void* modelFile);
__declspec(dllimport) void* __stdcall CreateFileW(const wchar_t* path, unsigned long access,
                                                  unsigned long sharing, void* security,
                                                  unsigned long disposition, unsigned long flags,
                                                  void* modelFile);
__declspec(dllimport) int __stdcall CreateDirectoryA(const char* path, void* security);
__declspec(dllimport) int __stdcall CreateDirectoryW(const wchar_t* path, void* security);
__declspec(dllimport) int __stdcall MultiByteToWideChar(unsigned codePage, unsigned long flags,
                                                        const char* text, int length, wchar_t* wide,
                                                        int wideLength);
__declspec(dllimport) int __stdcall GetFileInformationByHandle(void* file,
                                                               QuilletFileInformation* info);
__declspec(dllimport) unsigned long __stdcall GetFileType(void* file);
__declspec(dllimport) int __stdcall SetEndOfFile(void* file);
__declspec(dllimport) int __stdcall SetNamedPipeHandleState(void* pipe, unsigned long* mode,
                                                            unsigned long* collectionCount,
                                                            unsigned long* timeout);
__declspec(dllimport) int __stdcall ReadFile(void* file, void* bytes, unsigned long length,
                                             unsigned long* read, QuilletOverlapped* overlapped);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long length,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) int __stdcall CloseHandle(void* object);
}

namespace quillet::system_file {

namespace {

constexpr unsigned long kGenericRead = 0x80000000;
constexpr unsigned long kGenericWrite = 0x40000000;
// Without the right to write anywhere else, every write goes to the file's end.
constexpr unsigned long kAppendData = 0x0004;
// As the C library opens files: others may read and write them meanwhile.
constexpr unsigned long kShareReadWrite = 0x1 | 0x2;
constexpr unsigned long kOpenExisting = 3;
constexpr unsigned long kOpenAlways = 4;
constexpr unsigned long kNormalFile = 0x80;
constexpr unsigned kUtf8 = 65001;
constexpr unsigned long kRefuseInvalidCharacters = 0x8;
constexpr unsigned long kDiskFile = 1;
constexpr unsigned long kPipeFile = 3;
constexpr unsigned long kPipeNoWait = 1;

void* asPointer(Handle file) {
    return reinterpret_cast<void*>(file);
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Windows knows a named pipe by its path alone: \\.\pipe\NAME, or \\SERVER\pipe\NAME.
bool namesPipe(const char* path) {
    if (!isSeparator(path[0]) || !isSeparator(path[1])) return false;
    const char* end = path + 2;
    while (*end && !isSeparator(*end)) ++end;
    if (end == path + 2 || !*end) return false;
    const char* word = "pipe";
    for (const char* c = end + 1; *word; ++c, ++word) {
        if ((*c | 0x20) != *word) return false;
    }
    return isSeparator(end[5]);
}

// `path` as UTF-16, when it is valid UTF-8; else it stays text of the code page.
class WidePath {
  public:
    explicit WidePath(const char* path) {
        const int length =
            MultiByteToWideChar(kUtf8, kRefuseInvalidCharacters, path, -1, nullptr, 0);
        if (length <= 0) return;
        wide_ = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<unsigned>(length)));
        if (wide_ && MultiByteToWideChar(kUtf8, kRefuseInvalidCharacters, path, -1, wide_,
                                         length) != length) {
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

Handle create(const char* path, unsigned long access, unsigned long disposition) {
    const WidePath wide(path);
    void* const file = wide.wide() ? CreateFileW(wide.wide(), access, kShareReadWrite, nullptr,
                                                 disposition, kNormalFile, nullptr)
                                   : CreateFileA(path, access, kShareReadWrite, nullptr,
                                                 disposition, kNormalFile, nullptr);
    return reinterpret_cast<Handle>(file);
}

// Another handle on the file at `path`, when it is still the file of `identity`.
Handle reopen(const char* path, const Identity& identity, unsigned long access) {
    const Handle file = create(path, access, kOpenExisting);
    if (file == kNoFile) return kNoFile;
    Facts facts;
    if (describe(file, facts) && facts.identity == identity) return file;
    CloseHandle(asPointer(file));
    return kNoFile;
}

}  // namespace

Handle openForAppending(const char* path) {
    // A named pipe takes writes only from a handle that may write (its right to append is that
    // of making instances), and one with no instance free is refused at once (Windows never
    // waits for one here); once opened, it is told to refuse what finds no room rather than
    // wait.
    const Handle file = create(path, namesPipe(path) ? kGenericWrite : kAppendData, kOpenAlways);
    if (file != kNoFile && GetFileType(asPointer(file)) == kPipeFile) {
        unsigned long mode = kPipeNoWait;
        SetNamedPipeHandleState(asPointer(file), &mode, nullptr, nullptr);
    }
    return file;
}

bool describe(Handle file, Facts& facts) {
    const unsigned long type = GetFileType(asPointer(file));
    facts.regular = type == kDiskFile;
    facts.pipe = type == kPipeFile;
    QuilletFileInformation info;
    if (!GetFileInformationByHandle(asPointer(file), &info)) {
        // Only a file on a disk must say what it is: the others are never emptied or read.
        facts.identity = {};
        facts.size = 0;
        return !facts.regular;
    }
    facts.identity = {info.volumeSerialNumber,
                      (static_cast<uint64_t>(info.indexHigh) << 32) | info.indexLow};
    facts.size = (static_cast<uint64_t>(info.sizeHigh) << 32) | info.sizeLow;
    return true;
}

bool empty(Handle, const char* path, const Identity& identity) {
    // A handle that may only append cannot empty its file: one that may write does, at its
    // position 0.
    const Handle file = reopen(path, identity, kGenericWrite);
    if (file == kNoFile) return false;
    const bool emptied = SetEndOfFile(asPointer(file)) != 0;
    CloseHandle(asPointer(file));
    return emptied;
}

bool readLastByte(const char* path, const Identity& identity, uint64_t size, char& byte) {
    const Handle file = reopen(path, identity, kGenericRead);
    if (file == kNoFile) return false;
    QuilletOverlapped at{};
    at.offset = static_cast<unsigned long>((size - 1) & 0xffffffffu);
    at.offsetHigh = static_cast<unsigned long>((size - 1) >> 32);
    unsigned long read = 0;
    const bool got = ReadFile(asPointer(file), &byte, 1, &read, &at) && read == 1;
    CloseHandle(asPointer(file));
    return got;
}

bool createFolder(const char* path) {
    const WidePath wide(path);
    return (wide.wide() ? CreateDirectoryW(wide.wide(), nullptr)
                        : CreateDirectoryA(path, nullptr)) != 0;
}

std::size_t writeSome(Handle file, const char* bytes, std::size_t length) {
    constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
    const auto asked = static_cast<unsigned long>(length < kLargestWrite ? length : kLargestWrite);
    unsigned long written = 0;
    if (!WriteFile(asPointer(file), bytes, asked, &written, nullptr)) return 0;
    return written;
}

// Windows raises no signal for a pipe whose reader has gone: the write is refused.
std::size_t writeSomeToPipe(Handle file, const char* bytes, std::size_t length) {
    return writeSome(file, bytes, length);
}

bool close(Handle file) {
    return CloseHandle(asPointer(file)) != 0;
}

}  // namespace quillet::system_file
