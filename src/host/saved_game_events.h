// The engine's saving and restoring of a game, as the module takes part in them: its own
// bytes in the saved game's file, written at SAVEGAME and read back at RESTOREGAME.
#pragma once

#include <cstdint>

namespace quillet::host {

void saveLoggersToEngineFile(int32_t handle);
// A restore that cannot be made changes nothing and says why in the engine's log, one line.
void restoreLoggersFromEngineFile(int32_t handle);
// The end of a restore (POSTRESTOREGAME), which the engine sends also when the saved game held
// none of the module's bytes and so brought no RESTOREGAME: then the loggers stay as they are,
// those that are on mark where the story jumped all the same, and the engine's log says why
// nothing else changed, one line.
void restoreEnded();

}  // namespace quillet::host
