/*
 * Plays the engine's side of the plugin interface inside the process: a table of function pointers
 * for the plugin to call, and the script calls that go back into the plugin. An operation first
 * finds its FakeEngine from the object it was called on, then notes the call or answers from that
 * engine's state. The constructor fills the table with entries that record stray calls and lays
 * the operations of the wanted version over them. In the other direction, `function` and
 * `linkImport` look up what the plugin registered, and `callScript` calls it and reads the result
 * as that release would, with any return value an operation set during the call.
 */
#include "fake_engine.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace quillet::plugin_host {

namespace {

using Object = FakeEngine::Object;

// The objects of the engines alive: a call that passes anything else as the engine did not
// pass the engine where the engine takes it.
std::set<const Object*>& liveObjects() {
    // Built on first use, so it is there even for an engine constructed during static
    // initialization.
    static std::set<const Object*> objects;
    return objects;
}

// Looks the pointer up by value before reading through it, so a wrong `this` is recorded rather
// than followed. The record goes to a list of its own because there is no engine to hold it.
// Callers must handle null, and answer with a neutral value.
FakeEngine* engineOf(Object* self, const std::string& operation) {
    if (liveObjects().count(self) == 0) {
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<void*>(self));
        FakeEngine::strayCallsOnNoEngine().push_back(operation + " on " + address +
                                                     ", which is no engine");
        return nullptr;
    }
    return self->engine;
}

// The operations, called as the engine's are: `this` first, then the arguments.

void QUILLET_HOSTCALL abortGame(Object* self, const char* message) {
    if (FakeEngine* engine = engineOf(self, "AbortGame")) {
        engine->calls.push_back(std::string("AbortGame(") + message + ")");
        engine->abortMessages.emplace_back(message);
    }
}

const char* QUILLET_HOSTCALL getEngineVersion(Object* self) {
    FakeEngine* engine = engineOf(self, "GetEngineVersion");
    if (!engine) return nullptr;
    engine->calls.emplace_back("GetEngineVersion()");
    return engine->release().release.c_str();
}

void QUILLET_HOSTCALL registerScriptFunction(Object* self, const char* name, void* address) {
    if (FakeEngine* engine = engineOf(self, "RegisterScriptFunction")) {
        engine->calls.push_back(std::string("RegisterScriptFunction(") + name + ")");
        // Appended, not replaced: when a name is registered twice both entries stay, and
        // `function` finds the later one.
        engine->registrations.emplace_back(name, address);
    }
}

// GetWindowHandle, GetDirectDraw2, GetScreen: no window, no screen.
template <const char* kName>
void* QUILLET_HOSTCALL noHandle(Object* self) {
    if (FakeEngine* engine = engineOf(self, kName))
        engine->calls.push_back(kName + std::string("()"));
    return nullptr;
}
// Named arrays, because a string literal cannot be a template argument; each one gives `noHandle`
// its own instantiation and so its own table entry.
constexpr char kGetWindowHandle[] = "GetWindowHandle";
constexpr char kGetDirectDraw2[] = "GetDirectDraw2";
constexpr char kGetScreen[] = "GetScreen";

void* QUILLET_HOSTCALL getBitmapSurface(Object* self, void*) {
    if (FakeEngine* engine = engineOf(self, "GetBitmapSurface")) {
        engine->calls.emplace_back("GetBitmapSurface()");
    }
    return nullptr;
}

void QUILLET_HOSTCALL requestEventHook(Object* self, int32_t event) {
    if (FakeEngine* engine = engineOf(self, "RequestEventHook")) {
        engine->calls.push_back("RequestEventHook(" + std::to_string(event) + ")");
        engine->eventHooks.push_back(event);
    }
}

int32_t QUILLET_HOSTCALL getCurrentRoom(Object* self) {
    FakeEngine* engine = engineOf(self, "GetCurrentRoom");
    return engine ? engine->currentRoom : 0;
}

