// The engine's events of the game's course, as the module follows them: the end of each frame
// and the entering of a room. What the module does once a frame goes in frameDrawn, which the
// engine calls some 40 to 60 times a second.
#pragma once

#include <cstdint>

#include "logger/game_position.h"
#include "registry/frame_end.h"

namespace quillet::host {

// After each frame's drawing (kFrameDrawnEvent): the frame count moves on, and what the file
// buffers hold goes to the system.
inline void frameDrawn() {
    countFrame();
    flushAtFrameEnd();
}

// A room entered (kRoomEnteredEvent), the event's data being its number: the first room, a
// change of room, and the room a restored game is in.
inline void roomEntered(intptr_t room) {
    // The engine's room numbers are ints; the data slot is only wider on 64-bit engines.
    enterRoom(static_cast<int32_t>(room));
}

}  // namespace quillet::host
