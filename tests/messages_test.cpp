// The message functions: which logger a message reaches, when it is refused, and the text
// that is stored once the extra arguments are formatted in.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_slots.h"
#include "logger/log_constants.h"
#include "logger/logger.h"
#include "registry/logger_registry.h"
#include "registry/script_api.h"
#include "support/form_calls.h"
#include "support/log_lines.h"
#include "support/table_calls.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using test_support::callInt;
using test_support::kStart;
using test_support::kStop;
using namespace script;
using test_support::Form;
using test_support::formName;
using test_support::kFourForms;
using test_support::kOneLoggerForms;
using test_support::lines;

// Binds the four message functions together, so that a test can loop over the forms and leave the
// choice of function to call().
constexpr test_support::FormCalls kLog{vlog, vlogById, vlogByName, vlogAll};

// Sends one message through `form`, to the logger `id` / `name` where the form names one. The
// engine passes every extra argument as one intptr_t slot; callers here do the same.
int32_t send(Form form, int32_t id, const char* name, int32_t level, const char* format, ...) {
    // The list is opened and closed here; the message functions take it as a va_list and so can be
    // called through one common path.
    va_list args;
    va_start(args, format);
    const int32_t result = kLog.call(form, id, name, level, format, args);
    va_end(args);
    return result;
}

// These wrappers fill in the address arguments that their form does not use. The pack hands on
// each argument with the type it came with, and an ellipsis converts nothing to intptr_t, so
// callers have to pass slot(...) or an intptr_t themselves.
template <class... Slots>
int32_t logv(int32_t level, const char* format, Slots... slots) {
    return send(Form::Active, 0, nullptr, level, format, slots...);
}

template <class... Slots>
int32_t logvById(int32_t id, int32_t level, const char* format, Slots... slots) {
    return send(Form::Id, id, nullptr, level, format, slots...);
}

// A null name is handed on unchanged, which the refusal rows rely on.
template <class... Slots>
int32_t logvByName(const char* name, int32_t level, const char* format, Slots... slots) {
    return send(Form::Name, 0, name, level, format, slots...);
}

template <class... Slots>
int32_t logvAll(int32_t level, const char* format, Slots... slots) {
    return send(Form::All, 0, nullptr, level, format, slots...);
}

using plugin_host::slot;

// Describes every logger in the registry as text, for instance "#1:1 #2:3 " for two loggers with
// one and three lines. Comparing two such texts shows a line stored in any of them, not just in
// the one addressed.
std::string bufferUse() {
    std::ostringstream out;
    for (const Logger* logger : loggerRegistry().loggers()) {
        out << "#" << logger->id() << ":" << logger->linesUsed() << " ";
    }
    return out.str();
}

// Asks through the script function, by id. In these tests a new logger already counts 1, its start
// line, so one stored message makes it 2.
int32_t linesUsed(int32_t id) {
    return callInt("getLoggerBufferLinesUsedById", id);
}

// The registry is shared by the whole process, so loggers left behind by one test would change
// which are found, and which is active, in the next.
class Messages : public ::testing::Test {
  protected:
    // Runs even when an ASSERT has ended the test early, and before the members are destroyed, so
    // the loggers are gone by the time the folder is.
    void TearDown() override {
        deleteLoggerAll();
        EXPECT_EQ(loggerRegistry().liveCount(), 0);
    }

    // Returns the new logger's id; anything below LOG_ID_START is an error code. EXPECT is used
    // because ASSERT cannot leave a function that returns a value. Overwriting by default lets
    // loops reuse one path and find just their own lines in it.
    int32_t create(const std::string& path, int32_t mode = LOG_OVERWRITE) {
        const int32_t id = createLogger(path.c_str(), mode);
        EXPECT_GE(id, LOG_ID_START) << path;
        return id;
    }

    test_support::TempDir folder;
};

// ---------------------------------------------------------------------------------------------
// Refusals.

enum class World { NoLoggers, NoneActive, Populated };

// Filled in anew for each row, once its loggers exist. With no loggers the ids stay 0 and liveName
// stays empty.
struct Addresses {
    int32_t liveId = 0;
    int32_t deletedId = 0;
    std::string liveName;
    std::string unknownName;
};

// The call is a function of the addresses because the table is built before any logger exists,
// when the ids are not yet known.
struct Refusal {
    const char* what;
    World world;
    std::function<int32_t(const Addresses&)> call;
    int32_t expected;
};

