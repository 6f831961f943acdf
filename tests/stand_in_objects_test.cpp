// The stand-in engine's managed objects, which the Logger type's tests lean on: they must
// refuse what the real engines refuse and call back in the real engines' order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "managed_objects.h"

namespace quillet::plugin_host {
namespace {

// A plugin's callbacks that say what they were asked; Serialize needs `need` bytes.
class RecordingCallbacks final : public ManagedObjectCallbacks {
  public:
    int Dispose(const char* address, bool force) override {
        calls.push_back(std::string(force ? "force " : "") + address);
        return 1;
    }
    const char* GetType() override { return "Thing"; }
    int Serialize(const char* address, char* buffer, int size) override {
        if (size < need) return -need;
        std::string bytes(static_cast<std::size_t>(need), *address);
        bytes.copy(buffer, bytes.size());
        return need;
    }
    std::vector<std::string> calls;
    int need = 4;
};

class RebuildingReader final : public ManagedObjectReader {
  public:
    explicit RebuildingReader(ManagedObjects& objects, RecordingCallbacks& callbacks)
        : objects_(objects), callbacks_(callbacks) {}
    void Unserialize(int key, const char* data, int size) override {
        seen.emplace_back(data, static_cast<std::size_t>(size));
        if (registers) objects_.registerUnserialized(key, rebuilt, &callbacks_);
    }
    std::vector<std::string> seen;
    bool registers = true;
    const char* rebuilt = "R";

  private:
    ManagedObjects& objects_;
    RecordingCallbacks& callbacks_;
};

TEST(StandInObjects, A64BitEngineRefusesAddressesBetween2And4GiB) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "a 32-bit engine keeps any address";
    ManagedObjects objects;
    RecordingCallbacks callbacks;
    const struct {
        uint64_t address;
        bool kept;
    } cases[] = {{0x7fff0000, true}, {0x80000000, false}, {0xfffff000, false}, {0x100000000, true}};
    for (const auto& c : cases) {
        const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(c.address));
        objects.errors.clear();
        objects.registerObject(address, &callbacks);
        EXPECT_EQ(objects.isLive(address), c.kept) << std::hex << c.address;
        EXPECT_EQ(objects.errors.empty(), c.kept) << std::hex << c.address;
    }
}

TEST(StandInObjects, TheLastReferenceGoneDisposesAndASaveRestoreRebuildsThroughTheReader) {
    ManagedObjects objects;
    RecordingCallbacks callbacks;
    RebuildingReader reader(objects, callbacks);
    objects.addReader("Thing", &reader);
    const char* held = "A";
    const char* unheld = "B";
    objects.registerObject(held, &callbacks);
    objects.registerObject(unheld, &callbacks);
    ASSERT_TRUE(objects.hold(held));
    ASSERT_TRUE(objects.hold(held));
    ASSERT_TRUE(objects.release(held));
    EXPECT_TRUE(objects.isLive(held)) << "one reference left";

    // A save collects what no variable holds, then asks again with the size asked for.
    callbacks.need = 20000;
    const std::vector<SavedObject> saved = objects.save();
    EXPECT_EQ(callbacks.calls, std::vector<std::string>{"B"});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].bytes, std::string(20000, 'A'));
    EXPECT_EQ(saved[0].references, 1);

    // A restore lets go of every object with force, then rebuilds each saved one.
    objects.restore(saved);
    EXPECT_EQ(callbacks.calls, (std::vector<std::string>{"B", "force A"}));
    EXPECT_EQ(reader.seen, std::vector<std::string>{std::string(20000, 'A')});
    EXPECT_EQ(objects.addressByKey(saved[0].key), reader.rebuilt);
    EXPECT_EQ(objects.referenceCount(reader.rebuilt), 1);
    EXPECT_TRUE(objects.errors.empty());

    // A reader that does not register leaves the script an invalid handle.
    reader.registers = false;
    objects.restore(objects.save());
    EXPECT_EQ(objects.liveCount(), 0u);
    ASSERT_EQ(objects.errors.size(), 1u);
    EXPECT_NE(objects.errors[0].find("invalid handle"), std::string::npos);
}

// AGS 4.0 lets go of a dropped object at the next frame: until then it lives, and one a script
// took again by then stays. Each engine of a release says which it does.
TEST(StandInObjects, AnEngineOf4Point0LetsGoOfDroppedObjectsAtTheNextFrame) {
    ManagedObjects objects;
    RecordingCallbacks callbacks;
    objects.releaseDroppedAtNextFrame(true);
    const char* dropped = "A";
    const char* takenAgain = "B";
    for (const char* address : {dropped, takenAgain}) {
        objects.registerObject(address, &callbacks);
        ASSERT_TRUE(objects.hold(address));
        ASSERT_TRUE(objects.release(address));
        EXPECT_TRUE(objects.isLive(address)) << address;
    }
    ASSERT_TRUE(objects.hold(takenAgain));
    EXPECT_EQ(callbacks.calls, std::vector<std::string>{});
    objects.releaseDropped();
    EXPECT_EQ(callbacks.calls, std::vector<std::string>{"A"});
    EXPECT_FALSE(objects.isLive(dropped));
    EXPECT_TRUE(objects.isLive(takenAgain));
    objects.releaseDropped();
    EXPECT_EQ(callbacks.calls, std::vector<std::string>{"A"}) << "each dropped once";

    for (const char* release : {"3.6.3", "4.0.0.1"}) {
        FakeEngine engine(*EngineVersion::ofRelease(release));
        const char* object = "C";
        engine.objects.registerObject(object, &callbacks);
        ASSERT_TRUE(engine.objects.hold(object));
        ASSERT_TRUE(engine.objects.release(object));
        EXPECT_EQ(engine.objects.isLive(object), std::string(release) == "4.0.0.1") << release;
    }
}

}  // namespace
}  // namespace quillet::plugin_host
