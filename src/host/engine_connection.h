// The engine that started the module, and what the module takes from it beyond the basic
// operations: its services, found once when it starts the module and forgotten when the module
// goes. The loggers are handed the engine's log, as the place for their LOG_OPT_ENGINE lines,
// and its path resolution, for names with a location token ("$SAVEGAMEDIR$/game.log").
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ags_interface.h"

namespace quillet::host {

// From AGS_EngineStartup: the services of `engine` that its interface version has.
void connectEngine(IAGSEngine* engine);
// At unload, before the loggers close: the engine may be going too, so nothing more is handed
// to it.
void disconnectEngine();

// The engine's ResolveFilePath: answers as the engine does (see engine_services.h), or 0 when
// there is no engine or it lacks the service.
std::size_t resolveFilePath(const char* scriptPath, char* buffer, std::size_t bufferLength);

// The managed-object services (engine_services.h), through the engine that started the module.
// Whether the engine has all that the Logger type needs; the others do nothing (registrations)
// or answer 0 or null without.
bool engineHasManagedObjects();
// The engine's interface version, 0 when there is no engine: for the reason told when it lacks
// what the Logger type needs.
int32_t engineInterfaceVersion();
// The engine's key for the object.
int32_t registerManagedObject(const void* object, void* callbacks);
void addManagedObjectReader(const char* typeName, void* reader);
void registerUnserializedObject(int32_t key, const void* object, void* callbacks);
void* managedObjectAddressByKey(int32_t key);
const char* createScriptString(const char* text);

// One line about the module itself in the engine's log: through Log at warn level where the
// engine has it, else its debug console, else nowhere.
void warnInEngineLog(const char* text);

// The engine's FWrite and FRead on the saved game's file `handle`: the count of bytes moved, or
// 0 when there is no engine.
int32_t writeToEngineFile(const void* bytes, int32_t length, int32_t handle);
int32_t readFromEngineFile(void* bytes, int32_t length, int32_t handle);

}  // namespace quillet::host