// FWrite and FRead alike: the save file of `handle`, `move(file, bytes)` moving at most
// `length` bytes and answering how many, the call recorded when the test asks.
template <class Move>
int32_t transfer(Object* self, const char* operation, void* buffer, int32_t length, int32_t handle,
                 Move move) {
    FakeEngine* engine = engineOf(self, operation);
    if (!engine) return 0;
    const auto file = engine->saveFiles.find(handle);
    int32_t count = 0;
    // An unknown handle, a null buffer or a length of 0 or less moves nothing and answers 0. The
    // length is checked before the cast, which would turn a negative one into a huge count.
    if (file != engine->saveFiles.end() && buffer && length > 0) {
        count = move(file->second, static_cast<std::size_t>(length));
    }
    // Recorded after the move, so that the entry carries the count answered, and also when nothing
    // was moved.
    if (engine->recordFileCalls) {
        engine->fileCalls.push_back(std::string(operation) + "(" + std::to_string(length) + ", " +
                                    std::to_string(handle) + ") = " + std::to_string(count));
    }
    return count;
}

// Answers the count of bytes written, as the engine's does.
int32_t QUILLET_HOSTCALL fileWrite(Object* self, void* buffer, int32_t length, int32_t handle) {
    return transfer(self, "FWrite", buffer, length, handle,
                    [buffer](FakeEngine::SaveFile& save, std::size_t bytes) {
                        const auto* from = static_cast<const unsigned char*>(buffer);
                        // Writing goes to the end and leaves `readPosition` alone, so reading and
                        // writing one save do not disturb each other's place.
                        save.bytes.insert(save.bytes.end(), from, from + bytes);
                        return static_cast<int32_t>(bytes);
                    });
}

// Answers the count of bytes read, 0 at the end.
int32_t QUILLET_HOSTCALL fileRead(Object* self, void* buffer, int32_t length, int32_t handle) {
    return transfer(self, "FRead", buffer, length, handle,
                    [buffer](FakeEngine::SaveFile& save, std::size_t bytes) {
                        // Cutting each read to what is left keeps `readPosition` from passing the
                        // size: of 10 bytes with 8 read, a request for 4 takes 2, and the next one
                        // takes 0.
                        const std::size_t left = save.bytes.size() - save.readPosition;
                        const std::size_t taken = std::min(left, bytes);
                        // An empty vector may have a null data pointer, which memcpy must not be
                        // given even for 0 bytes.
                        if (taken > 0) {
                            std::memcpy(buffer, save.bytes.data() + save.readPosition, taken);
                        }
                        save.readPosition += taken;
                        return static_cast<int32_t>(taken);
                    });
}

void QUILLET_HOSTCALL printDebugConsole(Object* self, const char* text) {
    FakeEngine* engine = engineOf(self, "PrintDebugConsole");
    if (!engine) return;
    // Counted whether or not the text is kept. A kept line has no level, which tells it from one
    // written through `engineLog`.
    ++engine->engineLogLines;
    if (engine->keepEngineLog) engine->engineLog.push_back({std::nullopt, "", text ? text : ""});
}

std::size_t QUILLET_HOSTCALL resolveFilePath(Object* self, const char* scriptPath, char* buffer,
                                             std::size_t bufferLength) {
    FakeEngine* engine = engineOf(self, "ResolveFilePath");
    if (!engine) return 0;
    const std::string asked = scriptPath ? scriptPath : "";
    engine->resolveRequests.push_back(asked);
    // A null buffer is noted as length 0, whatever length came with it.
    engine->resolveBufferLengths.push_back(buffer ? bufferLength : 0);
    const std::string path = engine->resolvePath ? engine->resolvePath(asked) : asked;
    // Asked without room, it answers the size needed, with the terminator: 11 for a path of 10
    // characters.
    if (!buffer || bufferLength == 0) return path.size() + 1;
    // One byte is held back for the terminator. A path of 10 characters in a buffer of 8 gives 7
    // characters and the answer 8, the same answer as for a path of 7 that fits exactly.
    const std::size_t copied = std::min(path.size(), bufferLength - 1);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
    return copied + 1;
}

