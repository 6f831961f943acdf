// The per-logger settings functions: how every addressing form refuses, and what each family
// does to a logger once it is found.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "logger/log_constants.h"
#include "logger/logger.h"
#include "registry/families.h"
#include "registry/family_forms.h"
#include "registry/logger_registry.h"
#include "registry/script_api.h"
#include "support/form_calls.h"
#include "support/log_lines.h"
#include "support/table_calls.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using test_support::kFullDisk;
using test_support::kStart;
using test_support::kStop;
namespace fs = std::filesystem;
using namespace script;
using test_support::callForm;
using test_support::callInt;
using test_support::callText;
using test_support::Form;
using test_support::formName;
using test_support::kFourForms;
using test_support::kOneLoggerForms;
using test_support::lines;

// A path no file can be opened at: its folder does not exist.
std::string unopenable(const test_support::TempDir& dir, const std::string& name) {
    return dir.path("missing/" + name);
}

// Throws instead of returning null, so a wrong id ends the test with a message that names it and
// callers can use the result without a check.
Logger& loggerWith(int32_t id) {
    Logger* logger = loggerRegistry().findLoggerById(id);
    if (!logger) throw std::runtime_error("no logger " + std::to_string(id));
    return *logger;
}

// Turns variadic arguments into the va_list that vlogById takes. The result is kept in a variable
// because va_end has to run before the function returns.
int32_t logToId(int32_t id, int32_t level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t result = vlogById(id, level, format, args);
    va_end(args);
    return result;
}

// The text is itself the format string and no arguments follow it, so it must not contain a
// percent sign.
int32_t note(int32_t id, const char* text) {
    return logToId(id, LOG_LEVEL_INFO, text);
}

// Everything the settings functions could change, as one comparable text.
std::string describeLoggers() {
    // The refusal test compares this text from before and after a call, so a setting left out here
    // could change unnoticed. An active id of 0 stands for no active logger. int{} makes the
    // status print as a number even if its type is a character type.
    const LoggerRegistry& registry = loggerRegistry();
    std::ostringstream out;
    out << "created " << registry.createdCount() << ", active "
        << (registry.activeLogger() ? registry.activeLogger()->id() : 0) << "\n";
    for (const Logger* logger : registry.loggers()) {
        out << "#" << logger->id() << " '" << logger->scriptName().c_str() << "' open "
            << logger->hasFile() << " on " << int{logger->status()} << " buffer "
            << logger->linesUsed() << "/" << logger->bufferLines() << " options "
            << logger->options() << " prefix '" << logger->prefix().c_str() << "' base "
            << logger->baseLevel() << " limit " << logger->fileLimitKilobytes() << " KiB, "
            << logger->filesKept() << " kept\n";
    }
    return out.str();
}

// Loggers live in a registry that loggerRegistry() hands to all tests in the process, so each test
// has to leave it empty. TearDown runs before the fixture's members are destroyed, which means the
// loggers close their files while the temporary folder still exists.
class Settings : public ::testing::Test {
  protected:
    void TearDown() override {
        deleteEveryLogger();
        EXPECT_EQ(loggerRegistry().liveCount(), 0);
    }

    // Deletes in up to two passes. A result other than LOG_SYS_ERROR ends it at once, also when
    // there was nothing to delete. Otherwise the loggers still registered are moved to one rescue
    // file and the deletion is repeated. That second result is not looked at here; TearDown checks
    // the live count instead.
    void deleteEveryLogger() {
        if (deleteLoggerAll() != LOG_SYS_ERROR) return;
        // A logger left without a file cannot be shut down until it has one again.
        const std::string rescue = folder.path("rescue.log");
        // Loggers that already have a file are moved as well. Append mode lets several of them
        // share the rescue file without one emptying what another wrote.
        for (const Logger* logger : loggerRegistry().loggers()) {
            callInt("changeLoggerLogFileById", logger->id(), rescue.c_str(), LOG_APPEND);
        }
        deleteLoggerAll();
    }

    // Uses EXPECT and not ASSERT because gtest's fatal assertions can't be used in a function that
    // returns a value. After a failure the test goes on with the bad id. With no active logger,
    // the new one becomes the active one; a later one does not take its place, and several tests
    // rely on both.
    int32_t create(const std::string& path, int32_t mode = LOG_OVERWRITE) {
        const int32_t id = createLogger(path.c_str(), mode);
        EXPECT_GE(id, LOG_ID_START) << path;
        return id;
    }

    // A logger whose file change failed: it has a name but no file.
    int32_t createFileless(const std::string& tag) {
        // Opens a good file first, since it is the failed change that leaves a logger without one.
        // The start marker goes out to that first file, so the logger comes back with an empty
        // buffer and is named after the path that could not be opened.
        const int32_t id = create(folder.path(tag + "-first.log"));
        EXPECT_EQ(callInt("changeLoggerLogFileById", id, unopenable(folder, tag + ".log").c_str(),
                          LOG_OVERWRITE),
                  LOG_SYS_ERROR);
        EXPECT_FALSE(loggerWith(id).hasFile());
        return id;
    }

    // The active logger, on `path`, with `text` in its buffer.
    int32_t createActiveWith(const std::string& path, const char* text) {
        // The logger is made active explicitly because earlier rounds of a test may have left
        // another one active. Afterwards the buffer holds two lines, the start marker and the
        // text.
        const int32_t id = create(path);
        setActiveLoggerById(id);
        note(id, text);
        return id;
    }

