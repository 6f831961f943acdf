#include "logger/game_position.h"

#include <cstring>

#include "logger/decimal.h"
#include "platform/no_code_at_load.h"

namespace quillet {

static_assert(kNoCodeAtLoadOrUnload<PositionTexts>);

// No room and no frame, before the engine tells of any.
PositionTexts positionTexts = {0,
                               "room - ]",
                               "room - frame 0 ]",
                               7,
                               {{positionTexts.room, 8},
                                {positionTexts.roomAndFrame + 7, 9},
                                {positionTexts.roomAndFrame, 16}}};

namespace {

PositionText& roomShown = positionTexts.shown[0];
PositionText& frameShown = positionTexts.shown[1];
PositionText& bothShown = positionTexts.shown[2];

// `value` in decimal at `out`, a minus sign first when `negative`; answers the length. Room
// numbers and frame counts fit the texts' room at any value.
std::size_t writeNumber(char* out, uint64_t value, bool negative) {
    std::size_t used = 0;
    if (negative) out[used++] = '-';
    return used + writeDecimal(out + used, value);
}

// The frame and the closing bracket, from `frameAt` on.
void writeFrame() {
    static constexpr char kLabel[] = "frame ";
    char* out = positionTexts.roomAndFrame + positionTexts.frameAt;
    std::size_t used = sizeof kLabel - 1;
    std::memcpy(out, kLabel, used);
    used += writeNumber(out + used, positionTexts.frame, false);
    std::memcpy(out + used, " ]", 2);
    frameShown = {out, used + 2};
    bothShown.length = positionTexts.frameAt + used + 2;
}

}  // namespace

void enterRoom(int32_t room) {
    static constexpr char kLabel[] = "room ";
    char* out = positionTexts.room;
    std::size_t used = sizeof kLabel - 1;
    std::memcpy(out, kLabel, used);
    const int64_t wide = room;  // so that the smallest int has a magnitude too
    used += writeNumber(out + used, static_cast<uint64_t>(wide < 0 ? -wide : wide), wide < 0);
    // "room 3 " begins the text with the frame too; the frame follows it.
    std::memcpy(positionTexts.roomAndFrame, out, used);
    positionTexts.roomAndFrame[used] = ' ';
    positionTexts.frameAt = used + 1;
    writeFrame();
    std::memcpy(out + used, " ]", 2);
    roomShown.length = used + 2;
}

void countFrame() {
    ++positionTexts.frame;
    // Counted up in place, "1299" to "1300", unless every digit is a 9 and the number grows.
    char* digit = positionTexts.roomAndFrame + bothShown.length - 3;
    while (*digit == '9') *digit-- = '0';
    if (*digit == ' ') {
        writeFrame();
    } else {
        ++*digit;
    }
}

}  // namespace quillet
