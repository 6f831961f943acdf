// Where in the game a line is recorded, for the stamps of LOG_OPT_ROOM and LOG_OPT_FRAME: the
// room the player is in and the number of frames the engine has drawn since the game started
// (in this run: a restored saved game does not set it back). The host tells of each change as
// the engine's events come, and the texts a stamp shows are made then, so that a message only
// copies them and never asks the engine anything.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/log_constants.h"

namespace quillet {

// The engine entered `room`: the first room, a change of room, or the room a restore brings
// back. Before the first, in game_start, the game is in no room (and room 0 is a room like any
// other).
void enterRoom(int32_t room);
// The engine has drawn one more frame.
void countFrame();

struct PositionText {
    const char* text;
    std::size_t length;
};

// The texts as enterRoom and countFrame keep them, read in place by every message that shows
// them: "room 3 ]", and "room 3 frame 1234 ]", whose end from `frameAt` on is "frame 1234 ]";
// and each of the three, by the options' two bits less one.
struct PositionTexts {
    uint64_t frame;
    char room[64];
    char roomAndFrame[64];
    std::size_t frameAt;
    PositionText shown[3];
};
extern PositionTexts positionTexts;
static_assert(LOG_OPT_ROOM == 1 << 8 && LOG_OPT_FRAME == 2 << 8);

// How the stamp of a line shows the position, up to its closing bracket: "room 3 ]" ("room - ]"
// before the first room), "frame 1234 ]", or both, "room 3 frame 1234 ]", as `options` asks for
// (LOG_OPT_ROOM, LOG_OPT_FRAME, at least one). The text stays valid until the next change.
inline PositionText positionText(int32_t options) {
    return positionTexts.shown[((options & (LOG_OPT_ROOM | LOG_OPT_FRAME)) >> 8) - 1];
}

}  // namespace quillet