    // Three loggers with a line each ("from a", "from b", "from c"): the first writes through
    // to `firstPath`, the second has no file, the third a file of its own.
    struct ThreeLoggers {
        int32_t withFile;
        int32_t fileless;
        int32_t last;
    };
    // Creation order matters: the tests on the "All" functions need the logger without a file to
    // stand between the two that have one. The buffers then hold 2, 1 and 2 lines: start marker
    // and "from a", "from b" alone, start marker and "from c". The first logger flushes, so its
    // file can be read as soon as its lines are written.
    ThreeLoggers createThreeWithoutTheMiddleFile(const std::string& firstPath) {
        ThreeLoggers made{};
        made.withFile = create(firstPath);
        callInt("setLoggerOptionsById", made.withFile, LOG_OPT_FLUSH);
        note(made.withFile, "from a");
        made.fileless = createFileless("b");
        note(made.fileless, "from b");
        made.last = create(folder.path("third.log"));
        note(made.last, "from c");
        return made;
    }

    // A file in the folder named after the test's `tag` and the form it goes through.
    std::string pathFor(const char* tag, Form form) const {
        // The form's name in the path keeps the rounds of one test from sharing a file.
        return folder.path(std::string(tag) + "-" + formName(form) + ".log");
    }

    test_support::TempDir folder;
};

// ---------------------------------------------------------------------------------------------
// Refusals of every function in every form.

enum class World { NoLoggers, NoneActive, Populated };
// Zero, MinusOne and PastLast are ids that were not given out and are answered with
// LOG_PARAM_ERROR. Deleted is one that was given out and is gone, which is answered with
// LOG_NOT_FOUND.
enum class IdPick { Zero, MinusOne, PastLast, Deleted, Live };
// Empty and Null are refused as bad arguments, while Unknown is a proper name that no logger has,
// so it gets as far as the lookup and is not found.
enum class NamePick { Empty, Null, Unknown, Live };

// What one call is made with; `bad` picks the family's own argument: 0 acceptable, 1 and up
// the refused values.
struct Call {
    int32_t id;
    const char* name;
    int bad;
};

// Tells whether a family has refusable arguments and, for its active form, which test comes first.
// It shows when there is no active logger and the argument is bad too: setLoggerBufferSize with 0
// answers LOG_NOT_FOUND (AfterActiveCheck), setLoggerPrefix with "" answers LOG_PARAM_ERROR
// (BeforeActiveCheck). None also covers families whose argument accepts any value.
enum class OwnTests { None, AfterActiveCheck, BeforeActiveCheck };

// One form of one family, made ready for the refusal test. It is a different type from
// host::ScriptFunction, the table row it is built from by familyForms.
struct ScriptFunction {
    std::string name;
    Form form;
    OwnTests own;
    int refusedValues;  // how many refused values of the own argument there are
    // Gives back a result code whether the script function returns a number or text; codeOf does
    // the conversion.
    std::function<int32_t(const Call&)> call;
};

// Marks a combination that is not tested, mostly because the call would succeed there. It must
// differ from the result codes used as expectations, or a real expectation would be skipped.
constexpr int32_t kSkip = INT32_MIN;
constexpr int32_t NF = LOG_NOT_FOUND;
constexpr int32_t PE = LOG_PARAM_ERROR;

// One row says which loggers exist, how the call addresses one and what each form must answer.
// Together the rows fix an order for the forms by id and by name: having no loggers comes first,
// then bad arguments, then the lookup. So a bad own argument gives LOG_NOT_FOUND with no loggers
// at all, but LOG_PARAM_ERROR together with a deleted id.
struct Situation {
    const char* what;
    World world;
    // When true, the row is run once for each refused value of a family and skipped for families
    // that have none. When false, it is run once with the acceptable value.
    bool badOwnArgument;
    IdPick id;
    NamePick name;
    // Expected per form; the active form of a family that tests its own argument first has
    // an expectation of its own.
    int32_t active;
    // Differs from `active` in the rows where no logger is active and the own argument is bad,
    // since there the order of the two tests decides the answer.
    int32_t activeOwnFirst;
    int32_t byId;
    int32_t byName;
    int32_t all;
};

// The same value as kSkip under a name short enough for the columns of the table.
constexpr int32_t na = kSkip;
using W = World;
using I = IdPick;
using N = NamePick;

// clang-format off
constexpr Situation kSituations[] = {
    // what                                  world          bad    id           name
    //                                       active activeOwnFirst byId byName all
    {"no loggers",                           W::NoLoggers,  false, I::Zero,     N::Empty,
                                             NF,    NF,            NF,  NF,    NF},
    {"no loggers, bad own argument",         W::NoLoggers,  true,  I::Zero,     N::Empty,
                                             NF,    PE,            NF,  NF,    NF},
    {"no active logger",                     W::NoneActive, false, I::Live,     N::Live,
                                             NF,    NF,            na,  na,    na},
    {"no active logger, bad own argument",   W::NoneActive, true,  I::Live,     N::Live,
                                             NF,    PE,            PE,  PE,    PE},
    {"id 0",                                 W::Populated,  false, I::Zero,     N::Live,
                                             na,    na,            PE,  na,    na},
    {"id -1",                                W::Populated,  false, I::MinusOne, N::Live,
                                             na,    na,            PE,  na,    na},
    {"id past the last created",             W::Populated,  false, I::PastLast, N::Live,
                                             na,    na,            PE,  na,    na},
    {"deleted id",                           W::Populated,  false, I::Deleted,  N::Live,
                                             na,    na,            NF,  na,    na},
    {"deleted id, bad own argument",         W::Populated,  true,  I::Deleted,  N::Live,
                                             na,    na,            PE,  na,    na},
    {"empty name",                           W::Populated,  false, I::Live,     N::Empty,
                                             na,    na,            na,  PE,    na},
    {"null name",                            W::Populated,  false, I::Live,     N::Null,
                                             na,    na,            na,  PE,    na},
    {"unknown name",                         W::Populated,  false, I::Live,     N::Unknown,
                                             na,    na,            na,  NF,    na},
    {"unknown name, bad own argument",       W::Populated,  true,  I::Live,     N::Unknown,
                                             na,    na,            na,  PE,    na},
    {"bad own argument",                     W::Populated,  true,  I::Live,     N::Live,
                                             PE,    PE,            PE,  PE,    PE},
};
// clang-format on

