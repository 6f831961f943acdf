#include "logger/system_file.h"

// The file calls of the Windows API this file needs.
extern "C" {
__declspec(dllimport) void* __stdcall CreateFileA(const char* path, unsigned long access,
                                                  unsigned long sharing, void* security,
                                                  unsigned long disposition, unsigned long flags,
                                                  void* modelFile);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long length,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) int __stdcall CloseHandle(void* object);
}

namespace quillet::system_file {

namespace {

constexpr unsigned long kGenericWrite = 0x40000000;
// Without the right to write anywhere else, every write goes to the file's end.
constexpr unsigned long kAppendData = 0x0004;
// As the C library opens files: others may read and write them meanwhile.
constexpr unsigned long kShareReadWrite = 0x1 | 0x2;
constexpr unsigned long kCreateAlways = 2;
constexpr unsigned long kOpenAlways = 4;
constexpr unsigned long kNormalFile = 0x80;

void* asPointer(Handle file) {
    return reinterpret_cast<void*>(file);
}

void* create(const char* path, unsigned long access, unsigned long disposition) {
    return CreateFileA(path, access, kShareReadWrite, nullptr, disposition, kNormalFile, nullptr);
}

}  // namespace

Handle openForAppending(const char* path, bool empty) {
    if (empty) {
        // Emptied by a handle of its own, as a handle that may only append cannot.
        void* emptied = create(path, kGenericWrite, kCreateAlways);
        if (emptied == asPointer(kNoFile)) return kNoFile;
        CloseHandle(emptied);
    }
    return reinterpret_cast<Handle>(create(path, kAppendData, kOpenAlways));
}

std::size_t writeSome(Handle file, const char* bytes, std::size_t length) {
    constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
    const auto asked = static_cast<unsigned long>(length < kLargestWrite ? length : kLargestWrite);
    unsigned long written = 0;
    if (!WriteFile(asPointer(file), bytes, asked, &written, nullptr)) return 0;
    return written;
}

bool close(Handle file) {
    return CloseHandle(asPointer(file)) != 0;
}

}  // namespace quillet::system_file
