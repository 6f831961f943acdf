#include "about_text.h"

#include <cstdio>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillet::run {

namespace {

using Properties = void (*)(void*);

#ifdef _WIN32
std::string* boxText = nullptr;

// Takes the place of the message box, writing what it would show as the plugin writes it to
// stderr elsewhere: the caption on a line, then the text.
int __stdcall takeMessageBox(void*, const char* text, const char* caption, unsigned int) {
    if (boxText) *boxText += std::string(caption ? caption : "") + "\n" + (text ? text : "") + "\n";
    return 1;  // IDOK
}

// What `properties` would show in its message box, which nobody sees.
std::string captureMessageBox(const plugin_host::PluginLibrary& library, Properties properties) {
    std::string text;
    boxText = &text;
    void* shown = library.replaceImport("USER32.dll", "MessageBoxA",
                                        reinterpret_cast<void*>(&takeMessageBox));
    if (shown) {
        properties(nullptr);
        library.replaceImport("USER32.dll", "MessageBoxA", shown);
    }
    boxText = nullptr;
    return text;
}
#else
// What `properties` writes to stderr while it runs.
std::string captureStderr(Properties properties) {
    std::FILE* capture = std::tmpfile();
    if (!capture) {
        properties(nullptr);
        return "";
    }
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    properties(nullptr);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);

    std::string text;
    std::rewind(capture);
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(capture);
    return text;
}
#endif

// A message box breaks lines at CR, LF and CR LF alike; the blanks that pad its layout at
// the ends of lines mean nothing on a terminal.
std::string asTerminalLines(const std::string& text) {
    std::string result;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        const auto end = line.find_last_not_of(" \t");
        result += (end == std::string::npos ? "" : line.substr(0, end + 1)) + "\n";
        line.clear();
    }
    const auto end = line.find_last_not_of(" \t");
    if (end != std::string::npos) result += line.substr(0, end + 1) + "\n";
    return result;
}

}  // namespace

bool aboutText(const plugin_host::PluginHost& host, std::string& text) {
    const auto properties =
        reinterpret_cast<Properties>(host.library.symbol("AGS_EditorProperties"));
    if (!properties) return false;
#ifdef _WIN32
    text = asTerminalLines(captureMessageBox(host.library, properties));
#else
    text = asTerminalLines(captureStderr(properties));
#endif
    return true;
}

}  // namespace quillet::run