// Text getters answer refusals with the codes' names; anything else is not a refusal.
constexpr int32_t kNotARefusal = INT32_MAX;
// A null pointer or any other text becomes kNotARefusal, which matches no expectation in the
// table, so a getter that answers with a real value where it should refuse fails the comparison.
int32_t codeOf(const char* text) {
    if (text && std::string(text) == "LOG_NOT_FOUND") return LOG_NOT_FOUND;
    if (text && std::string(text) == "LOG_PARAM_ERROR") return LOG_PARAM_ERROR;
    return kNotARefusal;
}
// Lets familyForms write codeOf for both kinds of result; numbers already are the code.
int32_t codeOf(int32_t result) {
    return result;
}

// How the refusal table calls a family: where its own tests stand, and its own arguments as
// the engine's slots, the first acceptable and the others refused.
struct OwnArguments {
    // Matters for the active form alone: expectedFor does not look at it for the other forms.
    OwnTests own;
    // The outer index is Call::bad, so entry 0 must exist and be acceptable, and the number of
    // refused values is the size less one. Each inner list holds one slot for each own parameter,
    // in the order the function takes them.
    std::vector<std::vector<intptr_t>> values;
};

// The own arguments of the family named `family`; `moved` is a file name that would be
// accepted. A family with own parameters must be listed here: it fails the test otherwise.
OwnArguments ownArguments(const host::ScriptFunction& function, const char* moved) {
    using plugin_host::slot;
    using O = OwnTests;
    // A null with the type of a text pointer, so that slot is called with the same type as for the
    // other texts. A bare nullptr has a type of its own.
    constexpr const char* kNoText = nullptr;
    const std::string family = function.family;
    // Status and options accept every value.
    if (family == "setLoggerStatus") return {O::None, {{slot(0)}}};
    if (family == "setLoggerOptions") return {O::None, {{slot(7)}}};
    if (family == "setLoggerBufferSize") {
        // Accepted sizes run from 1 to 20, so 0 and 21 lie just outside at either end. The
        // acceptable 9 differs from the 6 that build sets.
        return {O::AfterActiveCheck, {{slot(9)}, {slot(0)}, {slot(21)}, {slot(-1)}}};
    }
    if (family == "changeLoggerLogFile") {
        // Each refused entry has one thing wrong with it: an empty name, a null name, then two bad
        // modes with a good name. With two faults in one entry, a missing test could hide behind
        // the other.
        return {O::AfterActiveCheck,
                {{slot(moved), slot(LOG_OVERWRITE)},
                 {slot(""), slot(LOG_OVERWRITE)},
                 {slot(kNoText), slot(LOG_APPEND)},
                 {slot(moved), slot(3)},
                 {slot(moved), slot(-1)}}};
    }
    if (family == "setLoggerPrefix") {
        // Both the empty text and null are refused, so a prefix can't be removed again by setting
        // "", although a new logger starts with an empty one.
        return {O::BeforeActiveCheck, {{slot("new")}, {slot("")}, {slot(kNoText)}}};
    }
    if (family == "setLoggerBaseLevel") {
        // Levels 0 to 5 are accepted, 5 being the marker level that
        // BaseLevelFiveKeepsOnlyTheMarkers uses. The refused values start right outside that
        // range, at -1 and 6.
        return {O::BeforeActiveCheck, {{slot(LOG_LEVEL_FATAL)}, {slot(-1)}, {slot(6)}, {slot(9)}}};
    }
    if (family == "setLoggerFileLimit") {
        // The first number is the limit in kilobytes, the second how many files are kept. The
        // first two refused entries have a negative limit with a good count, the last two a good
        // limit with a count that is out of range, -1 or 10.
        return {O::AfterActiveCheck,
                {{slot(4), slot(2)},
                 {slot(-1), slot(1)},
                 {slot(INT32_MIN), slot(1)},
                 {slot(4), slot(-1)},
                 {slot(4), slot(10)}}};
    }
    // The active form takes no id or name, so any parameters it has are the family's own. The
    // other forms can't be judged this way, because their address is a parameter too. Without this
    // check, a new family would be called with its arguments left out.
    if (function.form == Form::Active && function.parameters[0] != '\0') {
        ADD_FAILURE() << "list the own arguments of " << family;
    }
    // The double braces make a list with one empty entry, not an empty list: values[0] has to
    // exist, and the count of refused values comes out as 0.
    return {O::None, {{}}};
}

// Every form of every family in the module's table, called with `values[bad]`.
std::vector<ScriptFunction> familyForms(const char* moved) {
    // The slots keep the pointer `moved`, not a copy of its text, so the text has to outlive the
    // functions returned.
    std::vector<ScriptFunction> functions;
    for (const host::ScriptFunction& function : host::kScriptFunctions) {
        // Rows without a family don't come in addressing forms, so the table of situations does
        // not apply to them.
        if (!function.family) continue;
        OwnArguments arguments = ownArguments(function, moved);
        // Counted before the lambda's capture moves the list away; afterwards its size could no
        // longer be relied on.
        const int refused = static_cast<int>(arguments.values.size()) - 1;
        functions.push_back({function.name, function.form, arguments.own, refused,
                             [&function, values = std::move(arguments.values)](const Call& c) {
                                 const plugin_host::EngineResult result = test_support::callForm(
                                     function, c.id, c.name, values[static_cast<size_t>(c.bad)]);
                                 return test_support::returnsText(function)
                                            ? codeOf(result.asText())
                                            : codeOf(result.asInt());
                             }});
    }
    return functions;
}

