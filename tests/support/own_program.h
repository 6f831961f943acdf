// Starting a program of this build from a test. A cross build's programs run under an emulator;
// qemu-user (the ARM builds') runs only the one program it is given, so the programs a test
// starts are given to it too, rather than left to the system's binfmt handlers, which a
// machine may not have. Wine (the Windows builds') starts Windows programs by itself.
// QUILLET_EMULATOR_WORDS is that emulator's command as C++ string literals, or nothing.
#pragma once

#include <string>
#include <vector>

#include "shell_command.h"

#ifndef QUILLET_EMULATOR_WORDS
#error "tests/CMakeLists.txt defines QUILLET_EMULATOR_WORDS for every test program"
#endif

namespace quillet::test_support {

// Whether this build's programs run under an emulator of another processor, which starts no
// program by itself (qemu-user, the ARM builds').
inline bool underEmulator() {
    return !std::vector<std::string>{QUILLET_EMULATOR_WORDS}.empty();
}

// The words that run `program`: the emulator's first, where there is one.
inline std::vector<std::string> programWords(const std::string& program) {
    std::vector<std::string> words{QUILLET_EMULATOR_WORDS};
    words.push_back(program);
    return words;
}

// The argument vector of a program started with `words` (an exec or spawn call's argv, which
// ends in nullptr); it points into `words`, which must stay as they are until the call.
inline std::vector<char*> argumentVector(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// The words of programWords as the start of a shell command line.
inline std::string programCommand(const std::string& program) {
    std::string command;
    for (const std::string& word : programWords(program)) {
        command += (command.empty() ? "" : " ") + shellWord(word);
    }
    return command;
}

}  // namespace quillet::test_support
