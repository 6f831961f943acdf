// The stand-in engine: the object a plugin's AGS_EngineStartup is handed, with a table of
// operations laid out as the real engine's, recording what the plugin asks of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine_call.h"
#include "engine_paths.h"
#include "engine_version.h"
#include "host/ags_interface.h"
#include "managed_objects.h"

namespace quillet::plugin_host {

// A line the plugin handed to the engine's log.
struct EngineLogLine {
    std::optional<int32_t> level;  // as given to Log; none from PrintDebugConsole
    std::string format;            // as given to Log; empty from PrintDebugConsole
    std::string text;              // as the engine shows it: Log's format applied

    bool operator==(const EngineLogLine& other) const {
        return level == other.level && format == other.format && text == other.text;
    }
};

// The engine object a plugin is handed: its table of operations, laid out as the real
// engine's of the interface version asked for, then `version` and `pluginId`. The table has
// every slot up to the last of the services that version has; slots whose operation this
// stand-in does not perform, and slots past the end of that version's table, record the call
// as stray. The slots are written out here from the engine's side, not taken from the
// plugin's declarations, so that a slot the plugin gets wrong shows as a call of the wrong
// operation. Its release (engine_version.h) decides how it reads results and links imports.
class FakeEngine {
  public:
    explicit FakeEngine(int32_t interfaceVersion = 30)
        : FakeEngine(EngineVersion::ofInterface(interfaceVersion)) {}
    explicit FakeEngine(const EngineVersion& version);
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    // What AGS_EngineStartup is handed.
    host::IAGSEngine* agsInterface() { return reinterpret_cast<host::IAGSEngine*>(&object_); }
    int32_t version() const { return object_.version; }
    const EngineVersion& release() const { return release_; }

    // The address the plugin registered under `name` (the last one, if it registered twice),
    // or nullptr.
    void* function(std::string_view name) const;
    // What this engine links a script's import of `importName` to ("Logger::Warn^101", as the
    // script compiler names it): the function registered under that very name, else, with a
    // "^N" suffix stripped, under the bare name (before AGS 3.6.2.4 only for N of one or two
    // digits); nullptr when neither is registered, and the game does not start ("Script link
    // failed").
    void* linkImport(std::string_view importName) const;
    // The function registered under `name`, to be called as the engine calls it. Its result is
    // as it comes back: callScript reads it as this engine does.
    ScriptFunction scriptFunction(std::string_view name) const {
        return {std::string(name), function(name)};
    }
    // Calls the function registered under `name` with script values (see ScriptFunction), its
    // result read as this engine reads it.
    template <class... Args>
    EngineResult call(std::string_view name, const Args&... args) const {
        static_assert(sizeof...(Args) <= kMaxEngineArguments, "the engine passes at most 9");
        const intptr_t slots[sizeof...(Args) + 1] = {slot(args)...};
        return callScript(scriptFunction(name), slots, sizeof...(Args));
    }
    // Calls a script function with `count` slots as the engine does, and reads its result as
    // this engine does: on a 64-bit engine before AGS 3.6.2.7 the low 32 bits, widened with
    // their sign where a pointer is wanted, unless the call set the engine's return value
    // through one of its services, which the engine then holds.
    EngineResult callScript(const ScriptFunction& function, const intptr_t* slots,
                            std::size_t count) const;
    EngineResult callScript(void* address, const intptr_t* slots, std::size_t count) const;
    bool readsResultsItsOwnWay() const { return release_.keepsResultsTo32Bits(); }
    // What the services that set the engine's return value call, with the value.
    void setReturnValue(const void* value);

    // Every call the plugin made of the basic operations (AbortGame to RequestEventHook), in
    // order, as "Operation(argument)".
    std::vector<std::string> calls;
    std::vector<std::string> abortMessages;
    std::vector<std::pair<std::string, void*>> registrations;
    std::vector<int32_t> eventHooks;
    // The events asked for so far, their bits or-ed together.
    int32_t requestedEvents() const;

    // What GetCurrentRoom answers: 0 before the first room is entered (in game_start), though
    // 0 is a room's number too; -10 while the engine restores a saved game.
    int32_t currentRoom = 0;
    // Whether a room has been entered since the game started, and the frames drawn since.
    bool inRoom = false;
    uint64_t framesDrawn = 0;

    // The files of a saved game that the engine hands the plugin by their handle at SAVEGAME
    // (FWrite appends to one) and RESTOREGAME (FRead reads one from the start). A handle that
    // is not open here takes nothing and gives nothing.
    struct SaveFile {
        std::vector<unsigned char> bytes;
        std::size_t readPosition = 0;
    };
    std::map<int32_t, SaveFile> saveFiles;
    // Every FWrite and FRead, in order, as "FWrite(length, handle) = count"; with
    // recordFileCalls false they allocate nothing, for the tests that make allocations fail.
    std::vector<std::string> fileCalls;
    bool recordFileCalls = true;

    // What the plugin handed to PrintDebugConsole and Log, in order; with keepEngineLog false
    // the lines are only counted.
    std::vector<EngineLogLine> engineLog;
    bool keepEngineLog = true;
    uint64_t engineLogLines = 0;

    // The path ResolveFilePath gives for a script path, which it answers as the engine does
    // (the length needed for a null buffer or a length of 0, else what fits, cut and
    // NUL-terminated): by default the engine's own resolution to the folders of GameFolders,
    // inside the working folder. The paths it was asked for, in order, and the length of the
    // buffer each time (0 for a null one).
    std::function<std::string(const std::string&)> resolvePath;
    std::vector<std::string> resolveRequests;
    std::vector<std::size_t> resolveBufferLengths;
    // Makes resolvePath the engine's own resolution to `folders`.
    void resolveLocationsTo(const GameFolders& folders);

    // The objects the plugin made script values of, and the engine's Strings.
    ManagedObjects objects;

    // Calls of a slot that performs nothing here, or that an engine of this version lacks,
    // as "slot N" and "slot N, past the table of version V"; a call that passes another object
    // than the engine's shows in strayCallsOnNoEngine().
    std::vector<std::string> strayCalls;
    static std::vector<std::string>& strayCallsOnNoEngine();

    // The engine object as the plugin sees it; the plugin reads nothing past pluginId.
    struct Object {
        const void* const* table;
        int32_t version;
        int32_t pluginId;
        FakeEngine* engine;
    };

  private:
    EngineResult readResult(intptr_t returned) const;

    Object object_;
    std::vector<const void*> table_;
    EngineVersion release_;
    // The return value the services set during the call being made. Calls are const, as the
    // engine's script machine is to the script; this is the machine's own register.
    struct ReturnValue {
        bool set = false;
        intptr_t value = 0;
    };
    mutable ReturnValue returnValue_;
};

}  // namespace quillet::plugin_host
