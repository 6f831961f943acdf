// A logger's open log file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace quillet {

class LogFile {
public:
    LogFile() = default;
    ~LogFile() { close(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `path` in text mode: LOG_OVERWRITE creates or empties the file, LOG_APPEND keeps
    // its content. Either way every write then goes to the file's current end, so loggers
    // that share one file interleave their lines instead of overwriting each other.
    bool open(const char* path, int32_t mode);
    bool isOpen() const { return stream_ != nullptr; }

    // Writes one line and its line end. False when the system refused the write.
    bool writeLine(const char* text, std::size_t length);

    // Hands the stream's own buffer to the operating system; the result is not examined.
    void flush();
    void close();

private:
    // The stream buffer is ours so that its size is known: a line that would not fit in what
    // is left of it is preceded by a flush, so no line is ever split across two writes.
    static constexpr std::size_t kStreamBufferSize = 8192;

    std::FILE* stream_ = nullptr;
    std::size_t pending_ = 0;  // bytes the stream holds that have not gone to the file yet
    char streamBuffer_[kStreamBufferSize];
};

}  // namespace quillet
