/*
 * Loads a plugin library and plays the editor and the engine to it through a game's life: start,
 * rooms, frames, saves, restores and quit. PluginLibrary wraps the platform's loader, and
 * PluginHost finds the plugin's entry points by name through it, so an event sent with nothing
 * loaded answers 0. Events other than through sendEvent itself go out only if the plugin has asked
 * for them. The state lives in `engine`, which start resets in part, while savedGames is left
 * alone by start and stop, so a save can be restored under a later load.
 */
#include "plugin_host.h"

#include <cstdlib>

#ifdef _WIN32
extern "C" {
// These must match the system's own signatures, calling convention included: under 32-bit
// __stdcall the callee clears the stack, so a wrong parameter list would unbalance it.
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* path);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall FreeLibrary(void* module);
__declspec(dllimport) unsigned long __stdcall GetLastError();
__declspec(dllimport) int __stdcall VirtualProtect(void* address, std::size_t size,
                                                   unsigned long protection,
                                                   unsigned long* previous);
}
#include <cstring>
#else
#include <dlfcn.h>
#endif

namespace quillet::plugin_host {

void* FakeEditor::unusedGetEditorHandle() {
    calls.emplace_back("GetEditorHandle()");
    return nullptr;
}
void* FakeEditor::unusedGetWindowHandle() {
    calls.emplace_back("GetWindowHandle()");
    return nullptr;
}
void FakeEditor::RegisterScriptHeader(const char* header) {
    calls.emplace_back("RegisterScriptHeader()");
    registeredHeaders.push_back(header);
}
void FakeEditor::UnregisterScriptHeader(const char* header) {
    calls.emplace_back("UnregisterScriptHeader()");
    unregisteredHeaders.push_back(header);
}

bool PluginLibrary::load(const std::string& path, std::string& error) {
    // One object holds at most one library, so a failed load also leaves the earlier one unloaded.
    unload();
#ifdef _WIN32
    handle_ = LoadLibraryA(path.c_str());
    if (!handle_) error = path + ": cannot load (error " + std::to_string(GetLastError()) + ")";
#else
    // RTLD_NOW binds every function at once, so a missing one fails here with a message and not at
    // its first call. RTLD_LOCAL keeps the plugin's symbols out of the lookup for libraries loaded
    // later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error = dlerror();
#endif
    return handle_ != nullptr;
}

// Null means either that nothing is loaded or that the name is not exported, so callers test the
// result before calling it.
void* PluginLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
#ifdef _WIN32
    return GetProcAddress(handle_, name);
#else
    return dlsym(handle_, name);
#endif
}

