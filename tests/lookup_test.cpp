// Finding loggers by id and by name, through the loaded plugin as the engine calls it: of
// several loggers bearing a name the first in creation order is found, whatever deletions,
// file changes (failed ones rename too) and deletions of all have happened in between, and
// the id of a deleted logger never finds one again.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "logger/log_constants.h"
#include "plugin_host.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using plugin_host::slot;

class Lookups : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.start(plugin_host::defaultPluginPath(), error)) << error;
    }
    void TearDown() override { host.stop(); }

    int32_t call(const char* name, std::initializer_list<intptr_t> slots) const {
        return host.scriptFunction(name).call(slots.begin(), slots.size()).asInt();
    }
    std::string nameById(int32_t id) const {
        const char* text = host.call("getLoggerNameById", id).asText();
        return text ? text : "<null>";
    }
    // A name in the test's folder; "missing/..." names cannot be opened.
    std::string path(const std::string& name) const { return folder.path(name); }

    int32_t create(const std::string& name) {
        return call("createLogger", {slot(path(name).c_str()), slot(LOG_OVERWRITE)});
    }
    int32_t idByName(const std::string& name) const {
        return call("getLoggerIdByName", {slot(path(name).c_str())});
    }
    int32_t changeFile(int32_t id, const std::string& name) const {
        return call("changeLoggerLogFileById", {slot(id), slot(path(name).c_str()), slot(0)});
    }
    int32_t deleteByName(const std::string& name) const {
        return call("deleteLoggerByName", {slot(path(name).c_str())});
    }

    test_support::TempDir folder;
    plugin_host::PluginHost host;
};

TEST_F(Lookups, FirstMatchSurvivesDeletesAndRenames) {
    const auto expectFirst = [&](const std::map<std::string, int32_t>& firsts) {
        for (const auto& [name, id] : firsts) EXPECT_EQ(idByName(name), id) << name;
    };
    constexpr int32_t kNone = LOG_NOT_FOUND;
    ASSERT_EQ(create("a.log"), 1);
    ASSERT_EQ(create("a.log"), 2);
    ASSERT_EQ(create("b.log"), 3);
    ASSERT_EQ(create("a.log"), 4);
    expectFirst({{"a.log", 1}, {"b.log", 3}});

    ASSERT_EQ(call("deleteLoggerById", {1}), LOG_OK);
    expectFirst({{"a.log", 2}, {"b.log", 3}});

    // Renamed ahead of the logger that bore the new name first.
    ASSERT_EQ(changeFile(2, "b.log"), LOG_OK);
    expectFirst({{"a.log", 4}, {"b.log", 2}});

    // A failed change renames too, and the name it leaves goes to nobody.
    ASSERT_EQ(changeFile(4, "missing/a.log"), LOG_SYS_ERROR);
    expectFirst({{"a.log", kNone}, {"b.log", 2}, {"missing/a.log", 4}});

    // None was active since the first went, so the new one is.
    ASSERT_EQ(create("a.log"), 5);
    ASSERT_EQ(changeFile(3, "a.log"), LOG_OK);
    expectFirst({{"a.log", 3}, {"b.log", 2}});

    // By name the active bearer goes before the first one, which is then still found.
    ASSERT_EQ(deleteByName("a.log"), LOG_OK);
    expectFirst({{"a.log", 3}, {"b.log", 2}});
    ASSERT_EQ(deleteByName("a.log"), LOG_OK);
    expectFirst({{"a.log", kNone}, {"b.log", 2}});

    // The logger without a file cannot be shut down and stays, alone under its name.
    ASSERT_EQ(call("deleteLoggerAll", {}), LOG_SYS_ERROR);
    expectFirst({{"a.log", kNone}, {"b.log", kNone}, {"missing/a.log", 4}});

    ASSERT_EQ(create("b.log"), 6);
    ASSERT_EQ(changeFile(4, "b.log"), LOG_OK);
    expectFirst({{"b.log", 4}, {"missing/a.log", kNone}});
    ASSERT_EQ(call("deleteLoggerById", {4}), LOG_OK);
    expectFirst({{"b.log", 6}});
}

TEST_F(Lookups, IdsOfDeletedLoggersAreRefused) {
    for (int i = 0; i < 6; ++i) ASSERT_EQ(create("n" + std::to_string(i) + ".log"), i + 1);
    // The lowest ids go first, then one in the middle, then one by name.
    ASSERT_EQ(call("deleteLoggerById", {1}), LOG_OK);
    ASSERT_EQ(call("deleteLoggerById", {2}), LOG_OK);
    ASSERT_EQ(call("deleteLoggerById", {4}), LOG_OK);
    ASSERT_EQ(deleteByName("n5.log"), LOG_OK);
    for (int32_t id : {1, 2, 4, 6}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(call("getLoggerStatusById", {id}), LOG_NOT_FOUND);
        EXPECT_EQ(call("setActiveLoggerById", {id}), LOG_NOT_FOUND);
        EXPECT_EQ(nameById(id), "LOG_NOT_FOUND");
    }
    EXPECT_EQ(nameById(3), path("n2.log"));
    EXPECT_EQ(nameById(5), path("n4.log"));
    for (int32_t id : {0, -1, 7}) EXPECT_EQ(nameById(id), "LOG_PARAM_ERROR") << id;

    // After every logger is gone, the old ids stay used up and refused.
    ASSERT_EQ(call("deleteLoggerAll", {}), LOG_OK);
    ASSERT_EQ(create("again.log"), 7);
    for (int32_t id = 1; id <= 6; ++id) EXPECT_EQ(nameById(id), "LOG_NOT_FOUND") << id;
    EXPECT_EQ(nameById(7), path("again.log"));
}

