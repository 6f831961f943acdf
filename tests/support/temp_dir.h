// A private temporary folder for one test, removed with everything in it afterwards, and
// helpers that read back what the code under test wrote.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
extern "C" {
__declspec(dllimport) unsigned long __stdcall GetTempPathA(unsigned long size, char* buffer);
__declspec(dllimport) int __stdcall CreateDirectoryA(const char* path, void* security);
__declspec(dllimport) unsigned long __stdcall GetCurrentProcessId();
}
#endif

namespace quillet::test_support {

class TempDir {
  public:
    TempDir() {
#ifdef _WIN32
        // No mkdtemp: a name of this process and a counter, taken by the first
        // CreateDirectoryA that succeeds (it fails on a name that exists).
        char temp[260];
        const unsigned long length = GetTempPathA(sizeof temp, temp);
        if (length == 0 || length >= sizeof temp) throw std::runtime_error("no temporary folder");
        static unsigned counter = 0;
        for (int attempt = 0; root_.empty() && attempt < 1000; ++attempt) {
            const std::string name = std::string(temp) + "quillet-" +
                                     std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(counter++);
            if (CreateDirectoryA(name.c_str(), nullptr)) root_ = name;
        }
        if (root_.empty()) throw std::runtime_error("no temporary folder");
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "quillet-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        root_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& root() const {
        return root_;
    }
    // The absolute path of `name` inside the folder; nothing is created.
    std::string path(const std::string& name) const {
        return root_ + "/" + name;
    }

  private:
    std::string root_;
};

// The whole file, or an empty text when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The file's lines without their line ends (LF; CR LF on Windows, where log files are written
// in text mode); a last line without one counts as well.
inline std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> result;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
#ifdef _WIN32
        if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
#endif
        result.push_back(line);
    }
    return result;
}

}  // namespace quillet::test_support
