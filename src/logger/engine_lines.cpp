/*
 * Keeps one sink for all loggers; handToEngine calls it directly, on the caller's thread.
 */
#include "logger/engine_lines.h"

namespace quillet {

namespace {

EngineLineSink engineLineSink = nullptr;

}  // namespace

void setEngineLineSink(EngineLineSink sink) {
    engineLineSink = sink;
}

void handToEngine(int32_t level, const char* line) {
    if (engineLineSink) engineLineSink(level, line);
}

}  // namespace quillet
