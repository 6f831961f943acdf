/*
 * Keeps one table of function pointers into the running engine and offers each as a plain function
 * that needs no engine argument. connectEngine fills the table through findService, then gives the
 * logger code callbacks that read it; disconnectEngine takes the callbacks back and empties it.
 * Outside that span, or on an engine too old for a service, a wrapper does nothing or answers 0 or
 * null, so callers need no version checks of their own.
 */
#include "host/engine_connection.h"

#include "host/engine_services.h"
#include "host/engine_texts.h"
#include "host/engine_version.h"
#include "logger/engine_lines.h"
#include "logger/log_constants.h"
#include "logger/log_path.h"

namespace quillet::host {

namespace {

// A null pointer means the service is not to be had. The defaults are the unconnected state, which
// disconnectEngine restores by assigning a fresh Connection, so a new field needs a null default
// too.
struct Connection {
    IAGSEngine* engine = nullptr;
    PrintDebugConsoleFunction printDebugConsole = nullptr;
    ResolveFilePathFunction resolveFilePath = nullptr;
    LogFunction log = nullptr;
    RegisterManagedObjectFunction registerManagedObject = nullptr;
    AddManagedObjectReaderFunction addManagedObjectReader = nullptr;
    RegisterUnserializedObjectFunction registerUnserializedObject = nullptr;
    ManagedObjectAddressFunction managedObjectAddressByKey = nullptr;
    CreateScriptStringFunction createScriptString = nullptr;
    FileTransferFunction fileWrite = nullptr;
    FileTransferFunction fileRead = nullptr;
};

Connection connection;

// The engine's levels, which count the other way round from Quillet's.
constexpr int32_t kEngineFatal = 2;
constexpr int32_t kEngineError = 3;
constexpr int32_t kEngineWarn = 4;
constexpr int32_t kEngineInfo = 5;
constexpr int32_t kEngineDebug = 6;
// By Quillet's level: DEBUG to FATAL, then the markers' level, which a script may give a
// message too. Info is what the engine shows by default, as a marker should be.
constexpr int32_t kEngineLevels[] = {kEngineDebug, kEngineInfo,  kEngineWarn,
                                     kEngineError, kEngineFatal, kEngineInfo};
// Ties the table's six entries to kMarkerLevel, which must therefore be 5; toEngineLog relies on
// this when it uses a level as the index. Index 4 gives kEngineFatal (2), index 5 gives
// kEngineInfo (5).
static_assert(sizeof kEngineLevels / sizeof kEngineLevels[0] == kMarkerLevel + 1);

// Calls connection.log without a null check, so it may be the sink only while that service is
// connected. A level outside the table goes out as info instead of being used as an index.
void toEngineLog(int32_t level, const char* line) {
    const bool known = level >= LOG_LEVEL_DEBUG && level <= kMarkerLevel;
    // The line is passed as an argument, not as the format, so a "%d" inside it is printed as it
    // stands.
    connection.log(connection.engine, known ? kEngineLevels[level] : kEngineInfo, "%s", line);
}

// Engines before Log have this one place for a plugin's lines, at debug level.
void toDebugConsole(int32_t, const char* line) {
    connection.printDebugConsole(connection.engine, line);
}

}  // namespace

void connectEngine(IAGSEngine* engine) {
    connection.engine = engine;
    connection.printDebugConsole = findService(engine, kPrintDebugConsole);
    connection.resolveFilePath = findService(engine, kResolveFilePath);
    connection.log = findService(engine, kLog);
    connection.registerManagedObject = findService(engine, kRegisterManagedObject);
    connection.addManagedObjectReader = findService(engine, kAddManagedObjectReader);
    connection.registerUnserializedObject = findService(engine, kRegisterUnserializedObject);
    connection.managedObjectAddressByKey = findService(engine, kManagedObjectAddressByKey);
    connection.createScriptString = findService(engine, kCreateScriptString);
    connection.fileWrite = findService(engine, kFileWrite);
    connection.fileRead = findService(engine, kFileRead);
    // Log comes first because it carries a level. An interface of version 28 has the console
    // (since 11) but not Log (since 29), so its lines take the second branch.
    if (connection.log) {
        setEngineLineSink(toEngineLog);
    } else if (connection.printDebugConsole) {
        setEngineLineSink(toDebugConsole);
    } else {
        setEngineLineSink(nullptr);
    }
    // The resolver handed over is this file's wrapper, which supplies the engine object that the
    // raw service needs as its first argument.
    setLocationResolver(connection.resolveFilePath ? resolveFilePath : nullptr,
                        engine ? engine->version : 0);
    // Once, at the start: the release decides where the texts handed back must lie, which the
    // module settles before it holds any.
    prepareEngineTexts(engine && keepsResultsTo32Bits(readEngineRelease(engine->GetEngineVersion()),
                                                      sizeof(void*)));
}

void disconnectEngine() {
    // The sink goes before the table is emptied; the other way round, a line logged in between
    // would be called through a null pointer.
    setEngineLineSink(nullptr);
    setLocationResolver(nullptr);
    connection = Connection{};
}

void warnInEngineLog(const char* text) {
    if (connection.log) {
        connection.log(connection.engine, kEngineWarn, "%s", text);
    } else if (connection.printDebugConsole) {
        connection.printDebugConsole(connection.engine, text);
    }
}

int32_t writeToEngineFile(const void* bytes, int32_t length, int32_t handle) {
    if (!connection.fileWrite) return 0;
    // Writing and reading share one function type, whose buffer is not const, hence the cast.
    return connection.fileWrite(connection.engine, const_cast<void*>(bytes), length, handle);
}

int32_t readFromEngineFile(void* bytes, int32_t length, int32_t handle) {
    if (!connection.fileRead) return 0;
    return connection.fileRead(connection.engine, bytes, length, handle);
}

std::size_t resolveFilePath(const char* scriptPath, char* buffer, std::size_t bufferLength) {
    if (!connection.resolveFilePath) return 0;
    return connection.resolveFilePath(connection.engine, scriptPath, buffer, bufferLength);
}

bool engineHasManagedObjects() {
    // Tests the version, not the pointers: at version 17 all five managed-object services above
    // are found, yet the answer is false, since kLoggerTypeSince is 18.
    return connection.engine && connection.engine->version >= kLoggerTypeSince;
}

int32_t engineInterfaceVersion() {
    return connection.engine ? connection.engine->version : 0;
}

int32_t registerManagedObject(const void* object, void* callbacks) {
    if (!connection.registerManagedObject) return 0;
    return connection.registerManagedObject(connection.engine, object, callbacks);
}

void addManagedObjectReader(const char* typeName, void* reader) {
    if (connection.addManagedObjectReader) {
        connection.addManagedObjectReader(connection.engine, typeName, reader);
    }
}

void registerUnserializedObject(int32_t key, const void* object, void* callbacks) {
    if (connection.registerUnserializedObject) {
        connection.registerUnserializedObject(connection.engine, key, object, callbacks);
    }
}

void* managedObjectAddressByKey(int32_t key) {
    if (!connection.managedObjectAddressByKey) return nullptr;
    return connection.managedObjectAddressByKey(connection.engine, key);
}

const char* createScriptString(const char* text) {
    // readableStandIn in engine_texts.cpp falls back on this function and passes a null on as its
    // own answer.
    if (!connection.createScriptString) return nullptr;
    return connection.createScriptString(connection.engine, text);
}

}  // namespace quillet::host