// Rows with two faults at once show which check comes first. Having no logger at all wins over
// everything, so an empty format then gives NF. Next come bad arguments, and last the search for
// the logger: a deleted id with an empty format gives PE, while the same id with "x" gives NF. For
// the active form, having none active also comes before the format.
TEST_F(Messages, RefusalsComeInOrderAndStoreNothing) {
    static constexpr int32_t NF = LOG_NOT_FOUND;
    static constexpr int32_t PE = LOG_PARAM_ERROR;
    static constexpr int32_t I = LOG_LEVEL_INFO;
    const auto none = World::NoLoggers;
    const auto inactive = World::NoneActive;
    const auto some = World::Populated;
    // The id past the last created is worked out inside its lambda, so it uses the count as it
    // stands after that row's loggers have been made.
    const Refusal rows[] = {
        {"log, no loggers", none, [](const Addresses&) { return logv(I, "x"); }, NF},
        {"log, no loggers, empty format", none, [](const Addresses&) { return logv(I, ""); }, NF},
        {"log, none active, empty format", inactive, [](const Addresses&) { return logv(I, ""); },
         NF},
        {"log, none active", inactive, [](const Addresses&) { return logv(I, "x"); }, NF},
        {"log, empty format", some, [](const Addresses&) { return logv(I, ""); }, PE},
        {"log, null format", some, [](const Addresses&) { return logv(I, nullptr); }, PE},

        {"logById, no loggers, id 0 and empty format", none,
         [](const Addresses&) { return logvById(0, I, ""); }, NF},
        {"logById, id 0", some, [](const Addresses&) { return logvById(0, I, "x"); }, PE},
        {"logById, id -1", some, [](const Addresses&) { return logvById(-1, I, "x"); }, PE},
        {"logById, id past the last created", some,
         [](const Addresses&) { return logvById(loggerRegistry().createdCount() + 1, I, "x"); },
         PE},
        {"logById, deleted id, empty format", some,
         [](const Addresses& at) { return logvById(at.deletedId, I, ""); }, PE},
        {"logById, deleted id", some,
         [](const Addresses& at) { return logvById(at.deletedId, I, "x"); }, NF},
        {"logById, null format", some,
         [](const Addresses& at) { return logvById(at.liveId, I, nullptr); }, PE},

        {"logByName, no loggers, empty name and format", none,
         [](const Addresses&) { return logvByName("", I, ""); }, NF},
        {"logByName, empty name", some, [](const Addresses&) { return logvByName("", I, "x"); },
         PE},
        {"logByName, null name", some, [](const Addresses&) { return logvByName(nullptr, I, "x"); },
         PE},
        {"logByName, unknown name", some,
         [](const Addresses& at) { return logvByName(at.unknownName.c_str(), I, "x"); }, NF},
        {"logByName, unknown name, empty format", some,
         [](const Addresses& at) { return logvByName(at.unknownName.c_str(), I, ""); }, PE},
        {"logByName, empty format", some,
         [](const Addresses& at) { return logvByName(at.liveName.c_str(), I, ""); }, PE},

        {"logAll, no loggers", none, [](const Addresses&) { return logvAll(I, "x"); }, NF},
        {"logAll, no loggers, empty format", none, [](const Addresses&) { return logvAll(I, ""); },
         NF},
        {"logAll, empty format", some, [](const Addresses&) { return logvAll(I, ""); }, PE},
        {"logAll, null format", inactive, [](const Addresses&) { return logvAll(I, nullptr); }, PE},
    };
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.what);
        // Rows must not see each other's loggers; the world is built from an empty registry every
        // time.
        deleteLoggerAll();
        Addresses at;
        // No logger is created with this path, so the name is well formed but unknown.
        at.unknownName = folder.path("nobody.log");
        // The first logger created is the active one, and deleteLogger removes it. The second
        // stays alive without taking its place, which is why logAll gets as far as refusing a null
        // format here while log finds nothing.
        if (row.world == World::NoneActive) {
            at.deletedId = create(folder.path("a.log"));
            at.liveId = create(folder.path("b.log"));
            at.liveName = folder.path("b.log");
            ASSERT_EQ(deleteLogger(), LOG_OK);
        } else if (row.world == World::Populated) {
            // The deleted logger lies between two live ones, so its id is within the range handed
            // out, unlike the id past the end. The first logger stays active throughout.
            at.liveId = create(folder.path("a.log"));
            at.liveName = folder.path("a.log");
            at.deletedId = create(folder.path("b.log"));
            create(folder.path("c.log"));
            ASSERT_EQ(deleteLoggerById(at.deletedId), LOG_OK);
        }
        // Taken after the setup, so that only the refused call can make a difference.
        const std::string before = bufferUse();
        EXPECT_EQ(row.call(at), row.expected);
        EXPECT_EQ(bufferUse(), before);
    }
}

