// What the loggers do at the end of each frame the engine draws (some 40 to 60 times a
// second): every file buffer goes to the system, so that a game killed outright (SIGKILL, End
// task), which no handler sees, keeps every line written out before the frame's end. Between
// two frames' ends lines wait in the file buffers as ever, a system call per 8 KiB of them.
#pragma once

namespace quillet {

// Flushes the file buffer of every registered logger that holds bytes; a refusal leaves them
// for the next frame's end. When no file buffer has been given bytes since the last frame's
// end, one test and nothing more.
void flushAtFrameEnd();

}  // namespace quillet
