/*
 * Supplies the two numbers that AGS_GetPluginName formats into "Quillet (v1.0)".
 */
#pragma once

namespace quillet::host {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;

}  // namespace quillet::host