class SettingsRefusals : public Settings {
  protected:
    // What a call can be addressed to in the world just built. With no loggers, the ids stay 0 and
    // the name stays empty.
    struct Addresses {
        int32_t liveId = 0;
        int32_t deletedId = 0;
        std::string liveName;
    };

    // Starts from an empty registry each time, so no call sees what an earlier one left behind.
    Addresses build(World world) {
        deleteEveryLogger();
        Addresses at;
        const std::string a = folder.path("a.log");
        const std::string b = folder.path("b.log");
        const std::string c = folder.path("c.log");
        // The first logger created becomes the active one and deleteLogger removes it. That leaves
        // a live logger with none active, so the active form has to answer LOG_NOT_FOUND although
        // a logger exists.
        if (world == World::NoneActive) {
            at.deletedId = create(a);
            at.liveId = create(c);
            at.liveName = c;
            EXPECT_EQ(deleteLogger(), LOG_OK);  // the active one
        } else if (world == World::Populated) {
            // This first logger is also the active one, so the settings made below are on the
            // logger that the active form, the live id and the live name all reach. The deleted
            // logger is created between two live ones, so its id lies below the last id given out.
            at.liveId = create(a);
            at.liveName = a;
            at.deletedId = create(b);
            create(c);
            EXPECT_EQ(deleteLoggerById(at.deletedId), LOG_OK);
            // Settings far from the defaults, so that any change shows.
            callInt("setLoggerBufferSizeById", at.liveId, 6);
            callInt("setLoggerOptionsById", at.liveId, LOG_OPT_LEVEL | LOG_OPT_PREFIX);
            callInt("setLoggerPrefixById", at.liveId, "old");
            callInt("setLoggerBaseLevelById", at.liveId, LOG_LEVEL_INFO);
            callInt("setLoggerFileLimitById", at.liveId, 64, 3);
            // Leaves a line in the buffer, so that a refused call which wrote out or cleared the
            // buffer would show as a changed line count. It comes after the resize, which would
            // have written it out, and at the base level just set, so it is recorded.
            note(at.liveId, "buffered");
        }
        return at;
    }

    // Every form of every family in the module's table.
    std::vector<ScriptFunction> functions() const { return familyForms(moved.c_str()); }

    // A member, because the functions made from it hold a pointer to its text. It is set up after
    // `folder`, which belongs to the base class.
    const std::string moved = folder.path("moved.log");
};

// The active form is the one form with two possible expectations, chosen by where the family tests
// its own argument.
int32_t expectedFor(const Situation& s, const ScriptFunction& f) {
    switch (f.form) {
        case Form::Active:
            return f.own == OwnTests::BeforeActiveCheck ? s.activeOwnFirst : s.active;
        case Form::Id:
            return s.byId;
        case Form::Name:
            return s.byName;
        case Form::All:
            return s.all;
    }
    // Not reached for the four forms; it is there for compilers that warn about a path without a
    // return.
    return kSkip;
}

// Runs each situation against each function in a freshly built world and checks two things: the
// code that comes back, and that the description of the loggers is the same before and after.
TEST_F(SettingsRefusals, EveryFormRefusesInOrderAndChangesNothing) {
    const std::vector<ScriptFunction> all = functions();
    // Pins how many functions the table yields. Adding or removing a form fails here first, a
    // reminder to look at ownArguments as well.
    ASSERT_EQ(all.size(), 65u);
    int checked = 0;
    for (const Situation& situation : kSituations) {
        for (const ScriptFunction& function : all) {
            const int32_t expected = expectedFor(situation, function);
            if (expected == kSkip) continue;
            if (situation.badOwnArgument && function.own == OwnTests::None) continue;
            // Picks the range of argument entries. A good own argument runs entry 0 once; a bad
            // one runs entries 1 up to the number of refused values, which for setLoggerBufferSize
            // means 1 to 3, that is 0, 21 and -1.
            const int first = situation.badOwnArgument ? 1 : 0;
            const int last = situation.badOwnArgument ? function.refusedValues : 0;
            for (int bad = first; bad <= last; ++bad) {
                SCOPED_TRACE(std::string(function.name) + ", " + situation.what +
                             ", own argument #" + std::to_string(bad));
                // Built inside the innermost loop because a call that wrongly succeeds would
                // change the loggers and spoil the calls after it.
                const Addresses at = build(situation.world);
                const std::string unknown = folder.path("nobody.log");
                Call call{0, nullptr, bad};
                switch (situation.id) {
                    case IdPick::Zero:
                        call.id = 0;
                        break;
                    case IdPick::MinusOne:
                        call.id = -1;
                        break;
                    case IdPick::PastLast:
                        // Read after build, which creates loggers and so moves the end of the
                        // range.
                        call.id = loggerRegistry().createdCount() + 1;
                        break;
                    case IdPick::Deleted:
                        call.id = at.deletedId;
                        break;
                    case IdPick::Live:
                        call.id = at.liveId;
                        break;
                }
                switch (situation.name) {
                    case NamePick::Empty:
                        call.name = "";
                        break;
                    case NamePick::Null:
                        call.name = nullptr;
                        break;
                    case NamePick::Unknown:
                        call.name = unknown.c_str();
                        break;
                    case NamePick::Live:
                        call.name = at.liveName.c_str();
                        break;
                }
                // Taken after the world is built and right before the call, so a difference can
                // come from the call alone.
                const std::string before = describeLoggers();
                EXPECT_EQ(function.call(call), expected);
                EXPECT_EQ(describeLoggers(), before);
                ++checked;
            }
        }
    }
    // Guards the table against rows that skip everything.
    EXPECT_GT(checked, 200);
}

// ---------------------------------------------------------------------------------------------
// Status.