// What the plugin's registry should hold, kept the slow way: a list in creation order.
struct Model {
    struct Entry {
        int32_t id;
        std::string name;
        bool hasFile;
    };
    std::vector<Entry> live;
    int32_t created = 0;
    int32_t active = 0;

    Entry* byId(int32_t id) {
        for (Entry& entry : live) {
            if (entry.id == id) return &entry;
        }
        return nullptr;
    }
    Entry* firstNamed(const std::string& name) {
        for (Entry& entry : live) {
            if (entry.name == name) return &entry;
        }
        return nullptr;
    }
    // The result of deleting `entry`, as the plugin answers it.
    int32_t remove(const Entry* entry) {
        if (!entry) return LOG_NOT_FOUND;
        if (!entry->hasFile) return LOG_SYS_ERROR;
        if (active == entry->id) active = 0;
        live.erase(live.begin() + (entry - live.data()));
        return LOG_OK;
    }
};

// Random creations, deletions of every kind and file changes over a few names, each checked
// against the model, and after each every name and id looked up both ways.
TEST_F(Lookups, LookupsAgreeWithTheRegistryWalkedInOrder) {
    // Enough names for entries of the name index to collide, few enough for them to repeat.
    const std::vector<std::string> names = {"a.log",         "b.log",        "c.log", "d.log",
                                            "e.log",         "f.log",        "g.log", "h.log",
                                            "missing/a.log", "missing/b.log"};
    std::mt19937 random(20240611);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const auto someId = [&](const Model& model) {
        return static_cast<int32_t>(pick(static_cast<std::size_t>(model.created) + 2));
    };
    Model model;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const std::string& name = names[pick(names.size())];
        const bool opens = name.rfind("missing/", 0) != 0;
        // Creations (the last cases) while the loggers are few enough, so the registry grows
        // past its first room now and then.
        switch (pick(model.live.size() < 40 ? 12 : 5)) {
            case 0: {
                const int32_t id = someId(model);
                const int32_t expected = model.live.empty() ? LOG_NOT_FOUND
                                         : id < 1 || id > model.created
                                             ? LOG_PARAM_ERROR
                                             : model.remove(model.byId(id));
                ASSERT_EQ(call("deleteLoggerById", {id}), expected);
                break;
            }
            case 1: {
                Model::Entry* active = model.byId(model.active);
                Model::Entry* target =
                    active && active->name == path(name) ? active : model.firstNamed(path(name));
                const int32_t expected = model.live.empty() ? LOG_NOT_FOUND : model.remove(target);
                ASSERT_EQ(deleteByName(name), expected);
                break;
            }
            case 2: {
                if (model.live.empty()) break;
                Model::Entry& entry = model.live[pick(model.live.size())];
                entry.name = path(name);
                entry.hasFile = opens;
                ASSERT_EQ(changeFile(entry.id, name), opens ? LOG_OK : LOG_SYS_ERROR);
                break;
            }
            case 3: {
                int32_t expected = LOG_NOT_FOUND;
                if (!model.live.empty()) {
                    std::vector<Model::Entry> kept;
                    for (const Model::Entry& entry : model.live) {
                        if (!entry.hasFile) kept.push_back(entry);
                    }
                    model.live = kept;
                    model.active = 0;
                    expected = kept.empty() ? LOG_OK : LOG_SYS_ERROR;
                }
                ASSERT_EQ(call("deleteLoggerAll", {}), expected);
                break;
            }
            case 4: {
                const Model::Entry* entry = model.firstNamed(path(name));
                if (entry) model.active = entry->id;
                ASSERT_EQ(call("setActiveLoggerByName", {slot(path(name).c_str())}),
                          entry ? LOG_OK : LOG_NOT_FOUND);
                break;
            }
            default: {
                const int32_t id = create(name);
                if (!opens) {
                    ASSERT_EQ(id, LOG_SYS_ERROR);
                    break;
                }
                ASSERT_EQ(id, ++model.created);
                model.live.push_back({id, path(name), true});
                if (model.active == 0) model.active = id;
                break;
            }
        }

        for (const std::string& looked : names) {
            const Model::Entry* first = model.firstNamed(path(looked));
            ASSERT_EQ(idByName(looked), first ? first->id : LOG_NOT_FOUND) << looked;
        }
        std::vector<int32_t> ids = {0, model.created, model.created + 1, someId(model)};
        for (const Model::Entry& entry : model.live) ids.push_back(entry.id);
        for (int32_t id : ids) {
            const Model::Entry* entry = model.byId(id);
            const std::string expected = entry                          ? entry->name
                                         : model.live.empty()           ? "LOG_NOT_FOUND"
                                         : id < 1 || id > model.created ? "LOG_PARAM_ERROR"
                                                                        : "LOG_NOT_FOUND";
            ASSERT_EQ(nameById(id), expected) << id;
        }
        ASSERT_EQ(call("getActiveLoggerId", {}), model.active ? model.active : LOG_NOT_FOUND);
    }
}

}  // namespace
}  // namespace quillet
