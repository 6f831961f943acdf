#include "host/logger_type.h"

#include <cstring>

#include "host/engine_abi.h"
#include "host/engine_connection.h"
#include "logger/reasons.h"
#include "registry/logger_registry.h"
#include "registry/saved_bytes.h"

namespace quillet::host {

namespace {

LoggerTypeCallbacks callbacks;
LoggerTypeReader reader;

// The id a saved handle names, whose name is the bytes after the header, or kNoLogger for
// bytes that are not a saved handle.
int32_t savedLoggerId(const char* data, int size) {
    if (!data || size < kSavedHandleHeader) return LoggerHandles::kNoLogger;
    if (std::memcmp(data, kSavedHandleTag, sizeof kSavedHandleTag) != 0) {
        return LoggerHandles::kNoLogger;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const uint32_t id = saved::littleEndianAt(bytes + 4);
    const uint32_t nameLength = saved::littleEndianAt(bytes + 8);
    if (nameLength != static_cast<uint32_t>(size - kSavedHandleHeader)) {
        return LoggerHandles::kNoLogger;
    }
    // Ids are handed out from 1; anything else a save holds is a closed handle's 0 or damage.
    return id <= INT32_MAX ? static_cast<int32_t>(id) : LoggerHandles::kNoLogger;
}

}  // namespace

int LoggerTypeCallbacks::Dispose(const char* address, bool) {
    if (LoggerHandle* handle = loggerHandles().handleAt(address)) loggerHandles().release(*handle);
    return 1;
}

const char* LoggerTypeCallbacks::GetType() {
    return kLoggerTypeName;
}

int LoggerTypeCallbacks::Serialize(const char* address, char* buffer, int size) {
    const LoggerHandle* handle = loggerHandles().handleAt(address);
    const Logger* logger = handle ? loggerOf(*handle) : nullptr;
    const char* name = logger ? logger->scriptName().c_str() : "";
    const std::size_t nameLength = logger ? logger->scriptName().size() : 0;
    // A name is a script's text, far below 2 GiB; the bound keeps the sum an int whatever.
    if (nameLength > static_cast<std::size_t>(INT32_MAX - kSavedHandleHeader)) return 0;
    const int need = kSavedHandleHeader + static_cast<int>(nameLength);
    if (!buffer || size < need) return -need;
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    std::memcpy(bytes, kSavedHandleTag, sizeof kSavedHandleTag);
    saved::putLittleEndian(bytes + 4, static_cast<uint32_t>(logger ? logger->id() : 0));
    saved::putLittleEndian(bytes + 8, static_cast<uint32_t>(nameLength));
    std::memcpy(bytes + kSavedHandleHeader, name, nameLength);
    return need;
}

void LoggerTypeReader::Unserialize(int key, const char* data, int size) {
    // The registry's saved state comes after the engine has rebuilt every object, so the
    // handle waits with the saved id and name until the restore is over (logger_handles.h). A
    // full pool leaves the script's variable invalid, which the engine reports when the
    // script uses it.
    const int32_t id = savedLoggerId(data, size);
    LoggerHandles& handles = loggerHandles();
    LoggerHandle* handle =
        id == LoggerHandles::kNoLogger
            ? handles.makeHandle(LoggerHandles::kNoLogger)
            : handles.makeRebuiltHandle(id, data + kSavedHandleHeader,
                                        static_cast<std::size_t>(size - kSavedHandleHeader));
    if (handle) {
        handle->engineKey = key;
        registerUnserializedObject(key, handle, &callbacks);
    }
}

void registerLoggerType() {
    addManagedObjectReader(kLoggerTypeName, &reader);
}

intptr_t handleValueFor(int32_t loggerId) {
    const Logger* logger =
        loggerId >= LOG_ID_START ? loggerRegistry().findLoggerById(loggerId) : nullptr;
    if (!logger || !engineHasManagedObjects()) return 0;
    // Either way the engine sets the call's result itself, and keeps it as the object it is,
    // on every engine: an engine before AGS 3.6.2.7 would keep only the low 32 bits of a bare
    // address.
    LoggerHandles& handles = loggerHandles();
    if (LoggerHandle* handle = handles.existingHandleOn(loggerId)) {
        return engineValue(managedObjectAddressByKey(handle->engineKey));
    }
    LoggerHandle* handle = handles.makeHandle(loggerId);
    if (!handle) {
        recordReason(logger->scriptName().c_str(), {Cause::NoMemory, 0});
        return 0;
    }
    handle->engineKey = registerManagedObject(handle, &callbacks);
    return engineValue(handle);
}

Logger* liveLoggerAt(intptr_t value) {
    return loggerAt(reinterpret_cast<const void*>(value));
}

int32_t liveLoggerIdAt(intptr_t value) {
    const Logger* logger = liveLoggerAt(value);
    return logger ? logger->id() : LoggerHandles::kNoLogger;
}

}  // namespace quillet::host