TEST_F(Settings, StatusIsOneByte) {
    const std::string path = folder.path("status.log");
    const int32_t id = create(path);
    struct Case {
        int32_t set;
        int32_t stored;
    };
    // Just the low byte is kept: 256 becomes 0 and -1 becomes 255. The last case leaves the logger
    // switched on for the next form.
    const Case cases[] = {{256, 0}, {2, 2}, {-1, 255}, {0, 0}, {1, 1}};
    for (Form form : kFourForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(formName(form)) + " " + std::to_string(c.set));
            ASSERT_EQ(callForm("setLoggerStatus", form, id, path.c_str(), c.set), LOG_OK);
            EXPECT_EQ(callInt("getLoggerStatus"), c.stored);
            EXPECT_EQ(callInt("getLoggerStatusById", id), c.stored);
            EXPECT_EQ(callInt("getLoggerStatusByName", path.c_str()), c.stored);
            // Empties the buffer so that the count below tells whether this one message was
            // recorded.
            callInt("clearLoggerBuffer");
            // Any status other than 0 counts as enabled, so 2 and 255 record as 1 does. With 0 the
            // message is refused and the buffer stays empty.
            EXPECT_EQ(note(id, "hello"), c.stored ? LOG_OK : LOG_NOT_ENABLED);
            EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), c.stored ? 1 : 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The line buffer.

TEST_F(Settings, ResizingWritesTheBufferedLinesFirst) {
    for (Form form : kFourForms) {
        SCOPED_TRACE(formName(form));
        const std::string path = pathFor("resize", form);
        const int32_t id = create(path);
        callInt("setLoggerOptionsById", id,
                LOG_OPT_FLUSH);  // so that written lines are on disk at once
        note(id, "one");
        note(id, "two");
        // The start marker takes a place in the buffer beside the two messages.
        ASSERT_EQ(callInt("getLoggerBufferLinesUsedById", id), 3);

        EXPECT_EQ(callForm("setLoggerBufferSize", form, id, path.c_str(), 10), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBufferSizeById", id), 10);
        EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", id), 0);
        EXPECT_EQ(lines(path), (std::vector<std::string>{kStart, "one", "two"}));
        // With this logger gone, the next round's logger is the only one and becomes the active
        // one, which the active form needs.
        ASSERT_EQ(deleteLoggerById(id), LOG_OK);
    }
}

// Clearing discards lines without writing them, and that includes the start marker, which was
// still in the buffer. The file therefore ends up with nothing but the stop marker that deletion
// adds.
TEST_F(Settings, ClearingDropsTheBufferedLines) {
    for (Form form : kFourForms) {
        SCOPED_TRACE(formName(form));
        const std::string path = pathFor("clear", form);
        const int32_t id = create(path);
        note(id, "one");
        note(id, "two");
        ASSERT_EQ(callInt("getLoggerBufferLinesUsedById", id), 3);

        EXPECT_EQ(callForm("clearLoggerBuffer", form, id, path.c_str()), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", id), 0);
        EXPECT_EQ(callInt("getLoggerBufferSizeById", id), LOG_DEFAULT_BUFFER_LINES);
        ASSERT_EQ(deleteLoggerById(id), LOG_OK);
        EXPECT_EQ(lines(path), std::vector<std::string>{kStop});
    }
}

// Covers both ends of the accepted range and checks when a buffer of each size is written out.
TEST_F(Settings, BufferSizesOneAndTwentyWork) {
    const std::string path = folder.path("sizes.log");
    const int32_t id = create(path);
    callInt("setLoggerOptions", LOG_OPT_FLUSH);
    for (Form form : kFourForms) {
        SCOPED_TRACE(formName(form));
        // The first resize writes the start marker, which is why it precedes "single" in the file
        // below. Each round ends with size 1, the state the next check depends on.
        EXPECT_EQ(callForm("setLoggerBufferSize", form, id, path.c_str(), 20), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBufferSize"), 20);
        EXPECT_EQ(callForm("setLoggerBufferSize", form, id, path.c_str(), 1), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBufferSize"), 1);
    }
    // One line: every message is written at once.
    EXPECT_EQ(note(id, "single"), LOG_OK);
    EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), 0);
    EXPECT_EQ(lines(path), (std::vector<std::string>{kStart, "single"}));

    // Twenty lines: the twentieth writes them all.
    ASSERT_EQ(callInt("setLoggerBufferSize", 20), LOG_OK);
    // Nineteen lines stay in the buffer while the file still has its 2. The twentieth fills the
    // buffer, all 20 are written, and the file has 22.
    for (int n = 1; n < 20; ++n) note(id, "held");
    EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), 19);
    EXPECT_EQ(lines(path).size(), 2u);
    EXPECT_EQ(note(id, "twentieth"), LOG_OK);
    EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), 0);
    EXPECT_EQ(lines(path).size(), 22u);
    EXPECT_EQ(lines(path).back(), "twentieth");
}

// A failed write must not cost any messages: the lines stay in the buffer, where a later file can
// still receive them.
TEST_F(Settings, ForcedWriteWithoutAFileKeepsTheLines) {
    for (Form form : kOneLoggerForms) {
        SCOPED_TRACE(formName(form));
        const int32_t id = createFileless(formName(form));
        // Needed because loggers from earlier rounds are still there, and the active form has to
        // reach the new one.
        setActiveLoggerById(id);
        note(id, "kept one");
        note(id, "kept two");
        ASSERT_EQ(callInt("getLoggerBufferLinesUsedById", id), 2);
        // Read back from the logger, because the failed file change gave it the name of the path
        // that could not be opened.
        const std::string name = getLoggerNameById(id);
        EXPECT_EQ(callForm("forceLoggerBufferWriteToDisk", form, id, name.c_str()), LOG_SYS_ERROR);
        EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", id), 2);
    }
}

