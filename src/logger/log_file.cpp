#include "logger/log_file.h"

#include "logger/log_constants.h"

namespace quillet {

namespace {

#ifdef _WIN32
constexpr std::size_t kLineEndBytes = 2;  // text mode writes CR LF
#else
constexpr std::size_t kLineEndBytes = 1;
#endif

// The stream is this logger's alone, and the engine calls the plugin from its one script
// thread: locking the stream for every line buys nothing and costs a good part of the write.
#ifdef __GLIBC__
bool putText(const char* text, std::size_t length, std::FILE* stream) {
    return fwrite_unlocked(text, 1, length, stream) == length;
}
bool putLineEnd(std::FILE* stream) {
    return putc_unlocked('\n', stream) != EOF;
}
#else
bool putText(const char* text, std::size_t length, std::FILE* stream) {
    return std::fwrite(text, 1, length, stream) == length;
}
bool putLineEnd(std::FILE* stream) {
    return std::fputc('\n', stream) != EOF;
}
#endif

}  // namespace

bool LogFile::open(const char* path, int32_t mode) {
    close();
    if (mode == LOG_OVERWRITE) {
        // Empty the file, then append to it like any other logger.
        std::FILE* truncating = std::fopen(path, "w");
        if (!truncating) return false;
        std::fclose(truncating);
    }
    stream_ = std::fopen(path, "a+");
    if (!stream_) return false;
    std::setvbuf(stream_, streamBuffer_, _IOFBF, kStreamBufferSize);
    pending_ = 0;
    return true;
}

bool LogFile::writeLine(const char* text, std::size_t length) {
    const std::size_t bytes = length + kLineEndBytes;
    if (pending_ > 0 && pending_ + bytes > kStreamBufferSize) {
        pending_ = 0;
        if (std::fflush(stream_) != 0) return false;
    }
    if (length > 0 && !putText(text, length, stream_)) return false;
    if (!putLineEnd(stream_)) return false;
    pending_ += bytes;
    if (pending_ >= kStreamBufferSize) {
        // A line longer than the buffer went out in pieces; start the next one clean.
        pending_ = 0;
        return std::fflush(stream_) == 0;
    }
    return true;
}

void LogFile::flush() {
    if (!stream_) return;
    std::fflush(stream_);
    pending_ = 0;
}

void LogFile::close() {
    if (!stream_) return;
    std::fclose(stream_);
    stream_ = nullptr;
    pending_ = 0;
}

}  // namespace quillet
