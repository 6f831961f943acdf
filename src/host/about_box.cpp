#include "host/about_box.h"

#include <cstdio>

#include "host/plugin_version.h"
#include "platform/message_box.h"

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
    char text[kAboutBufferSize];
    formatAboutText(text, sizeof text);
    platform::showMessage(parentWindow, "About", text);
}

}  // namespace quillet::host