// ---------------------------------------------------------------------------------------------
// Which loggers a message reaches.

TEST_F(Messages, ByNameReachesOnlyTheFirstOfTwoNamesakes) {
    const std::string path = folder.path("shared.log");
    const int32_t first = create(path);
    const int32_t second = create(path, LOG_APPEND);
    // The active one is not preferred: registry order decides.
    ASSERT_EQ(setActiveLoggerById(second), LOG_OK);
    EXPECT_EQ(logvByName(path.c_str(), LOG_LEVEL_INFO, "hello"), LOG_OK);
    // The first logger has its start line and the message; the second has just its start line,
    // although it is the active one.
    EXPECT_EQ(linesUsed(first), 2);
    EXPECT_EQ(linesUsed(second), 1);
}

TEST_F(Messages, OneLoggerFormsReturnWhatTheLoggerAnswers) {
    // configure gets the id because it runs after the logger has been created and before the
    // message is sent.
    struct Case {
        const char* what;
        std::function<void(int32_t id)> configure;
        int32_t level;
        int32_t expected;
    };
    const Case cases[] = {
        {"switched off", [](int32_t id) { callInt("setLoggerStatusById", id, 0); }, LOG_LEVEL_INFO,
         LOG_NOT_ENABLED},
        {"below the base level",
         [](int32_t id) { callInt("setLoggerBaseLevelById", id, LOG_LEVEL_ERROR); }, LOG_LEVEL_WARN,
         LOG_LEVEL_IGNORED},
        {"level above the markers", [](int32_t) {}, kMarkerLevel + 1, LOG_LEVEL_IGNORED},
        {"prefix asked for but none set",
         [](int32_t id) { callInt("setLoggerOptionsById", id, LOG_OPT_PREFIX); }, LOG_LEVEL_INFO,
         LOG_PREFIX_NOT_FOUND},
        {"accepted", [](int32_t) {}, LOG_LEVEL_INFO, LOG_OK},
    };
    for (Form form : kOneLoggerForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(formName(form)) + ", " + c.what);
            // The same path serves every round: the logger is deleted at the end of each, and the
            // next one overwrites the file.
            const std::string path = folder.path("answers.log");
            const int32_t id = create(path);
            c.configure(id);
            // Both id and name are passed, and the form picks what it needs. As this is the only
            // logger, the active form reaches it too.
            EXPECT_EQ(send(form, id, path.c_str(), c.level, "text"), c.expected);
            // An accepted message adds one line to the start line. A refusal adds none, and
            // neither do the settings made by configure.
            EXPECT_EQ(linesUsed(id), c.expected == LOG_OK ? 2 : 1);
            ASSERT_EQ(deleteLoggerAll(), LOG_OK);
        }
    }
}

// Each of the three loggers refuses for a different reason: switched off, a base level above WARN,
// and a prefix asked for but not set. The forms for one logger report these as errors, but here
// the answer is still LOG_OK, so it does not mean that anything was recorded.
TEST_F(Messages, AllIgnoresLoggersThatRefuse) {
    const int32_t off = create(folder.path("off.log"));
    callInt("setLoggerStatusById", off, 0);
    const int32_t filtered = create(folder.path("filtered.log"));
    callInt("setLoggerBaseLevelById", filtered, LOG_LEVEL_FATAL);
    const int32_t noPrefix = create(folder.path("noprefix.log"));
    callInt("setLoggerOptionsById", noPrefix, LOG_OPT_PREFIX);

    EXPECT_EQ(logvAll(LOG_LEVEL_WARN, "text"), LOG_OK);
    EXPECT_EQ(linesUsed(off), 1);
    EXPECT_EQ(linesUsed(filtered), 1);
    EXPECT_EQ(linesUsed(noPrefix), 1);

    // One logger that records does not change the answer, nor do the others start to.
    const int32_t open = create(folder.path("open.log"));
    EXPECT_EQ(logvAll(LOG_LEVEL_WARN, "text"), LOG_OK);
    EXPECT_EQ(linesUsed(open), 2);
    // The three refusing loggers hold one start line each, hence 3 after both messages.
    EXPECT_EQ(linesUsed(off) + linesUsed(filtered) + linesUsed(noPrefix), 3);
}

