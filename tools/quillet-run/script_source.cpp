/*
 * Feeds a script's bytes through one buffer that peek() refills by way of fill(). open() decides
 * whether the input needs a copy, fill() writes that copy while the first pass reads, and rewind()
 * then makes the copy the input. The calls must come in that order: open(), a first pass,
 * rewind(), a second pass, which can reach only as many bytes as the first pass read.
 */
#include "script_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

extern "C" {
__declspec(dllimport) unsigned long __stdcall GetTempPathA(unsigned long size, char* buffer);
__declspec(dllimport) unsigned int __stdcall GetTempFileNameA(const char* folder,
                                                              const char* prefix,
                                                              unsigned int unique, char* name);
}
#endif

namespace quillet::run {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// A new file of its own, gone when it is closed or the process ends.
std::FILE* temporaryFile() {
#ifdef _WIN32
    // The C library's tmpfile() makes its files in the root of the current drive, which few
    // may write to; the user's temporary folder is the place.
    char folder[260];
    char name[260];
    const unsigned long length = GetTempPathA(sizeof folder, folder);
    // On a buffer that is too small the call returns the size it needs, so a length of 260 or more
    // means the folder was not filled in.
    if (length == 0 || length >= sizeof folder) return nullptr;
    if (GetTempFileNameA(folder, "qrn", 0, name) == 0) return nullptr;
    std::FILE* file = std::fopen(name, "w+bD");  // D: deleted when closed
    // GetTempFileNameA with a unique number of 0 has already created the file, so it must be
    // removed when it cannot be opened.
    if (!file) std::remove(name);
    return file;
#else
    return std::tmpfile();
#endif
}

bool isRegularFile(std::FILE* file) {
    struct stat status;
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

ScriptSource::ScriptSource() : buffer_(kBufferSize) {}

ScriptSource::~ScriptSource() {
    if (ownsInput_ && input_ && input_ != copy_) std::fclose(input_);
    if (copy_) std::fclose(copy_);
}

bool ScriptSource::open(const std::string& name, std::string& error) {
    if (name == "-") {
        input_ = stdin;
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);  // the same bytes as from a file
#endif
    } else {
        input_ = std::fopen(name.c_str(), "rb");
        if (!input_) {
            error = std::strerror(errno);
            return false;
        }
        ownsInput_ = true;
    }
    if (name == "-" || !isRegularFile(input_)) {
        copy_ = temporaryFile();
        if (!copy_) {
            error = std::string("cannot make a temporary copy: ") + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool ScriptSource::rewind(std::string& error) {
    if (copy_) {
        if (ownsInput_ && input_ != copy_) std::fclose(input_);
        input_ = copy_;
        // copy_ still holds the same stream, and the destructor closes it through copy_, so it
        // must not be closed as an owned input too.
        ownsInput_ = false;
    }
    // The flush brings the copied bytes out of the stream's buffer; C also requires a flush or a
    // seek between writing a stream and reading it.
    if (std::fflush(input_) != 0 || std::fseek(input_, 0, SEEK_SET) != 0) {
        error = std::strerror(errno);
        return false;
    }
    secondPass_ = true;
    readThisPass_ = 0;
    inputEnded_ = false;
    at_ = end_ = 0;
    return true;
}

bool ScriptSource::fill(std::size_t wanted) {
    // Unread bytes move to the front to make room: with at_ 65535 and end_ 65536, peek(1) wants 2,
    // so the last byte moves to 0 and up to 65535 more are read behind it.
    if (at_ > 0) {
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(at_),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
        end_ -= at_;
        at_ = 0;
    }
    while (end_ < wanted && !inputEnded_) {
        // The second pass ends where the first one did.
        const uint64_t left = secondPass_ ? firstPassBytes_ - readThisPass_ : UINT64_MAX;
        const auto room = static_cast<std::size_t>(std::min<uint64_t>(buffer_.size() - end_, left));
        // After a first pass of 100 bytes, a file grown to 130 leaves room 0 once 100 are read
        // again, which ends the input without an error.
        const std::size_t read = room == 0 ? 0 : std::fread(&buffer_[end_], 1, room, input_);
        if (read == 0) {
            if (room != 0 && std::ferror(input_)) readError_ = std::strerror(errno);
            inputEnded_ = true;
            break;
        }
        if (!secondPass_ && copy_ && std::fwrite(&buffer_[end_], 1, read, copy_) != read) {
            readError_ = std::string("cannot copy it to a temporary file: ") + std::strerror(errno);
            inputEnded_ = true;
            break;
        }
        end_ += read;
        readThisPass_ += read;
        if (!secondPass_) firstPassBytes_ += read;
    }
    return end_ >= wanted;
}

}  // namespace quillet::run
