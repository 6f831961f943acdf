// A stand-in for the AGS engine and editor: loads the plugin library the way they do, records
// what the plugin asks of them, and calls its script functions the way the engine calls them.
// The host tests, quillet-run, the benchmarks and the fuzzers all go through this one piece.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine_call.h"
#include "fake_engine.h"
#include "host/ags_interface.h"

namespace quillet::plugin_host {

class FakeEditor final : public host::IAGSEditor {
  public:
    explicit FakeEditor(int32_t interfaceVersion = 1) {
        version = interfaceVersion;
        pluginId = 1;
    }

    void* QUILLET_HOSTCALL unusedGetEditorHandle() override;
    void* QUILLET_HOSTCALL unusedGetWindowHandle() override;
    void QUILLET_HOSTCALL RegisterScriptHeader(const char* header) override;
    void QUILLET_HOSTCALL UnregisterScriptHeader(const char* header) override;

    std::vector<std::string> calls;
    std::vector<const char*> registeredHeaders;
    std::vector<const char*> unregisteredHeaders;
};

// The plugin library, loaded as the hosts load it (dlopen, LoadLibrary).
class PluginLibrary {
  public:
    PluginLibrary() = default;
    ~PluginLibrary() { unload(); }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool load(const std::string& path, std::string& error);
    bool loaded() const { return handle_ != nullptr; }
    void* symbol(const char* name) const;
    void unload();
#ifdef _WIN32
    // Points the library's import of `function` from `dll` (USER32.dll, say) at `replacement`,
    // until it is unloaded; returns what it pointed at, or nullptr when it imports no such thing.
    void* replaceImport(const char* dll, const char* function, void* replacement) const;
#endif

  private:
    void* handle_ = nullptr;
};

// Where the built plugin lies: $QUILLET_PLUGIN, else the path the build compiled in.
std::string defaultPluginPath();

// The events an engine sends a plugin that asked for them (RequestEventHook), by their bits.
enum EngineEvent : int32_t {
    kEventFrameDrawn = 4,             // after each frame's drawing; data: 0
    kEventRoomEntered = 0x100,        // data: the room's number
    kEventSaveGame = 0x10,            // data: the handle of the file to FWrite to
    kEventRestoreGame = 0x20,         // data: the handle of the file to FRead from
    kEventPreSaveGame = 0x20000,      // before anything is saved
    kEventPostRestoreGame = 0x40000,  // after everything is restored
};

// Plays both hosts: loads the plugin, checks AGS_PluginV2, starts it as the editor (taking
// the header it registers) and as the engine (taking its registrations).
class PluginHost {
  public:
    // The stand-in engine is of interface `engineVersion` (the release of that interface), or
    // of the version given.
    explicit PluginHost(int32_t engineVersion = 30) : engine(engineVersion) {}
    explicit PluginHost(const EngineVersion& engineVersion) : engine(engineVersion) {}
    ~PluginHost() { stop(); }
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    bool start(const std::string& path, std::string& error);
    // The editor's shutdown, then the library is unloaded as the engine does at exit. Nothing
    // when it is not loaded.
    void stop();

    // The engine's registrations, as FakeEngine gives them.
    void* function(std::string_view name) const { return engine.function(name); }
    ScriptFunction scriptFunction(std::string_view name) const {
        return engine.scriptFunction(name);
    }
    template <class... Args>
    EngineResult call(std::string_view name, const Args&... args) const {
        return engine.call(name, args...);
    }
    const char* header() const;

    // Sends an engine event to AGS_EngineOnEvent as the engine does, whether or not the plugin
    // asked for it, and answers what it returns (0 when nothing is loaded).
    intptr_t sendEvent(int32_t event, intptr_t data);

    // The player enters `room`, as the engine takes them there at the game's start or at a
    // ChangeRoom: GetCurrentRoom answers it from now on, and a plugin that asked for it gets the
    // room-entered event with the room's number.
    void enterRoom(int32_t room);
    // The engine draws `frames` frames, sending the end-of-frame event after each one to a
    // plugin that asked for it. An engine that lets go of dropped objects at the next frame
    // (4.0) does so as each frame begins.
    void drawFrames(uint64_t frames);

    // Saves the game in `slot` as the engine's SaveGameSlot does: PRESAVEGAME, then the
    // collection of objects no variable holds and each live object's Serialize, then SAVEGAME
    // with the handle of a file the plugin writes its own bytes to, each event sent only if
    // the plugin asked for it. The slot keeps the objects' bytes and the plugin's, or no plugin
    // data at all when the plugin did not ask for SAVEGAME. Nothing, answering false, when
    // nothing is loaded.
    bool saveGame(int32_t slot);
    // Restores the game in `slot` as RestoreGameSlot does: every object disposed with force,
    // each saved object rebuilt through its type's reader, then, while GetCurrentRoom answers
    // -10, RESTOREGAME with the handle of a file holding the slot's plugin bytes, only when the
    // slot holds plugin data; then POSTRESTOREGAME, and the room-entered event of the room the
    // game was saved in (none for a game saved before the first room). Each event goes only to
    // a plugin that asked for it. False, doing nothing, for an empty slot.
    bool restoreGame(int32_t slot);

    // What a slot holds: the script's objects as Serialize gave them, the plugin's bytes (none
    // when the plugin kept no data), and the room the game was in, if any.
    struct SavedGame {
        std::vector<SavedObject> objects;
        std::optional<std::vector<unsigned char>> pluginData;
        std::optional<int32_t> room;
    };
    // The saved games by slot. They stay while the plugin is stopped and started again, as
    // saves stay on the player's disk.
    std::map<int32_t, SavedGame> savedGames;

    PluginLibrary library;
    FakeEngine engine;
    FakeEditor editor;
};

}  // namespace quillet::plugin_host