// Loggers are written in order of creation and the first failure ends the run. The first one's
// lines are on disk, the second keeps its 1 line, and the third, which could have been written,
// still holds its marker and its message.
TEST_F(Settings, ForcedWriteOfAllStopsAtTheLoggerWithoutAFile) {
    const std::string first = folder.path("first.log");
    const auto [a, b, c] = createThreeWithoutTheMiddleFile(first);

    EXPECT_EQ(callInt("forceLoggerBufferWriteToDiskAll"), LOG_SYS_ERROR);
    EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", a), 0);
    EXPECT_EQ(lines(first), (std::vector<std::string>{kStart, "from a"}));
    EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", b), 1);
    EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", c), 2);
}

// Resizing has to write the buffer first, so when that fails the old size stays too, and not just
// the lines.
TEST_F(Settings, ResizingKeepsEverythingWhenTheLinesCannotBeWritten) {
    for (Form form : kFourForms) {
        SCOPED_TRACE(formName(form));
        const int32_t id = createFileless(std::string("resize-") + formName(form));
        setActiveLoggerById(id);
        note(id, "one");
        note(id, "two");
        const std::string name = getLoggerNameById(id);

        EXPECT_EQ(callForm("setLoggerBufferSize", form, id, name.c_str(), 10), LOG_SYS_ERROR);
        EXPECT_EQ(callInt("getLoggerBufferSizeById", id), LOG_DEFAULT_BUFFER_LINES);
        EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", id), 2);

        // The lines were kept, not just counted: they reach the next file.
        const std::string next = pathFor("after", form);
        ASSERT_EQ(callInt("changeLoggerLogFileById", id, next.c_str(), LOG_OVERWRITE), LOG_OK);
        // Also keeps the "All" form to the one logger of its round, so its error code can't come
        // from an earlier logger. Deletion writes out the lines and the stop marker checked below.
        ASSERT_EQ(deleteLoggerById(id), LOG_OK);
        EXPECT_EQ(lines(next), (std::vector<std::string>{kStart, "one", "two", kStop}));
    }
}

