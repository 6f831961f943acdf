// The engine's services beyond the basic operations of ags_interface.h, reached by their slot
// in the engine's table of operations. A slot exists only on engines whose interface version
// has it, and the Windows engines number their slots apart from every other platform: their
// table has six operations the others lack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ags_interface.h"

// A variadic operation takes the C calling convention on every platform, the Windows engines'
// included: `this` and the arguments on the stack, and the caller takes them off again.
#ifdef _WIN32
#define QUILLET_VARIADIC_HOSTCALL __cdecl
#else
#define QUILLET_VARIADIC_HOSTCALL
#endif

namespace quillet::host {

// One service: the oldest interface version that has it, its slot (counted from 1) on
// Windows and on the other platforms, and how it is called. `Function` is the operation with
// the engine object as its first parameter, which is how a virtual operation receives `this`
// in both calling conventions the engines use.
template <class Function>
struct EngineService {
    int32_t sinceVersion;
    int windowsSlot;
    int otherSlot;

    constexpr int slot() const {
#ifdef _WIN32
        return windowsSlot;
#else
        return otherSlot;
#endif
    }
};

using PrintDebugConsoleFunction = void(QUILLET_HOSTCALL*)(IAGSEngine*, const char* text);
using ResolveFilePathFunction = std::size_t(QUILLET_HOSTCALL*)(IAGSEngine*, const char* scriptPath,
                                                               char* buffer,
                                                               std::size_t bufferLength);
using LogFunction = void(QUILLET_VARIADIC_HOSTCALL*)(IAGSEngine*, int32_t level, const char* format,
                                                     ...);

// The managed-object services, by which a plugin's objects become script values (the Logger
// type). `callbacks` and `reader` are objects of logger_type.h's layout.
using RegisterManagedObjectFunction = int32_t(QUILLET_HOSTCALL*)(IAGSEngine*, const void* object,
                                                                 void* callbacks);
using AddManagedObjectReaderFunction = void(QUILLET_HOSTCALL*)(IAGSEngine*, const char* typeName,
                                                               void* reader);
using RegisterUnserializedObjectFunction = void(QUILLET_HOSTCALL*)(IAGSEngine*, int32_t key,
                                                                   const void* object,
                                                                   void* callbacks);
using ManagedObjectAddressFunction = void*(QUILLET_HOSTCALL*)(IAGSEngine*, int32_t key);
using CreateScriptStringFunction = const char*(QUILLET_HOSTCALL*)(IAGSEngine*, const char* text);
// FWrite and FRead on a saved game's file handle.
using FileTransferFunction = int32_t(QUILLET_HOSTCALL*)(IAGSEngine*, void* buffer, int32_t length,
                                                        int32_t handle);

// The services the module may use, as measured in the engines (interface 25 is AGS 3.5.1, 26
// is 3.6.0, 28 is 3.6.1, 30 is 3.6.2 and later).
//
// A debug-level line in the engine's log, hidden unless the engine shows debug output.
inline constexpr EngineService<PrintDebugConsoleFunction> kPrintDebugConsole{11, 52, 49};
// Turns a script's path ("$SAVEGAMEDIR$/x.log") into the real one, UTF-8. With a null buffer
// or a length of 0 it answers the length the path needs, its NUL included; otherwise it copies
// what fits, NUL-terminated, and answers the length copied plus one. It creates no folder.
inline constexpr EngineService<ResolveFilePathFunction> kResolveFilePath{27, 98, 92};
// A line in the engine's own log at a level of the engine's (2 fatal to 6 debug); `format` is
// a printf format, so a text goes as Log(level, "%s", text).
inline constexpr EngineService<LogFunction> kLog{29, 101, 95};
// Writes to and reads from the file of a saved game whose handle the SAVEGAME or RESTOREGAME
// event gives; each answers the count of bytes moved (0 at the end of the file). Engines have
// had them as long as the module works with any.
inline constexpr EngineService<FileTransferFunction> kFileWrite{kOldestEngineInterface, 21, 18};
inline constexpr EngineService<FileTransferFunction> kFileRead{kOldestEngineInterface, 22, 19};

// The managed-object services, slots 73 to 78 (Windows) and 69 to 74, each from the interface
// version that brought it. The Logger type needs them all, the reference counts' slots (79,
// 80 and 75, 76) too, which came last: from kLoggerTypeSince on (AGS 3.4 and later), and an
// older engine has no Logger type: its Create answers null.
inline constexpr int32_t kLoggerTypeSince = 18;
// Makes `object` a script value and answers the engine's key for it. An object a script
// function returns the first time must be registered in that call (once: the engine knows it
// from then on).
inline constexpr EngineService<RegisterManagedObjectFunction> kRegisterManagedObject{15, 73, 69};
// The reader that rebuilds a type's objects from a saved game.
inline constexpr EngineService<AddManagedObjectReaderFunction> kAddManagedObjectReader{15, 74, 70};
// From within a reader: `object` is the rebuilt object of the saved one `key` named.
inline constexpr EngineService<RegisterUnserializedObjectFunction> kRegisterUnserializedObject{
    15, 75, 71};
// The object the engine knows under `key`. An object a script function returns again goes
// back through this, in that call: the engine then keeps the result as the object whatever
// it does with a bare address (engines before AGS 3.6.2.7 keep only its low 32 bits).
inline constexpr EngineService<ManagedObjectAddressFunction> kManagedObjectAddressByKey{16, 76, 72};
// A String of the engine's with a copy of `text`, which a script may keep as long as it likes.
inline constexpr EngineService<CreateScriptStringFunction> kCreateScriptString{17, 78, 74};

// The service's function in `engine`'s table of operations, or nullptr when there is no engine
// or its interface version has no such slot.
template <class Function>
Function findService(IAGSEngine* engine, const EngineService<Function>& service) {
    if (!engine || engine->version < service.sinceVersion) return nullptr;
    // The object begins with the address of its table, one function address per slot.
    void* const* const table = *reinterpret_cast<void* const* const*>(engine);
    return reinterpret_cast<Function>(table[service.slot() - 1]);
}

}  // namespace quillet::host
