// Running quillet-run as a program from a test: its command line, working folder and
// environment, and what it printed and returned.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/own_program.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace quillet::run::tooltest {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

using test_support::readFile;

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A name of this test's own in the working folder: CTest runs the tests side by side.
inline std::string testFile(const std::string& name) {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
           name;
}

// A new empty folder of this test's own; its absolute path.
inline std::string testFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::absolute(testFile(name));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

using test_support::programCommand;
using test_support::shellWord;

// The option that names the built plugin.
inline std::string builtPlugin() {
    return "--plugin " + shellWord(QUILLET_PLUGIN_FILE) + " ";
}

// Runs `program` (quillet-run unless told otherwise) with `arguments` (shell words) in
// `folder` (the test's working folder unless told otherwise).
inline Outcome runTool(const std::string& arguments, const std::string& folder = "",
                       const std::string& program = QUILLET_RUN_PATH) {
    const std::string out = std::filesystem::absolute(testFile("stdout")).string();
    const std::string err = std::filesystem::absolute(testFile("stderr")).string();
    const std::string command =
        programCommand(program) + " " + arguments + " >" + shellWord(out) + " 2>" + shellWord(err);
    const std::filesystem::path saved = std::filesystem::current_path();
    if (!folder.empty()) std::filesystem::current_path(folder);
    const int status = test_support::runShellCommand(command);
    std::filesystem::current_path(saved);
    return {status, readFile(out), readFile(err)};
}

// Text that quillet-run wrote to stdout, where on Windows text mode ends lines in CR LF.
inline std::string asWritten(const std::string& text) {
#ifdef _WIN32
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') result += text[i];
    }
    return result;
#else
    return text;
#endif
}

// The lines of what quillet-run wrote, without their line ends.
inline std::vector<std::string> linesOf(const std::string& written) {
    std::vector<std::string> lines;
    std::istringstream in(asWritten(written));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Sets an environment variable for the programs the test starts, until it goes.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        set(value);
    }
    ~ScopedEnvironment() { set(saved_ ? *saved_ : ""); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void set(const std::string& value) {
#ifdef _WIN32
        _putenv_s(name_, value.c_str());
#else
        if (value.empty() && !saved_) {
            unsetenv(name_);
        } else {
            setenv(name_, value.c_str(), 1);
        }
#endif
    }

    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace quillet::run::tooltest
