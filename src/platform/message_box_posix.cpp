#include <unistd.h>

#include <cstring>

#include "platform/file.h"
#include "platform/message_box.h"

namespace quillet::platform {

void showMessage(void*, const char* caption, const char* text) {
    // A title line, the text and a line end, straight to the descriptor: the plugin keeps no
    // stream of the C library's.
    writeAll(STDERR_FILENO, caption, std::strlen(caption));
    writeAll(STDERR_FILENO, "\n", 1);
    writeAll(STDERR_FILENO, text, std::strlen(text));
    writeAll(STDERR_FILENO, "\n", 1);
}

}  // namespace quillet::platform
