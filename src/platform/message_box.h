// A message for the person at the computer, as the system shows one: a box on Windows (the
// editor's About box), the standard error stream elsewhere.
#pragma once

namespace quillet::platform {

// Shows `text` under `caption`, over the window `parentWindow` (null: none) where there are
// windows; returns when it has been read or written.
void showMessage(void* parentWindow, const char* caption, const char* text);

}  // namespace quillet::platform