std::string formatted(const char* format, std::va_list args) {
    std::va_list counting;
    // The first vsnprintf, which only measures, uses up the list it is given, so it gets a copy
    // and `args` stays fresh for the second.
    va_copy(counting, args);
    const int length = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (length < 0) return "(unformattable)";
    // The extra byte is for the terminator vsnprintf writes; the resize below takes it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Variadic, and so called with the C calling convention on every platform.
void engineLog(Object* self, int32_t level, const char* format, ...) {
    FakeEngine* engine = engineOf(self, "Log");
    if (!engine) return;
    ++engine->engineLogLines;
    if (!engine->keepEngineLog) return;
    // A null format never reaches vsnprintf. It is noted under "(null)" instead, and the return
    // comes before va_start, so no argument list is left open.
    if (!format) {
        engine->engineLog.push_back({level, "(null)", ""});
        return;
    }
    std::va_list args;
    va_start(args, format);
    engine->engineLog.push_back({level, format, formatted(format, args)});
    va_end(args);
}

// The managed-object services, as the engine performs them (managed_objects.h). Four of them
// set the engine's return value: to the object, or to the String made.
int32_t QUILLET_HOSTCALL registerManagedObject(Object* self, const void* address, void* callbacks) {
    FakeEngine* engine = engineOf(self, "RegisterManagedObject");
    if (!engine) return 0;
    // Notes the whole pointer, so that `readResult` can give it back uncut on an engine that keeps
    // only 32 bits of a plain result.
    engine->setReturnValue(address);
    return engine->objects.registerObject(address, callbacks);
}

void QUILLET_HOSTCALL addManagedObjectReader(Object* self, const char* typeName, void* reader) {
    if (FakeEngine* engine = engineOf(self, "AddManagedObjectReader")) {
        engine->objects.addReader(typeName, reader);
    }
}

void QUILLET_HOSTCALL registerUnserializedObject(Object* self, int32_t key, const void* address,
                                                 void* callbacks) {
    if (FakeEngine* engine = engineOf(self, "RegisterUnserializedObject")) {
        engine->setReturnValue(address);
        engine->objects.registerUnserialized(key, address, callbacks);
    }
}

const void* QUILLET_HOSTCALL getManagedObjectAddressByKey(Object* self, int32_t key) {
    FakeEngine* engine = engineOf(self, "GetManagedObjectAddressByKey");
    if (!engine) return nullptr;
    const void* address = engine->objects.addressByKey(key);
    // Set for an unknown key too, with whatever the lookup answered: a null set here counts as a
    // return value like any other.
    engine->setReturnValue(address);
    return address;
}

int32_t QUILLET_HOSTCALL getManagedObjectKeyByAddress(Object* self, const void* address) {
    FakeEngine* engine = engineOf(self, "GetManagedObjectKeyByAddress");
    return engine ? engine->objects.keyByAddress(address) : -1;
}

const char* QUILLET_HOSTCALL createScriptString(Object* self, const char* text) {
    FakeEngine* engine = engineOf(self, "CreateScriptString");
    if (!engine) return nullptr;
    const char* string = engine->objects.createScriptString(text);
    engine->setReturnValue(string);
    return string;
}

int32_t QUILLET_HOSTCALL incrementManagedObjectRefCount(Object* self, const void* address) {
    FakeEngine* engine = engineOf(self, "IncrementManagedObjectRefCount");
    return engine ? engine->objects.addReference(address) : 0;
}

int32_t QUILLET_HOSTCALL decrementManagedObjectRefCount(Object* self, const void* address) {
    FakeEngine* engine = engineOf(self, "DecrementManagedObjectRefCount");
    return engine ? engine->objects.dropReference(address, false) : 0;
}

// Takes a function of any signature, since the table holds plain addresses and the caller supplies
// the type.
template <class Function>
const void* address(Function* function) {
    return reinterpret_cast<const void*>(function);
}

// The interface versions that brought the managed-object services, as the engine's source
// has them.
constexpr int32_t kManagedObjectsSince = 15;   // Register..., AddManagedObjectReader
constexpr int32_t kObjectsByKeySince = 16;     // GetManagedObjectAddressByKey, ...ByAddress
constexpr int32_t kScriptStringsSince = 17;    // CreateScriptString
constexpr int32_t kReferenceCountsSince = 18;  // Increment/DecrementManagedObjectRefCount

// Where each operation lies in the engine's table, counted from 1, on Windows and on every
// other platform (0: that platform's engine has no such operation), and from which interface
// version on. As measured in the real engines.
struct Slot {
    int windows;
    int other;
    int32_t sinceVersion;
    const void* function;
};

// Each row's numbers must lie between 0 and kTableSlots, as the constructor writes to them
// unchecked, and no two rows may share a slot on one platform, or the later would replace the
// earlier. The two columns drift apart, from 0 in the first rows to 6 in the last, so one cannot
// be derived from the other by a fixed offset.
const Slot kSlots[] = {
    {1, 1, 0, address(&abortGame)},
    {2, 2, 0, address(&getEngineVersion)},
    {3, 3, 0, address(&registerScriptFunction)},
    {4, 0, 0, address(&noHandle<kGetWindowHandle>)},
    {5, 0, 0, address(&noHandle<kGetDirectDraw2>)},
    {6, 0, 0, address(&getBitmapSurface)},
    {7, 4, 0, address(&noHandle<kGetScreen>)},
    {8, 5, 0, address(&requestEventHook)},
    {16, 13, 0, address(&getCurrentRoom)},
    {21, 18, 0, address(&fileWrite)},
    {22, 19, 0, address(&fileRead)},
    {52, 49, 11, address(&printDebugConsole)},
    {73, 69, kManagedObjectsSince, address(&registerManagedObject)},
    {74, 70, kManagedObjectsSince, address(&addManagedObjectReader)},
    {75, 71, kManagedObjectsSince, address(&registerUnserializedObject)},
    {76, 72, kObjectsByKeySince, address(&getManagedObjectAddressByKey)},
    {77, 73, kObjectsByKeySince, address(&getManagedObjectKeyByAddress)},
    {78, 74, kScriptStringsSince, address(&createScriptString)},
    {79, 75, kReferenceCountsSince, address(&incrementManagedObjectRefCount)},
    {80, 76, kReferenceCountsSince, address(&decrementManagedObjectRefCount)},
    {98, 92, kResolveFilePathSince, address(&resolveFilePath)},
    {101, 95, 29, address(&engineLog)},
};

int slotHere(const Slot& slot) {
#ifdef _WIN32
    return slot.windows;
#else
    return slot.other;
#endif
}

// The last slot of an engine of `version`, as far as this stand-in knows its table.
int lastSlot(int32_t version) {
    int last = 0;
    for (const Slot& slot : kSlots) {
        // On Windows, version 26 ends at 80, version 27 at 98 and version 29 at 101. A 0 for this
        // platform never raises the result.
        if (version >= slot.sinceVersion) last = std::max(last, slotHere(slot));
    }
    return last;
}

// Every table is this long, so that a call past the end of a version's table lands on a slot
// that records it rather than on whatever memory follows.
constexpr std::size_t kTableSlots = 128;

// Takes whatever the plugin passes, and records the slot it reached.
template <std::size_t kSlot>
void strayCall(Object* self, ...) {
    // A call through the table does not say which slot it used, so every slot has its own
    // instantiation that knows its number.
    const std::string slot = "slot " + std::to_string(kSlot);
    FakeEngine* engine = engineOf(self, slot);
    if (!engine) return;
    const bool past = static_cast<int>(kSlot) > lastSlot(engine->version());
    engine->strayCalls.push_back(
        past ? slot + ", past the table of version " + std::to_string(engine->version()) : slot);
}

template <std::size_t... kIndex>
std::array<const void*, sizeof...(kIndex)> strayCallTable(std::index_sequence<kIndex...>) {
    // The indices start at 0 and the slots at 1.
    return {address(&strayCall<kIndex + 1>)...};
}

}  // namespace

