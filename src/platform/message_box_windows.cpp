/*
 * Shows a message in a system box, blocking until dismissed.
 */
#include <windows.h>

#include "platform/message_box.h"

namespace quillet::platform {

void showMessage(void* parentWindow, const char* caption, const char* text) {
    // Both strings are read as code page text.
    MessageBoxA(static_cast<HWND>(parentWindow), text, caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace quillet::platform
