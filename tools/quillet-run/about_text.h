// --about: the About box's text. The plugin shows it in a message box on Windows and writes it
// to stderr elsewhere; quillet-run takes it from there (on Windows by standing in for the box)
// and prints it on stdout, with its line breaks as the box lays them out.
#pragma once

#include <string>

#include "plugin_host.h"

namespace quillet::run {

// False when the plugin has no AGS_EditorProperties.
bool aboutText(const plugin_host::PluginHost& host, std::string& text);

}  // namespace quillet::run