FakeEngine::FakeEngine(const EngineVersion& version) : release_(version) {
    const int32_t interfaceVersion = version.interfaceVersion;
    // Until a test says otherwise, the location tokens lead to the default folders inside the
    // working folder.
    resolveLocationsTo(GameFolders{});
    const auto strays = strayCallTable(std::make_index_sequence<kTableSlots>{});
    table_.assign(strays.begin(), strays.end());
    for (const Slot& slot : kSlots) {
        // An operation absent on this platform must be skipped, since its 0 would index before the
        // table; one too new for the version leaves the stray entry in place, so that calling it
        // is recorded.
        if (slotHere(slot) != 0 && interfaceVersion >= slot.sinceVersion) {
            table_[static_cast<std::size_t>(slotHere(slot) - 1)] = slot.function;
        }
    }
    // Holds raw pointers to the table's storage and to this engine, so the table must not be
    // resized from here on, and the engine must stay at its address.
    object_ = {table_.data(), interfaceVersion, 1, this};
    objects.releaseDroppedAtNextFrame(version.releasesDroppedObjectsAtNextFrame());
    // Comes last, so that `engineOf` accepts the object only once it is complete.
    liveObjects().insert(&object_);
}

FakeEngine::~FakeEngine() {
    // From here on, a call on this object is recorded as made on no engine instead of reaching
    // into a destroyed one.
    liveObjects().erase(&object_);
}