TEST_F(Messages, AllLetsEveryLoggerDecorateItsOwnLine) {
    const std::string tagged = folder.path("tagged.log");
    const std::string prefixed = folder.path("prefixed.log");
    const std::string plain = folder.path("plain.log");
    // Each logger gets different options, so a level or prefix added for one would show up in
    // another's file if it were carried over. The text "value 7" is common to all three.
    callInt("setLoggerOptionsById", create(tagged), LOG_OPT_LEVEL);
    const int32_t p = create(prefixed);
    callInt("setLoggerOptionsById", p, LOG_OPT_PREFIX);
    callInt("setLoggerPrefixById", p, "[p]");
    create(plain);

    EXPECT_EQ(logvAll(LOG_LEVEL_WARN, "value %d", intptr_t{7}), LOG_OK);
    // The files are read after the loggers are deleted, since each is expected to end with kStop.
    ASSERT_EQ(deleteLoggerAll(), LOG_OK);
    EXPECT_EQ(lines(tagged), (std::vector<std::string>{kStart, "WARN value 7", kStop}));
    EXPECT_EQ(lines(prefixed), (std::vector<std::string>{kStart, "[p] value 7", kStop}));
    EXPECT_EQ(lines(plain), (std::vector<std::string>{kStart, "value 7", kStop}));
}

// ---------------------------------------------------------------------------------------------
// The stored text.

struct Formatting {
    const char* what;
    // Holds a whole call, because a variadic argument list cannot be kept in a table. The loop
    // below supplies the form and the address.
    std::function<int32_t(Form, int32_t id, const char* name)> send;
    std::string expected;
};

TEST_F(Messages, ExtraArgumentsAreFormattedIntoTheStoredText) {
    static constexpr int32_t I = LOG_LEVEL_INFO;
    // Static, so that the lambdas can use these strings without a capture.
    static const std::string withPercent = "100% sure, %d %s %%";
    // 2047 characters is the most a message keeps, so this one must arrive uncut. The 3000 of the
    // next string are beyond that limit.
    static const std::string longest(2047, 'a');
    static const std::string tooLong(3000, 'b');
    // The cut applies to the finished text, whether its length comes from the format or from an
    // argument. In "<%s>" the opening bracket takes one place, leaving 2046 for the argument, and
    // the closing bracket is lost.
    const Formatting cases[] = {
        {"two ints",
         [](Form f, int32_t id, const char* n) {
             // Written as intptr_t because a plain 10 would go through the ellipsis as an int,
             // which can be narrower than the slot that is read.
             return send(f, id, n, I, "%d and %d", intptr_t{10}, intptr_t{20});
         },
         "10 and 20"},
        {"a negative int",
         [](Form f, int32_t id, const char* n) { return send(f, id, n, I, "%d", intptr_t{-5}); },
         "-5"},
        {"a string",
         [](Form f, int32_t id, const char* n) {
             return send(f, id, n, I, "name: %s!", slot("Roger"));
         },
         "name: Roger!"},
        {"a string holding percent signs",
         [](Form f, int32_t id, const char* n) {
             // The percent signs must reach the file as they are, which shows that the finished
             // text is not used as a format again on its way to the logger.
             return send(f, id, n, I, "%s", slot(withPercent.c_str()));
         },
         withPercent},
        {"the longest text",
         [](Form f, int32_t id, const char* n) { return send(f, id, n, I, longest.c_str()); },
         longest},
        {"a longer format",
         [](Form f, int32_t id, const char* n) { return send(f, id, n, I, tooLong.c_str()); },
         tooLong.substr(0, 2047)},
        {"a longer argument",
         [](Form f, int32_t id, const char* n) {
             return send(f, id, n, I, "<%s>", slot(tooLong.c_str()));
         },
         "<" + tooLong.substr(0, 2046)},
        {"seven extra arguments",
         [](Form f, int32_t id, const char* n) {
             // Strings and integers alternate over the full seven slots, so a slot skipped or
             // taken twice would put a value under the wrong conversion.
             return send(f, id, n, I, "%d %s %d %s %d %s %d", intptr_t{1}, slot("two"), intptr_t{3},
                         slot("four"), intptr_t{5}, slot("six"), intptr_t{7});
         },
         "1 two 3 four 5 six 7"},
    };
    // With a single logger alive, the form that addresses all of them reaches the same one, so one
    // expected text serves all four forms.
    for (Form form : kFourForms) {
        for (const Formatting& c : cases) {
            SCOPED_TRACE(std::string(formName(form)) + ", " + c.what);
            const std::string path = folder.path("text.log");
            const int32_t id = create(path);
            EXPECT_EQ(c.send(form, id, path.c_str()), LOG_OK);
            ASSERT_EQ(deleteLoggerById(id), LOG_OK);
            // Compares the whole file, so an extra line or a message split in two would fail as
            // well as a wrong text.
            EXPECT_EQ(lines(path), (std::vector<std::string>{kStart, c.expected, kStop}));
        }
    }
}

}  // namespace
}  // namespace quillet
