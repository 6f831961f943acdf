#pragma once

#include <cstddef>

namespace quillet::host {

// Formats the About text into `buffer` (512 bytes are enough); returns its length.
std::size_t formatAboutText(char* buffer, std::size_t size);

// Shows the About text: a modal message box owned by `parentWindow` on Windows, the standard
// error stream elsewhere.
void showAboutBox(void* parentWindow);

}  // namespace quillet::host
