// Our own declarations of the two interface objects that the AGS engine and editor hand to a
// plugin. Only the layout matters to the host: the table of virtual operations first, then
// `version` and `pluginId`. We declare the operations we call and placeholders for the slots
// in between, so that every call lands in the slot the host expects.
#pragma once

#include <cstdint>

#ifdef _WIN32
#define QUILLET_HOSTCALL __stdcall  // the Windows hosts call and are called with stdcall
#else
#define QUILLET_HOSTCALL
#endif

namespace quillet::host {

// No virtual destructor and no overloads: compilers would order those slots differently.
class IAGSEngine {
  public:
    int32_t version;
    int32_t pluginId;

    virtual void QUILLET_HOSTCALL AbortGame(const char* message) = 0;       // slot 1
    virtual const char* QUILLET_HOSTCALL GetEngineVersion() = 0;            // slot 2
    virtual void QUILLET_HOSTCALL RegisterScriptFunction(const char* name,  // slot 3
                                                         void* address) = 0;
#ifdef _WIN32
    // Only the Windows engines have these three slots.
    virtual void* QUILLET_HOSTCALL unusedGetWindowHandle() = 0;
    virtual void* QUILLET_HOSTCALL unusedGetDirectDraw2() = 0;
    virtual void* QUILLET_HOSTCALL unusedGetBitmapSurface(void* bitmap) = 0;
#endif
    virtual void* QUILLET_HOSTCALL unusedGetScreen() = 0;
    virtual void QUILLET_HOSTCALL RequestEventHook(int32_t event) = 0;  // slot 8 (Windows), 5

  protected:
    ~IAGSEngine() = default;
};

class IAGSEditor {
  public:
    int32_t version;
    int32_t pluginId;

    virtual void* QUILLET_HOSTCALL unusedGetEditorHandle() = 0;                    // slot 1
    virtual void* QUILLET_HOSTCALL unusedGetWindowHandle() = 0;                    // slot 2
    virtual void QUILLET_HOSTCALL RegisterScriptHeader(const char* header) = 0;    // slot 3
    virtual void QUILLET_HOSTCALL UnregisterScriptHeader(const char* header) = 0;  // slot 4

  protected:
    ~IAGSEditor() = default;
};

// The events an engine plugin can ask for. The end of each frame, after its drawing: it comes
// once a frame, during a script's Wait too. The entering of a room, the first one's and again
// after every restore: its data is the room's number.
constexpr int32_t kFrameDrawnEvent = 4;
constexpr int32_t kRoomEnteredEvent = 0x100;
// The engine's saving of a game and its restoring: the data is the handle of the saved game's
// file, to write the module's own bytes to, or to read them from. A saved game that holds none
// of the module's bytes brings no restore event. After every restore, last of all, the
// engine's post-restore event (data 0).
constexpr int32_t kSaveGameEvent = 0x10;
constexpr int32_t kRestoreGameEvent = 0x20;
constexpr int32_t kPostRestoreGameEvent = 0x40000;
// Oldest interface versions the module works with.
constexpr int32_t kOldestEngineInterface = 3;
constexpr int32_t kOldestEditorInterface = 1;

}  // namespace quillet::host
