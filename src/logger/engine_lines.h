// Where the lines of loggers with LOG_OPT_ENGINE go besides their files. The logger knows
// nothing of the engine: the host sets a sink here when an engine starts the module (its own
// log) and clears it when the module goes; with none set, as in the editor, those lines go
// to their files alone.
#pragma once

#include <cstdint>

namespace quillet {

// `level` is the line's: LOG_LEVEL_DEBUG to LOG_LEVEL_FATAL, or 5 for a marker (or a message
// of that level). `line` is the line as its file gets it, without the line end.
using EngineLineSink = void (*)(int32_t level, const char* line);

// nullptr: none.
void setEngineLineSink(EngineLineSink sink);

// Hands the line to the sink, if there is one.
void handToEngine(int32_t level, const char* line);

}  // namespace quillet
