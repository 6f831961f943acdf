// The stand-in engine's managed objects: the objects a plugin makes script values of, with
// the engine's reference counts, its calls of the plugin's Dispose, and its save and restore
// of them (Serialize, then the type's reader at a restore), in the order the real engines
// keep. The plugin's callback objects are seen from the engine's side here, by their layout.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace quillet::plugin_host {

// The plugin's callbacks as the engine calls them: plain virtual operations, in this order.
class ManagedObjectCallbacks {
  public:
    virtual int Dispose(const char* address, bool force) = 0;
    virtual const char* GetType() = 0;
    virtual int Serialize(const char* address, char* buffer, int size) = 0;

  protected:
    ~ManagedObjectCallbacks() = default;
};

class ManagedObjectReader {
  public:
    virtual void Unserialize(int key, const char* data, int size) = 0;

  protected:
    ~ManagedObjectReader() = default;
};

// One object's saved bytes, as a saved game holds them: its key, its type, what Serialize gave.
struct SavedObject {
    int32_t key;
    std::string type;
    std::string bytes;
    int32_t references;
};

class ManagedObjects {
  public:
    // The engine's side of the plugin's calls (the engine slots).
    int32_t registerObject(const void* address, void* callbacks);
    void addReader(const char* typeName, void* reader);
    // A plugin unloaded takes its readers with it; one loaded afresh adds its own again.
    void forgetReaders() { readers_.clear(); }
    void registerUnserialized(int32_t key, const void* address, void* callbacks);
    const void* addressByKey(int32_t key) const;
    int32_t keyByAddress(const void* address) const;
    const char* createScriptString(const char* text);
    int32_t addReference(const void* address);
    int32_t dropReference(const void* address, bool force);

    // What a script does with a value the plugin returned: a variable takes it (one
    // reference more) or lets it go (one fewer: Dispose(false) at 0, or at the next frame for
    // an engine that releases them then). Answers whether the address is a live object; an
    // address no object has is recorded in `errors`.
    bool hold(const void* address);
    bool release(const void* address);
    // As AGS 4.0 does: an object whose last reference went is let go of at the next frame
    // (releaseDropped), and one a script took again by then stays.
    void releaseDroppedAtNextFrame(bool later) { releaseDroppedLater_ = later; }
    // The next frame's start: Dispose(false) for every object dropped since that no reference
    // holds now.
    void releaseDropped();

    // The engine's garbage collection: Dispose(false) for every object no variable holds.
    void collect();
    // Dispose(force) for every object, as at quit, after a script error and at a restore.
    void disposeAll(bool force);
    // A save: collection, then each live object's bytes (Serialize, again with the size it
    // asked for when the first buffer of 10240 bytes was too small).
    std::vector<SavedObject> save();
    // A restore: every object disposed with force, then each saved object given to its type's
    // reader, which must register it again under its key; the keys it did not are recorded in
    // `errors`, as the engine reports an invalid handle. The objects keep their saved counts.
    void restore(const std::vector<SavedObject>& saved);

    bool isLive(const void* address) const;
    // Whether `text` is a String createScriptString made.
    bool isScriptString(const char* text) const;
    int32_t referenceCount(const void* address) const;
    std::size_t liveCount() const { return objects_.size(); }

    // What the real engine would refuse or report: an address between 2 and 4 GiB on a
    // 64-bit engine ("Pointer cast failure"), a handle a reader left unregistered.
    std::vector<std::string> errors;
    // Every call of the plugin's callbacks, in order: "Dispose(false) -> 1", "Serialize", ...
    std::vector<std::string> callbackCalls;
    std::vector<std::string> readerTypes;

  private:
    struct Object {
        const void* address;
        ManagedObjectCallbacks* callbacks;
        int32_t references;
    };
    void dispose(int32_t key, bool force);
    int32_t findKey(const void* address) const;

    std::map<int32_t, Object> objects_;
    std::map<std::string, ManagedObjectReader*> readers_;
    // The engine's Strings stay as long as the engine: a script may keep any of them.
    std::deque<std::string> strings_;
    int32_t nextKey_ = 1;
    // Saved objects waiting for their reader to register them, during restore().
    std::map<int32_t, int32_t> pendingReferences_;
    bool releaseDroppedLater_ = false;
    // The keys of the objects dropped to no reference, to be let go of at the next frame.
    std::vector<int32_t> dropped_;
};

}  // namespace quillet::plugin_host