std::vector<std::string>& FakeEngine::strayCallsOnNoEngine() {
    // Shared by all engines and outliving each of them, so entries stay from one engine to the
    // next until someone clears them.
    static std::vector<std::string> calls;
    return calls;
}

void FakeEngine::resolveLocationsTo(const GameFolders& folders) {
    // The folders are captured by value: the caller's object may go, and later changes to it have
    // no effect here.
    resolvePath = [folders](const std::string& path) { return resolveAsEngine(folders, path); };
}

int32_t FakeEngine::requestedEvents() const {
    int32_t events = 0;
    // Events are bits, so one requested twice counts once.
    for (int32_t event : eventHooks) events |= event;
    return events;
}

void* FakeEngine::function(std::string_view name) const {
    // Searched from the newest, so that a later registration of a name hides an earlier one.
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        if (it->first == name) return it->second;
    }
    return nullptr;
}

void* FakeEngine::linkImport(std::string_view importName) const {
    // The full name comes first, so a function registered as "Logger::Warn^101" is found under it
    // by every release, and wins over a plain "Logger::Warn".
    if (void* whole = function(importName)) return whole;
    const std::size_t caret = importName.rfind('^');
    if (caret == std::string_view::npos) return nullptr;
    const std::string_view digits = importName.substr(caret + 1);
    // Only digits after the last caret make a suffix; with nothing or anything else there, the
    // name has no shorter form to try.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return nullptr;
    }
    // With only "Logger::Warn" registered, "Logger::Warn^2" finds it on any release, but
    // "Logger::Warn^101" does not on one before 3.6.2.4.
    if (release_.stripsOnlyShortSuffixes() && digits.size() > 2) return nullptr;
    return function(importName.substr(0, caret));
}

void FakeEngine::setReturnValue(const void* value) {
    returnValue_ = {true, reinterpret_cast<intptr_t>(value)};
}

EngineResult FakeEngine::callScript(const ScriptFunction& function, const intptr_t* slots,
                                    std::size_t count) const {
    // Cleared before each call, so that a value set by an earlier call, or by an operation used
    // outside a script call, is not taken for this one's.
    returnValue_ = {};
    // The call runs to its end before `readResult` looks at the return value, which operations may
    // set while it runs.
    return readResult(function.call(slots, count).raw);
}

EngineResult FakeEngine::callScript(void* address, const intptr_t* slots, std::size_t count) const {
    returnValue_ = {};
    return readResult(callEngineStyle(address, slots, count));
}

EngineResult FakeEngine::readResult(intptr_t returned) const {
    if (!release_.keepsResultsTo32Bits()) return {returned};
    // A value the call set stands in for the result where a pointer is wanted, even when it
    // differs from what the function returned.
    if (returnValue_.set) return {returned, returnValue_.value};
    // Keeps the low 32 bits and widens them with their sign: 0x00007FF712345678 is held as
    // 0x12345678, and 0x00007FF790000000 as 0xFFFFFFFF90000000. The raw value stays beside it, so
    // `keptWhole` shows the loss.
    return {returned, static_cast<intptr_t>(static_cast<int32_t>(returned))};
}

}  // namespace quillet::plugin_host