// With nothing to write out, the lack of a file is no obstacle and the resize succeeds, unlike in
// the test above that has lines waiting.
TEST_F(Settings, ResizingAnEmptyBufferWorksWithOrWithoutAFile) {
    for (Form form : kFourForms) {
        SCOPED_TRACE(formName(form));
        const int32_t fileless = createFileless(std::string("empty-") + formName(form));
        setActiveLoggerById(fileless);
        ASSERT_EQ(callInt("getLoggerBufferLinesUsedById", fileless), 0);
        const std::string name = getLoggerNameById(fileless);
        EXPECT_EQ(callForm("setLoggerBufferSize", form, fileless, name.c_str(), 7), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBufferSizeById", fileless), 7);
        deleteEveryLogger();

        const std::string path = pathFor("empty", form);
        const int32_t id = create(path);
        // Drops the start marker, which would otherwise be in the buffer and make this a resize
        // with a write.
        callInt("clearLoggerBufferById", id);
        EXPECT_EQ(callForm("setLoggerBufferSize", form, id, path.c_str(), 7), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBufferSizeById", id), 7);
        deleteEveryLogger();
    }
}

#ifndef _WIN32
TEST_F(Settings, ResizingKeepsTheBufferWhenTheFileRefusesTheWrite) {
    // Every write to this device fails once the file's own buffer goes to the system, which
    // takes a few long lines.
    const int32_t id = create(kFullDisk, LOG_APPEND);
    // This resize succeeds although it writes the start marker, because so short a line stays in
    // the file's own buffer and has not met the device yet. The six long lines, 12000 characters
    // together, are more than that buffer takes.
    ASSERT_EQ(callInt("setLoggerBufferSize", 20), LOG_OK);
    const std::string longLine(2000, 'x');
    for (int n = 0; n < 6; ++n) note(id, longLine.c_str());
    ASSERT_EQ(callInt("getLoggerBufferLinesUsed"), 6);

    EXPECT_EQ(callInt("setLoggerBufferSize", 10), LOG_SYS_ERROR);
    EXPECT_EQ(callInt("getLoggerBufferSize"), 20);
    // Asks for some lines to remain and not for all 6, because part of them may have been handed
    // to the file before the failure came up.
    EXPECT_GT(callInt("getLoggerBufferLinesUsed"), 0);
}
#endif

// Unlike the forced write of all, a resize of all does not stop at the first failure. The middle
// logger keeps its old size and its line, the third is resized to 8 with its lines written out,
// and the result still reports the error.
TEST_F(Settings, ResizingAllResizesWhatItCanAndReportsTheRest) {
    const std::string firstPath = folder.path("first.log");
    const auto [a, b, c] = createThreeWithoutTheMiddleFile(firstPath);

    EXPECT_EQ(callInt("setLoggerBufferSizeAll", 8), LOG_SYS_ERROR);
    EXPECT_EQ(callInt("getLoggerBufferSizeById", a), 8);
    EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", a), 0);
    EXPECT_EQ(lines(firstPath), (std::vector<std::string>{kStart, "from a"}));
    EXPECT_EQ(callInt("getLoggerBufferSizeById", b), LOG_DEFAULT_BUFFER_LINES);
    EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", b), 1);
    EXPECT_EQ(callInt("getLoggerBufferSizeById", c), 8);
    EXPECT_EQ(callInt("getLoggerBufferLinesUsedById", c), 0);
}

// ---------------------------------------------------------------------------------------------
// Options, prefix, base level.

TEST_F(Settings, OptionsStoreEveryValue) {
    const std::string path = folder.path("options.log");
    const int32_t id = create(path);
    const int32_t other = create(folder.path("other.log"));
    // Unknown bits and negative numbers are included: options are stored as given, without being
    // checked or masked.
    const int32_t values[] = {0,
                              LOG_OPT_DATE | LOG_OPT_LEVEL,
                              LOG_OPT_ENGINE,
                              LOG_OPT_MSEC,
                              LOG_OPT_TIME | LOG_OPT_MSEC | LOG_OPT_ENGINE | LOG_OPT_LEVEL,
                              256,
                              12345,
                              -1,
                              INT32_MIN,
                              INT32_MAX};
    for (int32_t value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(callInt("setLoggerOptions", value), LOG_OK);
        EXPECT_EQ(loggerWith(id).options(), value);
        // Changing a bit before each store makes the value differ from the one already there, so a
        // call that does nothing is noticed. For 0 the stored values run 0, 1, 0, 2.
        EXPECT_EQ(callInt("setLoggerOptionsById", id, value ^ 1), LOG_OK);
        EXPECT_EQ(loggerWith(id).options(), value ^ 1);
        EXPECT_EQ(callInt("setLoggerOptionsByName", path.c_str(), value), LOG_OK);
        EXPECT_EQ(loggerWith(id).options(), value);
        EXPECT_EQ(callInt("setLoggerOptionsAll", value ^ 2), LOG_OK);
        EXPECT_EQ(loggerWith(id).options(), value ^ 2);
        // The second logger is not the active one, so its new value shows that the "All" form
        // reaches further than the active form.
        EXPECT_EQ(loggerWith(other).options(), value ^ 2);
    }
}

TEST_F(Settings, PrefixGettersReturnTheText) {
    const std::string path = folder.path("prefix.log");
    const int32_t id = create(path);
    EXPECT_STREQ(callText("getLoggerPrefix"), "");
    EXPECT_STREQ(callText("getLoggerPrefixById", id), "");
    EXPECT_STREQ(callText("getLoggerPrefixByName", path.c_str()), "");

    // Each value is set through one form and read through another, which shows that the forms work
    // on the same logger and not just that each agrees with itself.
    EXPECT_EQ(callInt("setLoggerPrefix", "one"), LOG_OK);
    EXPECT_STREQ(callText("getLoggerPrefixById", id), "one");
    EXPECT_EQ(callInt("setLoggerPrefixById", id, "two"), LOG_OK);
    EXPECT_STREQ(callText("getLoggerPrefixByName", path.c_str()), "two");
    EXPECT_EQ(callInt("setLoggerPrefixByName", path.c_str(), "three"), LOG_OK);
    EXPECT_STREQ(callText("getLoggerPrefix"), "three");
    EXPECT_EQ(callInt("setLoggerPrefixAll", "four"), LOG_OK);
    EXPECT_STREQ(callText("getLoggerPrefix"), "four");
}

TEST_F(Settings, BaseLevelZeroRecordsDebugAgain) {
    const std::string path = folder.path("level.log");
    const int32_t id = create(path);
    for (Form form : kFourForms) {
        SCOPED_TRACE(formName(form));
        // Raised again in each round, so that the form under test really has to lower it. The
        // ignored debug message proves the level was in force.
        ASSERT_EQ(callInt("setLoggerBaseLevel", LOG_LEVEL_ERROR), LOG_OK);
        ASSERT_EQ(logToId(id, LOG_LEVEL_DEBUG, "hidden"), LOG_LEVEL_IGNORED);

        EXPECT_EQ(callForm("setLoggerBaseLevel", form, id, path.c_str(), LOG_LEVEL_DEBUG), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBaseLevel"), LOG_LEVEL_DEBUG);
        EXPECT_EQ(callInt("getLoggerBaseLevelById", id), LOG_LEVEL_DEBUG);
        EXPECT_EQ(callInt("getLoggerBaseLevelByName", path.c_str()), LOG_LEVEL_DEBUG);
        // Removes the start marker and the previous round's line, so the count of 1 below stands
        // for the new message.
        callInt("clearLoggerBuffer");
        EXPECT_EQ(logToId(id, LOG_LEVEL_DEBUG, "shown"), LOG_OK);
        EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), 1);
    }
}

// A base level above LOG_LEVEL_FATAL silences messages of all levels, yet the logger's own markers
// still get through. The stop marker is the proof, as it is written after the level was raised.
TEST_F(Settings, BaseLevelFiveKeepsOnlyTheMarkers) {
    const std::string path = folder.path("markers.log");
    const int32_t id = create(path);
    ASSERT_EQ(callInt("setLoggerBaseLevel", kMarkerLevel), LOG_OK);
    EXPECT_EQ(callInt("getLoggerBaseLevel"), kMarkerLevel);
    for (int32_t level = LOG_LEVEL_DEBUG; level <= LOG_LEVEL_FATAL; ++level) {
        EXPECT_EQ(logToId(id, level, "refused"), LOG_LEVEL_IGNORED) << level;
    }
    // The one line is the start marker, which was buffered before the level changed.
    EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), 1);
    ASSERT_EQ(deleteLoggerById(id), LOG_OK);
    EXPECT_EQ(lines(path), (std::vector<std::string>{kStart, kStop}));
}

// ---------------------------------------------------------------------------------------------
// Changing the log file.

TEST_F(Settings, UnopenableFileClosesTheOldOneAndStillRenames) {
    // The old file is finished properly, with its buffered lines and a stop marker, even though
    // the new one can't be opened. The logger keeps its id but answers to the new name from then
    // on.
    for (Form form : kOneLoggerForms) {
        SCOPED_TRACE(formName(form));
        const std::string old = pathFor("old", form);
        const std::string target = unopenable(folder, std::string("new-") + formName(form));
        const int32_t id = createActiveWith(old, "before");

        EXPECT_EQ(
            callForm("changeLoggerLogFile", form, id, old.c_str(), target.c_str(), LOG_OVERWRITE),
            LOG_SYS_ERROR);
        EXPECT_EQ(lines(old), (std::vector<std::string>{kStart, "before", kStop}));
        EXPECT_STREQ(getActiveLoggerName(), target.c_str());
        EXPECT_EQ(getLoggerIdByName(target.c_str()), id);
    }
}