#ifdef _WIN32
namespace {

template <class T>
T readAt(const unsigned char* address) {
    // Copied bytewise because a field in the image need not be aligned for its type.
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

}  // namespace

// A loaded module is its file's image at its handle's address. Its import directory lists each
// DLL it imports from, with two parallel tables of pointer-sized entries: one naming each
// function (by the RVA of a 2-byte hint and the name, or by ordinal when the top bit is set),
// and the address table that the loader filled in and the module's calls go through.
void* PluginLibrary::replaceImport(const char* dll, const char* function, void* replacement) const {
    if (!handle_) return nullptr;
    const auto* base = static_cast<const unsigned char*>(handle_);
    const unsigned char* pe = base + readAt<uint32_t>(base + 0x3c);  // "PE\0\0"
    // Past the 4-byte signature and the 20-byte file header.
    const unsigned char* optional = pe + 24;
    const bool wide = readAt<uint16_t>(optional) == 0x20b;  // PE32+, else PE32
    const unsigned char* directories = optional + (wide ? 112 : 96);
    // Each directory is an address and a size of 4 bytes each, so the second starts at 8.
    const uint32_t imports = readAt<uint32_t>(directories + 8);  // the second directory
    if (imports == 0) return nullptr;
    constexpr uintptr_t kByOrdinal = uintptr_t{1} << (sizeof(uintptr_t) * 8 - 1);
    // Import descriptors are 20 bytes each, and one without a DLL name ends the list.
    for (const unsigned char* entry = base + imports;; entry += 20) {
        const uint32_t names = readAt<uint32_t>(entry);
        const uint32_t dllName = readAt<uint32_t>(entry + 12);
        const uint32_t addresses = readAt<uint32_t>(entry + 16);
        if (dllName == 0) return nullptr;
        // DLL names are compared without regard to case, unlike the function names below.
        if (_stricmp(reinterpret_cast<const char*>(base + dllName), dll) != 0) continue;
        const unsigned char* lookup = base + (names ? names : addresses);
        for (std::size_t i = 0;; ++i) {
            const auto named = readAt<uintptr_t>(lookup + i * sizeof(uintptr_t));
            if (named == 0) break;
            if (named & kByOrdinal) continue;
            const char* name = reinterpret_cast<const char*>(base + named + 2);
            if (std::strcmp(name, function) != 0) continue;
            // The two tables run in parallel, so the index of the name is also the index of the
            // address to replace.
            auto* slot = reinterpret_cast<void**>(const_cast<unsigned char*>(base) + addresses) + i;
            constexpr unsigned long kReadWrite = 0x04;  // PAGE_READWRITE
            unsigned long previous = 0;
            // The address table may be on a read-only page once loaded, so it is made writable for
            // the swap and then given back its earlier protection.
            if (!VirtualProtect(slot, sizeof *slot, kReadWrite, &previous)) return nullptr;
            void* original = *slot;
            *slot = replacement;
            VirtualProtect(slot, sizeof *slot, previous, &previous);
            // Passing this address back as the replacement undoes the swap.
            return original;
        }
    }
}
#endif

// Does nothing when already unloaded. Addresses obtained from symbol() must not be used
// afterwards.
void PluginLibrary::unload() {
    if (!handle_) return;
#ifdef _WIN32
    FreeLibrary(handle_);
#else
    dlclose(handle_);
#endif
    handle_ = nullptr;
}

std::string defaultPluginPath() {
    // The environment variable wins over the path built in.
    if (const char* path = std::getenv("QUILLET_PLUGIN")) return path;
    return QUILLET_PLUGIN_PATH;
}

bool PluginHost::start(const std::string& path, std::string& error) {
    if (!library.load(path, error)) return false;
    auto pluginV2 = reinterpret_cast<int (*)()>(library.symbol("AGS_PluginV2"));
    auto engineStartup =
        reinterpret_cast<void (*)(host::IAGSEngine*)>(library.symbol("AGS_EngineStartup"));
    auto editorStartup =
        reinterpret_cast<int (*)(host::IAGSEditor*)>(library.symbol("AGS_EditorStartup"));
    // All three entry points are checked before any is called, so a library that is not a plugin
    // is unloaded without having been started.
    if (!pluginV2 || !engineStartup || !editorStartup) {
        error = path +
                ": not an engine plugin (AGS_PluginV2, AGS_EngineStartup or "
                "AGS_EditorStartup missing)";
        library.unload();
        return false;
    }
    if (pluginV2() != 1) {
        error = path + ": AGS_PluginV2 did not answer 1";
        library.unload();
        return false;
    }
    editorStartup(&editor);
    // A plugin loaded afresh has asked for nothing yet, and what an earlier load registered
    // went with it.
    engine.eventHooks.clear();
    engine.registrations.clear();
    // The readers are objects of the earlier load, and a restore would otherwise call into them.
    engine.objects.forgetReaders();
    // The game starts afresh: in no room, no frame drawn yet.
    engine.currentRoom = 0;
    engine.inRoom = false;
    engine.framesDrawn = 0;
    // Comes after the resets, because the plugin registers its functions, hooks and readers during
    // this call and clearing later would lose them.
    engineStartup(engine.agsInterface());
    return true;
}

// Sends the event whether or not the plugin asked for it; the callers check requestedEvents first.
// A plugin without the entry point answers 0.
intptr_t PluginHost::sendEvent(int32_t event, intptr_t data) {
    auto onEvent =
        reinterpret_cast<intptr_t (*)(int, intptr_t)>(library.symbol("AGS_EngineOnEvent"));
    return onEvent ? onEvent(event, data) : 0;
}

void PluginHost::enterRoom(int32_t room) {
    // Set before the event, so that a plugin asking for the current room while handling it gets
    // the new one.
    engine.currentRoom = room;
    engine.inRoom = true;
    if (engine.requestedEvents() & kEventRoomEntered) sendEvent(kEventRoomEntered, room);
}

void PluginHost::drawFrames(uint64_t frames) {
    auto onEvent =
        reinterpret_cast<intptr_t (*)(int, intptr_t)>(library.symbol("AGS_EngineOnEvent"));
    // Looked up once for the whole run: a hook requested during one of these frames takes effect
    // at the next drawFrames.
    const bool asked = onEvent && (engine.requestedEvents() & kEventFrameDrawn);
    for (uint64_t i = 0; i < frames; ++i) {
        // Happens at the start of each frame, before its event and even when the plugin did not
        // ask for frames.
        engine.objects.releaseDropped();
        ++engine.framesDrawn;
        if (asked) onEvent(kEventFrameDrawn, 0);
    }
}

namespace {

// The engine's handles of the files it opens for a plugin's saved bytes.
constexpr int32_t kSaveFileHandle = 7;

}  // namespace

bool PluginHost::saveGame(int32_t slot) {
    if (!library.loaded()) return false;
    const int32_t asked = engine.requestedEvents();
    // Sent before the objects are serialized, so changes the plugin makes to them here are still
    // saved.
    if (asked & kEventPreSaveGame) sendEvent(kEventPreSaveGame, 0);
    SavedGame saved{engine.objects.save(), std::nullopt, std::nullopt};
    // Left empty before the first room, since 0 could also be a real room number.
    if (engine.inRoom) saved.room = engine.currentRoom;
    if (asked & kEventSaveGame) {
        // The file is open only during the event; afterwards the handle is no longer known to the
        // engine.
        engine.saveFiles[kSaveFileHandle] = {};
        sendEvent(kEventSaveGame, kSaveFileHandle);
        saved.pluginData = std::move(engine.saveFiles[kSaveFileHandle].bytes);
        engine.saveFiles.erase(kSaveFileHandle);
    }
    savedGames[slot] = std::move(saved);
    return true;
}

bool PluginHost::restoreGame(int32_t slot) {
    const auto found = savedGames.find(slot);
    if (!library.loaded() || found == savedGames.end()) return false;
    const SavedGame& saved = found->second;
    // The objects come back before the plugin's own data, so its restore event can already look
    // them up by key.
    engine.objects.restore(saved.objects);
    const int32_t asked = engine.requestedEvents();
    const int32_t room = engine.currentRoom;
    // What GetCurrentRoom answers during a restore; the room from before is kept in `room`.
    engine.currentRoom = -10;
    if (saved.pluginData && (asked & kEventRestoreGame)) {
        // A copy of the bytes, so the same slot can be restored again, read from position 0.
        engine.saveFiles[kSaveFileHandle] = {*saved.pluginData, 0};
        sendEvent(kEventRestoreGame, kSaveFileHandle);
        engine.saveFiles.erase(kSaveFileHandle);
    }
    // A save made before any room leaves the room as it was: restored while in room 5, it stays 5
    // and no room event follows.
    engine.currentRoom = saved.room.value_or(room);
    engine.inRoom = engine.inRoom || saved.room.has_value();
    if (asked & kEventPostRestoreGame) sendEvent(kEventPostRestoreGame, 0);
    // The room is entered last, after the plugin has been told that the restore is over.
    if (saved.room && (asked & kEventRoomEntered)) sendEvent(kEventRoomEntered, *saved.room);
    return true;
}

void PluginHost::stop() {
    if (!library.loaded()) return;
    // At quit the engine lets go of every object before the plugin goes.
    engine.objects.disposeAll(true);
    if (auto shutdown = reinterpret_cast<void (*)()>(library.symbol("AGS_EditorShutdown"))) {
        shutdown();
    }
    library.unload();
}

// The header registered last, or null if there was none. It is the plugin's own pointer, so copy
// the text if it is needed after the library is unloaded.
const char* PluginHost::header() const {
    return editor.registeredHeaders.empty() ? nullptr : editor.registeredHeaders.back();
}

}  // namespace quillet::plugin_host
