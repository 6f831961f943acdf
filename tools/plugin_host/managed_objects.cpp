/*
 * Keeps a table from integer keys to the plugin's objects, each with its reference count, and
 * calls the plugin's callbacks as counts, collections, saves and restores require. A newly
 * registered object starts with no references, and every removal ends in dispose, whether it comes
 * from a drop, a collection or disposeAll. A save collects first and then serializes what is left.
 * A restore empties the table and lets the readers call back into registerUnserialized, which
 * matches them by the keys in pendingReferences_. Refusals are written to `errors` and the caller
 * gets an ordinary answer.
 */
#include "managed_objects.h"

#include <cstdio>
#include <utility>

namespace quillet::plugin_host {

namespace {

std::string hex(const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

// A 64-bit engine reads an object address below 4 GiB back as a 32-bit int and widens it
// with its sign: one between 2 and 4 GiB comes back as another address.
bool engineLosesAddress(const void* address) {
    if constexpr (sizeof(void*) == 8) {
        const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
        // 0x7FFFFFFF survives the trip, but 0x80000000 has the int's sign bit set and widens to
        // 0xFFFFFFFF80000000.
        return at >= (uint64_t{1} << 31) && at < (uint64_t{1} << 32);
    } else {
        return false;
    }
}

constexpr int kFirstSerializeBuffer = 10240;

}  // namespace

// A linear search by address. 0 means no object, which is why nextKey_ starts at 1.
int32_t ManagedObjects::findKey(const void* address) const {
    for (const auto& [key, object] : objects_) {
        if (object.address == address) return key;
    }
    return 0;
}

int32_t ManagedObjects::registerObject(const void* address, void* callbacks) {
    if (engineLosesAddress(address)) {
        errors.push_back("Pointer cast failure: the object being pointed to (" + hex(address) +
                         ") is not in the managed object pool");
        return 0;
    }
    // An address that is already live keeps its key, its first callbacks and its count; the new
    // callbacks are ignored.
    if (const int32_t known = findKey(address)) {
        errors.push_back("an object registered twice: " + hex(address));
        return known;
    }
    const int32_t key = nextKey_++;
    objects_[key] = {address, static_cast<ManagedObjectCallbacks*>(callbacks), 0};
    return key;
}

// A second reader for a type name replaces the first, while readerTypes gets an entry for each
// call. Only the pointer is kept, so the reader has to outlive any restore that may use it.
void ManagedObjects::addReader(const char* typeName, void* reader) {
    readerTypes.emplace_back(typeName ? typeName : "(null)");
    readers_[typeName ? typeName : ""] = static_cast<ManagedObjectReader*>(reader);
}

void ManagedObjects::registerUnserialized(int32_t key, const void* address, void* callbacks) {
    // Only a key that restore() is waiting for is accepted. The entry is used up on success, so
    // registering the same key a second time is refused.
    const auto pending = pendingReferences_.find(key);
    if (pending == pendingReferences_.end()) {
        errors.push_back("RegisterUnserializedObject of a key no saved object has: " +
                         std::to_string(key));
        return;
    }
    // The key stays pending here, so restore() will report it as an invalid handle too.
    if (engineLosesAddress(address)) {
        errors.push_back("Pointer cast failure: the object being pointed to (" + hex(address) +
                         ") is not in the managed object pool");
        return;
    }
    objects_[key] = {address, static_cast<ManagedObjectCallbacks*>(callbacks), pending->second};
    pendingReferences_.erase(pending);
}

const void* ManagedObjects::addressByKey(int32_t key) const {
    const auto found = objects_.find(key);
    return found == objects_.end() ? nullptr : found->second.address;
}

// An unknown address answers -1 here, not findKey's 0.
int32_t ManagedObjects::keyByAddress(const void* address) const {
    const int32_t key = findKey(address);
    return key ? key : -1;
}

const char* ManagedObjects::createScriptString(const char* text) {
    // Adding at the end of a deque leaves its elements where they are, so pointers given out
    // earlier stay valid. A vector could move them when it grows.
    strings_.emplace_back(text ? text : "");
    return strings_.back().c_str();
}

int32_t ManagedObjects::addReference(const void* address) {
    const int32_t key = findKey(address);
    if (!key) return 0;
    return ++objects_[key].references;
}

int32_t ManagedObjects::dropReference(const void* address, bool force) {
    const int32_t key = findKey(address);
    if (!key) return 0;
    Object& object = objects_[key];
    if (object.references > 0) --object.references;
    // Copied now because dispose erases the entry that `object` refers to.
    const int32_t left = object.references;
    // Force disposes whatever the count: with 3 references the object goes and the answer is 2.
    if (force) {
        dispose(key, true);
    } else if (left == 0) {
        if (releaseDroppedLater_) {
            // A key can be queued twice if the object is taken and dropped again within a frame;
            // releaseDropped looks each key up afresh, so the second finds nothing.
            dropped_.push_back(key);
        } else {
            dispose(key, false);
        }
    }
    return left;
}

bool ManagedObjects::hold(const void* address) {
    // A script's null pointer is a valid value with nothing to count.
    if (!address) return true;
    if (!findKey(address)) {
        errors.push_back("Error retrieving pointer: invalid handle " + hex(address));
        return false;
    }
    addReference(address);
    return true;
}

bool ManagedObjects::release(const void* address) {
    if (!address) return true;
    // Unlike hold, an unknown address is not recorded as an error.
    if (!findKey(address)) return false;
    dropReference(address, false);
    return true;
}

void ManagedObjects::dispose(int32_t key, bool force) {
    const auto found = objects_.find(key);
    if (found == objects_.end()) return;
    // A copy, since the callbacks are still needed after the erase. With the entry already gone, a
    // Dispose that calls back into the engine cannot find or dispose the same object again.
    const Object object = found->second;
    // Gone whatever Dispose answers: the newer engines remove an object either way.
    objects_.erase(found);
    const int answer = object.callbacks->Dispose(static_cast<const char*>(object.address), force);
    callbackCalls.push_back((force ? "Dispose(true) -> " : "Dispose(false) -> ") +
                            std::to_string(answer));
}

void ManagedObjects::releaseDropped() {
    if (dropped_.empty()) return;
    // Taken out of the member first, so that an object dropped from within a Dispose waits for the
    // next frame and does not change the list being walked.
    const std::vector<int32_t> dropped = std::move(dropped_);
    dropped_.clear();
    for (int32_t key : dropped) {
        const auto found = objects_.find(key);
        if (found != objects_.end() && found->second.references == 0) dispose(key, false);
    }
}

void ManagedObjects::collect() {
    // The keys are gathered first because dispose erases from the map.
    std::vector<int32_t> unheld;
    for (const auto& [key, object] : objects_) {
        if (object.references == 0) unheld.push_back(key);
    }
    for (int32_t key : unheld) dispose(key, false);
}

void ManagedObjects::disposeAll(bool force) {
    // A restore brings old keys back, so a key left queued here could later release a restored
    // object that merely has the same number.
    dropped_.clear();
    while (!objects_.empty()) dispose(objects_.begin()->first, force);
}

std::vector<SavedObject> ManagedObjects::save() {
    collect();
    std::vector<SavedObject> saved;
    for (const auto& [key, object] : objects_) {
        const char* address = static_cast<const char*>(object.address);
        std::string buffer(kFirstSerializeBuffer, '\0');
        callbackCalls.emplace_back("Serialize");
        int length = object.callbacks->Serialize(address, buffer.data(), kFirstSerializeBuffer);
        // A negative answer is the size needed: -20000 leads to a second call with a buffer of
        // 20000 bytes.
        if (length < 0) {
            buffer.assign(static_cast<std::size_t>(-length), '\0');
            callbackCalls.emplace_back("Serialize");
            length = object.callbacks->Serialize(address, buffer.data(), -length);
        }
        // Cut to the bytes written; a length of 0 or less after the last call saves an empty
        // string.
        buffer.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        saved.push_back({key, object.callbacks->GetType(), buffer, object.references});
    }
    return saved;
}

void ManagedObjects::restore(const std::vector<SavedObject>& saved) {
    disposeAll(true);
    for (const SavedObject& object : saved) {
        const auto reader = readers_.find(object.type);
        if (reader == readers_.end()) {
            errors.push_back("no reader for saved objects of type " + object.type);
            continue;
        }
        // Set before the call, since the reader registers the object from inside Unserialize and
        // takes its count from here.
        pendingReferences_[object.key] = object.references;
        callbackCalls.emplace_back("Unserialize");
        reader->second->Unserialize(object.key, object.bytes.data(),
                                    static_cast<int>(object.bytes.size()));
        // Still pending means that the reader did not register the key.
        if (pendingReferences_.erase(object.key) > 0) {
            errors.push_back("Error retrieving pointer: invalid handle " +
                             std::to_string(object.key));
        }
        // Keeps new keys clear of restored ones: after restoring key 12 with nextKey_ at 5, the
        // next object gets 13.
        if (object.key >= nextKey_) nextKey_ = object.key + 1;
    }
}

bool ManagedObjects::isLive(const void* address) const {
    return findKey(address) != 0;
}

// Compares addresses, not characters: a copy of the same text is not one of the engine's Strings.
bool ManagedObjects::isScriptString(const char* text) const {
    for (const std::string& string : strings_) {
        if (string.c_str() == text) return true;
    }
    return false;
}

// 0 stands both for an unknown address and for an object nobody holds; isLive tells them apart.
int32_t ManagedObjects::referenceCount(const void* address) const {
    const int32_t key = findKey(address);
    return key ? objects_.at(key).references : 0;
}

}  // namespace quillet::plugin_host