// Changing to the file already open: appending keeps what it holds, overwriting empties it.
TEST_F(Settings, ChangingToTheSameFileAppendsOrOverwrites) {
    struct Case {
        const char* tag;
        int32_t mode;
        std::vector<std::string> expected;
    };
    // Appending shows two complete sessions, since the old one is closed with its stop marker
    // before the new one starts. Overwriting empties the file after the old session was written,
    // so "old line" is gone.
    const Case cases[] = {
        {"append", LOG_APPEND, {kStart, "old line", kStop, kStart, "new line", kStop}},
        {"overwrite", LOG_OVERWRITE, {kStart, "new line", kStop}},
    };
    for (const Case& c : cases) {
        for (Form form : kOneLoggerForms) {
            SCOPED_TRACE(std::string(c.tag) + " " + formName(form));
            const std::string path = pathFor(c.tag, form);
            const int32_t id = createActiveWith(path, "old line");

            EXPECT_EQ(callForm("changeLoggerLogFile", form, id, path.c_str(), path.c_str(), c.mode),
                      LOG_OK);
            note(id, "new line");
            ASSERT_EQ(deleteLoggerById(id), LOG_OK);
            EXPECT_EQ(lines(path), c.expected);
        }
    }
}

// A bad mode is refused before anything is touched. The single pair of markers around "one" and
// "two" shows that the old file was not closed in between, and the other file was not even
// created.
TEST_F(Settings, BadModeLeavesTheOldFileOpen) {
    for (Form form : kOneLoggerForms) {
        SCOPED_TRACE(formName(form));
        const std::string path = pathFor("mode", form);
        const std::string other = pathFor("other", form);
        const int32_t id = createActiveWith(path, "one");

        for (int32_t mode : {3, -1, 4}) {
            EXPECT_EQ(callForm("changeLoggerLogFile", form, id, path.c_str(), other.c_str(), mode),
                      LOG_PARAM_ERROR)
                << mode;
        }
        EXPECT_STREQ(getActiveLoggerName(), path.c_str());
        note(id, "two");
        ASSERT_EQ(deleteLoggerById(id), LOG_OK);
        EXPECT_EQ(lines(path), (std::vector<std::string>{kStart, "one", "two", kStop}));
        EXPECT_FALSE(fs::exists(other));
    }
}

TEST_F(Settings, ChangingByNameRenames) {
    const std::string a = folder.path("a.log");
    const std::string b = folder.path("b.log");
    const int32_t id = create(a);
    // The name passed first finds the logger; the second one replaces it. Afterwards the old name
    // finds nothing and the new one gives the same id.
    ASSERT_EQ(callInt("changeLoggerLogFileByName", a.c_str(), b.c_str(), LOG_OVERWRITE), LOG_OK);
    EXPECT_EQ(getLoggerIdByName(a.c_str()), LOG_NOT_FOUND);
    EXPECT_EQ(getLoggerIdByName(b.c_str()), id);
}

// A logger left without a file by a failed change takes the next file it is given, and the
// lines it buffered meanwhile follow that file's start marker.
TEST_F(Settings, LoggerWithoutAFileOpensTheNextOne) {
    for (Form form : kOneLoggerForms) {
        // These counts lead to both branches at the end of the loop: with the start marker added,
        // the lines either still fit in the buffer or fill it.
        for (int buffered : {2, 3, 4}) {
            const std::string tag = std::string(formName(form)) + "-" + std::to_string(buffered);
            SCOPED_TRACE(tag);
            const int32_t id = createFileless(tag);
            setActiveLoggerById(id);
            callInt("setLoggerOptions", LOG_OPT_FLUSH);
            // Collects what the file must contain in the end. The marker is first although the
            // messages were buffered before the file was opened.
            std::vector<std::string> expected{kStart};
            for (int n = 1; n <= buffered; ++n) {
                expected.push_back("line " + std::to_string(n));
                note(id, expected.back().c_str());
            }
            ASSERT_EQ(callInt("getLoggerBufferLinesUsed"), buffered);

            // Failing again changes nothing but the name.
            std::string name = getActiveLoggerName();
            const std::string again = unopenable(folder, tag + "-again.log");
            EXPECT_EQ(callForm("changeLoggerLogFile", form, id, name.c_str(), again.c_str(),
                               LOG_OVERWRITE),
                      LOG_SYS_ERROR);
            EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), buffered);

            // Has to be read again, because the failed change above renamed the logger once more
            // and the form by name would not find the earlier name.
            name = getActiveLoggerName();
            const std::string path = folder.path(tag + ".log");
            EXPECT_EQ(callForm("changeLoggerLogFile", form, id, name.c_str(), path.c_str(),
                               LOG_OVERWRITE),
                      LOG_OK);
            // The added 1 is the new file's start marker: 2 messages, for instance, make 3 lines.
            // In the other branch nothing has to be on disk yet, so just the count is checked
            // there.
            if (buffered + 1 >= LOG_DEFAULT_BUFFER_LINES) {
                // Marker and lines fill the buffer or more: they are written out at once.
                EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), 0);
                EXPECT_EQ(lines(path), expected);
            } else {
                EXPECT_EQ(callInt("getLoggerBufferLinesUsed"), buffered + 1);
            }
            // Deletion writes what is still buffered and adds the stop marker, so from here on
            // both branches expect the same file.
            EXPECT_EQ(deleteLoggerById(id), LOG_OK);
            expected.push_back(kStop);
            EXPECT_EQ(lines(path), expected);
        }
    }
}

}  // namespace
}  // namespace quillet
