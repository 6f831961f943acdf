// Programs run through the system's shell (cmd on Windows), as someone at a prompt runs them:
// the command line's words quoted, its output redirected to files.
#pragma once

#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace quillet::test_support {

// `word` as one word of a command line, whatever it holds.
inline std::string shellWord(const std::string& word) {
#ifdef _WIN32
    return "\"" + word + "\"";
#else
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
#endif
}

// Runs `command` (shell words and redirections) in the current folder: its exit code, or -1
// when the program did not exit.
inline int runShellCommand(const std::string& command) {
#ifdef _WIN32
    // cmd takes the first and the last quote off a command line that starts with one.
    return std::system(("\"" + command + "\"").c_str());
#else
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
}

}  // namespace quillet::test_support
