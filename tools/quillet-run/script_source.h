// A script's bytes for two passes over it: the first checks every statement, the second runs
// them. Each pass holds one buffer of the script at a time, so memory stays the same however
// long the script is. A regular file is read again from its start; standard input, or anything
// else that cannot be read twice, is copied to a temporary file as the first pass reads it, and
// the second pass reads that copy. The second pass sees exactly the bytes the first one saw,
// even when the file grows meanwhile (a script may name itself as a log file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quillet::run {

class ScriptSource {
  public:
    ScriptSource();
    ~ScriptSource();
    ScriptSource(const ScriptSource&) = delete;
    ScriptSource& operator=(const ScriptSource&) = delete;

    // "-" is standard input. False with `error` set when it cannot be opened.
    bool open(const std::string& name, std::string& error);
    // Starts the second pass at the first byte. False with `error` set when that fails.
    bool rewind(std::string& error);

    // The byte `ahead` places on (0 or 1), or -1 past the end.
    int peek(std::size_t ahead = 0) {
        if (at_ + ahead >= end_ && !fill(ahead + 1)) return -1;
        return static_cast<unsigned char>(buffer_[at_ + ahead]);
    }
    // Past the byte that peek() found.
    void advance() { ++at_; }

    // Why the input ended early, when reading it failed; empty otherwise.
    const std::string& readError() const { return readError_; }

  private:
    // True when at least `wanted` bytes stand in the buffer from at_ on.
    bool fill(std::size_t wanted);

    std::FILE* input_ = nullptr;
    bool ownsInput_ = false;
    std::FILE* copy_ = nullptr;  // what the first pass read, when the input is read only once
    bool secondPass_ = false;
    uint64_t firstPassBytes_ = 0;
    uint64_t readThisPass_ = 0;
    bool inputEnded_ = false;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::string readError_;
};

}  // namespace quillet::run
