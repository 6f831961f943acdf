#include "host/about_box.h"

#include <cstdio>
#include <cstring>

#include "host/plugin_version.h"

#ifdef _WIN32
extern "C" __declspec(dllimport) int __stdcall MessageBoxA(void* owner, const char* text,
                                                           const char* caption, unsigned int style);
#else
#include <unistd.h>

#include "platform/file.h"
#endif

namespace quillet::host {

namespace {

// The editor's About box shows this text as it stands: its lines end in a carriage return,
// the second in a line feed, and the runs of spaces and tabs pad the box's layout.
constexpr const char kAboutTemplate[] =
    "Quillet plugin (v%d.%d), by the Quillet developers \t              \r"
    "Please see Quillet-readme.txt for more information \n"
    " \t\t\t\t  \r"
    "------------------------------------------------------------------------ \t\t\t\t  \r"
    "Made by: the Quillet developers \t\t\t\t  \r"
    "Contact: the Quillet project's issue tracker \t\t\t\t  \r"
    "Web site: none of its own yet \t\t\t\t  \r"
    "Until there is one, Quillet-readme.txt beside the plugin is the whole manual.";

constexpr std::size_t kAboutBufferSize = 512;
static_assert(sizeof kAboutTemplate < kAboutBufferSize, "the About text must fit its buffer");

}  // namespace

std::size_t formatAboutText(char* buffer, std::size_t size) {
    const int written = std::snprintf(buffer, size, kAboutTemplate, kVersionMajor, kVersionMinor);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

void showAboutBox(void* parentWindow) {
#ifdef _WIN32
    char text[kAboutBufferSize];
    formatAboutText(text, sizeof text);
    constexpr unsigned int kOkWithInformationIcon = 0x40;  // MB_OK | MB_ICONINFORMATION
    MessageBoxA(parentWindow, text, "About", kOkWithInformationIcon);
#else
    (void)parentWindow;
    // A title line, the text and a line end, straight to the descriptor: the plugin keeps no
    // stream of the C library's.
    constexpr char kTitle[] = "About\n";
    char shown[sizeof kTitle + kAboutBufferSize];
    std::memcpy(shown, kTitle, sizeof kTitle - 1);
    std::size_t length = sizeof kTitle - 1;
    const std::size_t written = formatAboutText(shown + length, kAboutBufferSize);
    length += written < kAboutBufferSize ? written : kAboutBufferSize - 1;
    shown[length++] = '\n';
    platform::writeAll(STDERR_FILENO, shown, length);
#endif
}

}  // namespace quillet::host
