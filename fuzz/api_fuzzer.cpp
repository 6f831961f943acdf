// libFuzzer target for the script API: each input is a sequence of calls of the functions the
// script header declares, made through the addresses the plugin registers and the engine's
// calling convention, with the arguments a game script can pass (ids, levels, sizes, options,
// modes, null, empty and long strings, file names inside a private folder, some through a
// location token). After every call the fuzzer checks what it can observe through the getters
// against its own model of the loggers; a mismatch aborts with the calls that led to it.
//
// The core and the host boundary are linked in, not loaded with dlopen: libFuzzer runs every
// input in one process, and a library we load ourselves would have to carry its own sanitizer
// and coverage instrumentation across dlopen. The registration table still comes from
// AGS_EngineStartup and the declarations from the header AGS_EditorStartup registers, and every
// call is the plugin host's engine-style call, so the fuzzer sees the plugin as the engine does.
#include <fuzzer/FuzzedDataProvider.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/entry_points.h"
#include "logger/log_constants.h"
#include "plugin_host.h"

namespace {

using namespace quillet;
namespace fs = std::filesystem;

// The loop in LLVMFuzzerTestOneInput stops at this many calls or as soon as the input has no bytes
// left, whichever comes first, so bytes beyond the last call are simply not used.
constexpr std::size_t kCallsPerInput = 48;
// Every call is followed by a handful of getter calls on each live logger, so this cap also bounds
// the cost of checkObservable. callOne skips createLogger while the cap is reached.
constexpr std::size_t kMaxLiveLoggers = 8;
// Marks the serial number each message carries, to count its copies in the log files. No
// argument the fuzzer passes can print this byte.
constexpr char kTag = '\x1e';

// ---- The functions, as the header declares them ----

enum class Form { Active, Id, Name, All };

// What each parameter is for: i id, n logger name, f file name, m mode, b status, s buffer
// size, o options, p prefix, l level, t format (the extra arguments follow), k file limit in
// KiB, r files kept.
const std::map<std::string, std::string> kRoles = {
    {"createLogger", "fm"},
    {"setActiveLoggerById", "i"},
    {"setActiveLoggerByName", "n"},
    {"getActiveLoggerId", ""},
    {"getActiveLoggerName", ""},
    {"getLoggerNameById", "i"},
    {"getLoggerIdByName", "n"},
    {"setLoggerStatus", "b"},
    {"setLoggerStatusById", "ib"},
    {"setLoggerStatusByName", "nb"},
    {"setLoggerStatusAll", "b"},
    {"getLoggerStatus", ""},
    {"getLoggerStatusById", "i"},
    {"getLoggerStatusByName", "n"},
    {"setLoggerBufferSize", "s"},
    {"setLoggerBufferSizeById", "is"},
    {"setLoggerBufferSizeByName", "ns"},
    {"setLoggerBufferSizeAll", "s"},
    {"getLoggerBufferLinesUsed", ""},
    {"getLoggerBufferLinesUsedById", "i"},
    {"getLoggerBufferLinesUsedByName", "n"},
    {"forceLoggerBufferWriteToDisk", ""},
    {"forceLoggerBufferWriteToDiskById", "i"},
    {"forceLoggerBufferWriteToDiskByName", "n"},
    {"forceLoggerBufferWriteToDiskAll", ""},
    {"clearLoggerBuffer", ""},
    {"clearLoggerBufferById", "i"},
    {"clearLoggerBufferByName", "n"},
    {"clearLoggerBufferAll", ""},
    {"getLoggerBufferSize", ""},
    {"getLoggerBufferSizeById", "i"},
    {"getLoggerBufferSizeByName", "n"},
    {"changeLoggerLogFile", "fm"},
    {"changeLoggerLogFileById", "ifm"},
    {"changeLoggerLogFileByName", "nfm"},
    {"log", "lt"},
    {"logById", "ilt"},
    {"logByName", "nlt"},
    {"logAll", "lt"},
    {"deleteLogger", ""},
    {"deleteLoggerById", "i"},
    {"deleteLoggerByName", "n"},
    {"deleteLoggerAll", ""},
    {"setLoggerOptions", "o"},
    {"setLoggerOptionsById", "io"},
    {"setLoggerOptionsByName", "no"},
    {"setLoggerOptionsAll", "o"},
    {"setLoggerPrefix", "p"},
    {"setLoggerPrefixById", "ip"},
    {"setLoggerPrefixByName", "np"},
    {"setLoggerPrefixAll", "p"},
    {"getLoggerPrefix", ""},
    {"getLoggerPrefixById", "i"},
    {"getLoggerPrefixByName", "n"},
    {"setLoggerBaseLevel", "l"},
    {"setLoggerBaseLevelById", "il"},
    {"setLoggerBaseLevelByName", "nl"},
    {"setLoggerBaseLevelAll", "l"},
    {"getLoggerBaseLevel", ""},
    {"getLoggerBaseLevelById", "i"},
    {"getLoggerBaseLevelByName", "n"},
    {"setLoggerFileLimit", "kr"},
    {"setLoggerFileLimitById", "ikr"},
    {"setLoggerFileLimitByName", "nkr"},
    {"setLoggerFileLimitAll", "kr"},
    {"getLoggerFileLimit", ""},
    {"getLoggerFileLimitById", "i"},
    {"getLoggerFileLimitByName", "n"},
    {"getLastLoggerError", ""},
    {"getLoggerPreviousRun", ""},
    {"getLoggerPreviousRunById", "i"},
    {"getLoggerPreviousRunByName", "n"},
    {"getLoggerPreviousFile", ""},
    {"getLoggerPreviousFileById", "i"},
    {"getLoggerPreviousFileByName", "n"},
    {"getLoggerPath", ""},
    {"getLoggerPathById", "i"},
    {"getLoggerPathByName", "n"},
    {"getLoggerPreviousPath", ""},
    {"getLoggerPreviousPathById", "i"},
    {"getLoggerPreviousPathByName", "n"},
};

// One function of the header, split so that apply can decide by family and form instead of by full
// name: "setLoggerPrefixById" becomes family "setLoggerPrefix", form Id, roles "ip".
struct Function {
    std::string name;
    std::string family;  // the name without its form's suffix
    Form form;
    std::string roles;
    // Chooses between textResult and intResult for the raw answer; a wrong value here would make a
    // text pointer be checked as an int.
    bool returnsText;
    plugin_host::ScriptFunction script;  // as the engine calls it
};

bool endsWith(const std::string& text, const std::string& end) {
    // The size test must come first: for a text shorter than the ending, the unsigned subtraction
    // below would wrap around. "log" against "ById" stops at 3 >= 4.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Declared this early for the helpers below; the body has to wait until State is complete, because
// it prints the trace kept there.
[[noreturn]] void fail(const std::string& what);

// ---- The model ----

struct Model {
    int32_t id;
    std::string name;
    int32_t status;
    int32_t size;
    int32_t used;
    bool usedKnown;
    std::string prefix;
    int32_t base;
    int32_t options;
    bool hasFile;
    bool refusing;      // its file refuses every write
    int32_t limit = 0;  // KiB, 0 for none
    int32_t kept = 1;   // retired files kept
};

// A path the fuzzer may pass and what the plugin must make of it. Paths are compared as plain
// strings, so two spellings of one file are two choices and give loggers two different names.
struct FileChoice {
    std::string path;
    bool openable;
    bool refusing = false;
};

// A single instance serves the whole process. The functions, files and engine are set up once; the
// model of the loggers, the trace and the allowed copies belong to one input and are emptied by
// reset or at the start of the next input.
struct State {
    std::string root;
    std::vector<FileChoice> files;
    std::vector<Function> functions;
    // Points into `functions`, which therefore must not grow or be reordered once this map is
    // filled.
    std::map<std::string, const Function*> byName;
    plugin_host::FakeEngine engine;
    plugin_host::FakeEditor editor;

    std::vector<Model> live;    // in creation order, as the registry keeps them
    int32_t activeId = 0;       // 0: none
    // The last id handed out. It outlives reset, since the plugin goes on counting from one input
    // to the next.
    int32_t createdCount = -1;  // unknown until the first creation
    std::vector<int32_t> deletedIds;
    // Keeps rising across inputs, so one number stands for one message in the whole run. It starts
    // at 1 because callOne uses 0 for a call without a message.
    uint64_t nextSerial = 1;
    // For each serial, the highest number of copies the files may hold. A serial that is not
    // listed may not appear at all.
    std::map<uint64_t, std::size_t> allowedCopies;
    std::string trace;
};

// Null until LLVMFuzzerInitialize runs, which fail and removeFolder allow for. It is not deleted,
// because removeFolder still needs the root path at exit.
State* state = nullptr;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "api_fuzzer: %s\ncalls of this input:\n%s", what.c_str(),
                 state ? state->trace.c_str() : "");
    std::abort();
}

// The message is an ordinary argument and is built even when the condition holds, so callers may
// only put into it what can be evaluated in both cases.
void require(bool condition, const std::string& what) {
    if (!condition) fail(what);
}

// The pointer leads into the vector of live loggers and is good only until the next creation or
// forget, which may move the elements.
Model* byId(int32_t id) {
    for (Model& m : state->live) {
        if (m.id == id) return &m;
    }
    return nullptr;
}
// Loggers are named after their file, so two of them can share a name; the walk in creation order
// then finds the older one. A null or empty name addresses none.
Model* byName(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    for (Model& m : state->live) {
        if (m.name == name) return &m;
    }
    return nullptr;
}
Model* activeModel() {
    return state->activeId ? byId(state->activeId) : nullptr;
}

// ---- Calling ----

struct Value {
    // One declared argument. The role letter tells which member counts: `text` for n, f, p and t,
    // `number` for the others.
    int32_t number = 0;
    const char* text = nullptr;
};

const Function& function(const std::string& name) {
    const auto found = state->byName.find(name);
    if (found == state->byName.end()) fail("no function " + name);
    return *found->second;
}

// The slots may hold pointers to texts, whose owner must outlive the call. Nothing is checked or
// traced here, so the getters used for observation stay out of the trace.
intptr_t rawCall(const Function& f, const std::vector<intptr_t>& slots) {
    return f.script.call(slots.data(), slots.size()).raw;
}

int32_t intResult(const Function& f, intptr_t raw) {
    // An int must reach a 64-bit engine zero-extended, or it is taken for a text.
    require(!plugin_host::EngineResult{raw}.isText(),
            f.name + " answered an int with upper bits set");
    // The cast restores the sign: an answer of -1 has to arrive as 0x00000000ffffffff and becomes
    // -1 again here.
    return static_cast<int32_t>(raw);
}

std::string textResult(const Function& f, intptr_t raw) {
    // Null has to be ruled out before the conversion below, since a std::string must not be built
    // from a null pointer.
    require(raw != 0, f.name + " answered a null text");
    require(plugin_host::EngineResult{raw}.isText(),
            f.name + " answered a text the engine reads as an int");
    // The return type makes this a copy, so later calls of the plugin cannot change the text while
    // it is compared.
    return reinterpret_cast<const char*>(raw);
}

// Only for functions whose single parameter is a logger id, as the ById getters are.
int32_t getInt(const std::string& name, int32_t id) {
    const Function& f = function(name);
    return intResult(f, rawCall(f, {plugin_host::slot(id)}));
}
std::string getText(const std::string& name, int32_t id) {
    const Function& f = function(name);
    return textResult(f, rawCall(f, {plugin_host::slot(id)}));
}

// ---- Checks after every call ----

void checkObservable() {
    const int32_t active =
        intResult(function("getActiveLoggerId"), rawCall(function("getActiveLoggerId"), {}));
    require(active == (state->activeId ? state->activeId : LOG_NOT_FOUND),
            "active id " + std::to_string(active) + ", model " + std::to_string(state->activeId));
    for (Model& m : state->live) {
        const std::string who = "logger " + std::to_string(m.id) + ": ";
        const int32_t status = getInt("getLoggerStatusById", m.id);
        require(status == m.status,
                who + "status " + std::to_string(status) + ", set " + std::to_string(m.status));
        const int32_t size = getInt("getLoggerBufferSizeById", m.id);
        require(size == m.size,
                who + "buffer size " + std::to_string(size) + ", set " + std::to_string(m.size));
        const int32_t used = getInt("getLoggerBufferLinesUsedById", m.id);
        require(used >= 0 && used <= size,
                who + "lines used " + std::to_string(used) + " outside 0.." + std::to_string(size));
        if (m.usedKnown) {
            require(used == m.used, who + "lines used " + std::to_string(used) + ", expected " +
                                        std::to_string(m.used));
        }
        m.used = used;
        m.usedKnown = true;
        require(getText("getLoggerPrefixById", m.id) == m.prefix, who + "prefix differs");
        require(getInt("getLoggerBaseLevelById", m.id) == m.base, who + "base level differs");
        require(getText("getLoggerNameById", m.id) == m.name, who + "name differs");
        require(getInt("getLoggerFileLimitById", m.id) == m.limit, who + "file limit differs");
    }
    for (int32_t id : state->deletedIds) {
        require(getInt("getLoggerStatusById", id) == LOG_NOT_FOUND,
                "deleted logger " + std::to_string(id) + " still answers");
    }
    if (state->createdCount >= 0) {
        require(getInt("getLoggerStatusById", state->createdCount + 1) ==
                    (state->live.empty() ? LOG_NOT_FOUND : LOG_PARAM_ERROR),
                "an id beyond the last one handed out is not refused");
    }
}

// setLoggerFileLimit's arguments: the limit in KiB, then the files kept.
bool validFileLimit(int32_t kilobytes, int32_t kept) {
    return kilobytes >= 0 && kept >= 0 && kept <= 9;
}

// When a call names no live logger, the model accepts either code, because a deleted id and an id
// never handed out are refused differently.
bool isRefusal(int32_t result) {
    return result == LOG_NOT_FOUND || result == LOG_PARAM_ERROR;
}
// A text getter cannot answer a number, so it reports the same two refusals as texts spelling the
// constants' names.
bool isRefusalText(const std::string& text) {
    return text == "LOG_NOT_FOUND" || text == "LOG_PARAM_ERROR";
}

// ---- The effect each call must have ----

bool validMode(int32_t mode) {
    return mode == LOG_OVERWRITE || mode == LOG_APPEND || mode == LOG_NEW_RUN;
}
bool nonEmpty(const char* text) {
    return text != nullptr && *text != '\0';
}

// Answers null for a null path and for any path that is not in the list, so openable and refusing
// are both false for those.
const FileChoice* fileChoice(const char* path) {
    for (const FileChoice& f : state->files) {
        if (path && f.path == path) return &f;
    }
    return nullptr;
}
bool openable(const char* path) {
    const FileChoice* f = fileChoice(path);
    return f && f->openable;
}
// Such a file opens without trouble, so creating a logger on it succeeds; the errors come only
// when lines are written.
bool refusing(const char* path) {
    const FileChoice* f = fileChoice(path);
    return f && f->refusing;
}

// What closing a logger's file answers: LOG_OK, unless the file refuses every write, which
// loses the stop marker of a logger that is on (and lines, which the model does not follow).
void requireClosed(const Model& m, int32_t r, const std::string& said) {
    if (!m.refusing) {
        require(r == LOG_OK, said);
    } else if (m.status != 0) {
        // The logger was on, so at least its stop marker had to be written and was lost; LOG_OK
        // would hide that.
        require(r == LOG_SYS_ERROR, said + " though a file refusing every write lost lines");
    } else {
        // A logger that is off writes no stop marker, but older lines may or may not still be
        // waiting in its buffer, so both answers are possible.
        require(r == LOG_OK || r == LOG_SYS_ERROR, said);
    }
}

// The logger a targeted call addresses in the model, if any.
Model* target(const Function& f, const std::vector<Value>& args) {
    // Calls of form All get no single logger; apply deals with them before it comes to the
    // targeted families.
    switch (f.form) {
        case Form::Active:
            return activeModel();
        case Form::Id:
            return byId(args[0].number);
        case Form::Name:
            return byName(args[0].text);
        case Form::All:
            return nullptr;
    }
    return nullptr;
}

// Takes the id by value, because erasing shifts the later loggers and leaves a reference to this
// one pointing at another. The order of the rest is kept, as byName needs it.
void forget(int32_t id) {
    for (std::size_t i = 0; i < state->live.size(); ++i) {
        if (state->live[i].id == id) {
            state->live.erase(state->live.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (state->activeId == id) state->activeId = 0;
    state->deletedIds.push_back(id);
}

// The families that answer on their own argument `value` alone and set the same on every
// logger they address, `loggers`: the one a call names, or all. False for any other family.
bool applySetting(const std::string& fam, int32_t r, const std::string& said, const Value& value,
                  const std::vector<Model*>& loggers) {
    // A refused value also returns true: the family was recognised and the call fully judged, with
    // no logger changed. False sends apply on to its own branches.
    if (fam == "setLoggerStatus") {
        require(r == LOG_OK, said);
        // The plugin keeps one byte of the status, so the model cuts the value the same way: 256
        // becomes 0 and -1 becomes 255, and the getter must answer exactly that.
        for (Model* m : loggers) m->status = static_cast<uint8_t>(value.number);
    } else if (fam == "clearLoggerBuffer") {
        require(r == LOG_OK, said);
        for (Model* m : loggers) m->used = 0;
    } else if (fam == "setLoggerOptions") {
        require(r == LOG_OK, said);
        // Any int is accepted, bits without a meaning included, so there is no refusal to check.
        for (Model* m : loggers) m->options = value.number;
    } else if (fam == "setLoggerPrefix") {
        if (!nonEmpty(value.text)) {
            require(r == LOG_PARAM_ERROR, said + " for an empty prefix");
            return true;
        }
        require(r == LOG_OK, said);
        for (Model* m : loggers) m->prefix = value.text;
    } else if (fam == "setLoggerBaseLevel") {
        const int32_t level = value.number;
        // Both ends are allowed: LOG_LEVEL_DEBUG is the lowest base level and 5 the highest. A
        // value outside changes nothing, not even for the All form.
        if (level < LOG_LEVEL_DEBUG || level > 5) {
            require(r == LOG_PARAM_ERROR, said + " for an invalid level");
            return true;
        }
        require(r == LOG_OK, said);
        for (Model* m : loggers) m->base = level;
    } else {
        return false;
    }
    return true;
}

// Checks a result against the model and applies the call's effect to it.
void apply(const Function& f, const std::vector<Value>& args, intptr_t raw, uint64_t serial) {
    const std::string& fam = f.family;
    // The arguments after the addressing one.
    const std::size_t own = (f.form == Form::Id || f.form == Form::Name) ? 1 : 0;
    auto arg = [&](std::size_t i) -> const Value& { return args[own + i]; };
    // The first of them, for the families that take one.
    const Value setting = own < args.size() ? args[own] : Value{};

    if (f.returnsText) {
        const std::string text = textResult(f, raw);
        // Any text: the model does not follow why each failure failed.
        if (fam == "getLastLoggerError") return;
        Model* t = fam == "getActiveLoggerName" ? activeModel() : target(f, args);
        if (!t) {
            require(isRefusalText(text), f.name + " answered '" + text + "' with no logger");
        } else if (fam == "getLoggerPrefix") {
            require(text == t->prefix, f.name + ": prefix differs");
        } else if (fam == "getLoggerPreviousFile" || fam == "getLoggerPath" ||
                   fam == "getLoggerPreviousPath") {
            // Where the file and its earlier lines are: none without a file, no refusal.
            require(!isRefusalText(text), f.name + " refused a live logger");
            if (!t->hasFile)
                require(text.empty(), f.name + " answered '" + text + "' without a file");
        } else {
            require(text == t->name, f.name + ": name differs");
        }
        return;
    }

    const int32_t r = intResult(f, raw);
    const std::string said = f.name + " answered " + std::to_string(r);

    if (fam == "createLogger") {
        const char* file = arg(0).text;
        if (!nonEmpty(file) || !validMode(arg(1).number)) {
            require(r == LOG_PARAM_ERROR, said + " for invalid arguments");
        } else if (!openable(file)) {
            require(r == LOG_SYS_ERROR, said + " for an unopenable file");
        } else {
            require(r > 0, said + " for a good file");
            if (state->createdCount >= 0) {
                require(r == state->createdCount + 1,
                        said + ", not the next id " + std::to_string(state->createdCount + 1));
            }
            state->createdCount = r;
            state->live.push_back({r, file, 1, LOG_DEFAULT_BUFFER_LINES, 1, true, "",
                                   LOG_LEVEL_DEBUG, LOG_OPT_NONE, true, refusing(file)});
            if (state->activeId == 0) state->activeId = r;
        }
        return;
    }
    if (fam == "getActiveLoggerId") {
        require(r == (state->activeId ? state->activeId : LOG_NOT_FOUND), said);
        return;
    }
    if (fam == "deleteLoggerAll" || (fam == "deleteLogger" && f.form == Form::All)) {
        if (state->live.empty()) {
            require(r == LOG_NOT_FOUND, said + " with no logger");
            return;
        }
        bool survivors = false;
        bool lost = false;
        bool mayLose = false;
        std::vector<int32_t> gone;
        for (const Model& m : state->live) {
            if (m.hasFile) {
                gone.push_back(m.id);
                lost |= m.refusing && m.status != 0;
                mayLose |= m.refusing;
            } else {
                survivors = true;
            }
        }
        for (int32_t id : gone) forget(id);
        state->activeId = 0;
        if (survivors || lost) {
            require(r == LOG_SYS_ERROR, said + (survivors ? " with a logger without file"
                                                          : " though a refusing file lost lines"));
        } else {
            require(r == LOG_OK || (mayLose && r == LOG_SYS_ERROR), said);
        }
        return;
    }

    if (f.form == Form::All) {
        if (state->live.empty()) {
            require(r == LOG_NOT_FOUND, said + " with no logger");
            return;
        }
        std::vector<Model*> every;
        for (Model& m : state->live) every.push_back(&m);
        if (applySetting(fam, r, said, setting, every)) return;
        if (fam == "setLoggerBufferSize") {
            const int32_t lines = arg(0).number;
            if (lines < 1 || lines > LOG_MAX_BUFFER_LINES) {
                require(r == LOG_PARAM_ERROR, said + " for an invalid size");
                return;
            }
            require(r == LOG_OK || r == LOG_SYS_ERROR, said);
            // Each logger either took the new size with an empty buffer or kept its old one.
            for (Model& m : state->live) {
                const int32_t size = getInt("getLoggerBufferSizeById", m.id);
                require(size == m.size || size == lines,
                        "setLoggerBufferSizeAll left size " + std::to_string(size));
                if (r == LOG_OK) {
                    require(size == lines, said + " yet a size is unchanged");
                    m.used = 0;
                } else {
                    m.usedKnown = false;
                }
                m.size = size;
            }
        } else if (fam == "forceLoggerBufferWriteToDisk") {
            bool anyWithoutFile = false;
            for (Model& m : state->live) anyWithoutFile |= !m.hasFile;
            if (anyWithoutFile) require(r == LOG_SYS_ERROR, said + " with a logger without file");
            require(r == LOG_OK || r == LOG_SYS_ERROR, said);
            for (Model& m : state->live) {
                m.usedKnown = r == LOG_OK;
                m.used = 0;
            }
        } else if (fam == "setLoggerFileLimit") {
            if (!validFileLimit(arg(0).number, arg(1).number)) {
                require(r == LOG_PARAM_ERROR, said + " for an invalid limit");
                return;
            }
            require(r == LOG_OK, said);
            for (Model& m : state->live) {
                m.limit = arg(0).number;
                m.kept = arg(1).number;
            }
        } else if (fam == "log") {
            if (!nonEmpty(arg(1).text)) {
                require(r == LOG_PARAM_ERROR, said + " for an empty format");
                return;
            }
            require(r == LOG_OK, said);
            state->allowedCopies[serial] = state->live.size();
            for (Model& m : state->live) m.usedKnown = false;
        } else {
            fail("no model for " + f.name);
        }
        return;
    }

    Model* t = target(f, args);
    if (fam == "deleteLogger" && f.form == Form::Name && t) {
        Model* active = activeModel();
        if (active && active->name == args[0].text) t = active;
    }
    if (!t) {
        require(isRefusal(r), said + " with no logger to address");
        if (fam == "log" && r == LOG_OK) fail(said);
        return;
    }
    require(r != LOG_NOT_FOUND, said + " for a live logger");

    if (applySetting(fam, r, said, setting, {t})) return;
    if (fam == "setActiveLogger") {
        require(r == LOG_OK, said);
        state->activeId = t->id;
    } else if (fam == "getLoggerId") {
        require(r == t->id, said + ", not " + std::to_string(t->id));
    } else if (fam == "getLoggerStatus") {
        require(r == t->status, said + ", set " + std::to_string(t->status));
    } else if (fam == "setLoggerBufferSize") {
        const int32_t lines = arg(0).number;
        if (lines < 1 || lines > LOG_MAX_BUFFER_LINES) {
            require(r == LOG_PARAM_ERROR, said + " for an invalid size");
        } else if (r == LOG_OK) {
            t->size = lines;
            t->used = 0;
        } else {
            require(r == LOG_SYS_ERROR && t->used > 0, said);
            t->usedKnown = false;
        }
        if (!t->hasFile && t->used > 0 && lines >= 1 && lines <= LOG_MAX_BUFFER_LINES) {
            require(r == LOG_SYS_ERROR, said + " without a file to write the lines to");
        }
    } else if (fam == "getLoggerBufferLinesUsed") {
        require(r == t->used, said + ", expected " + std::to_string(t->used));
    } else if (fam == "forceLoggerBufferWriteToDisk") {
        if (!t->hasFile) {
            require(r == LOG_SYS_ERROR, said + " without a file");
        } else if (r == LOG_OK) {
            t->used = 0;
        } else {
            require(r == LOG_SYS_ERROR, said);
            t->usedKnown = false;
        }
    } else if (fam == "getLoggerBufferSize") {
        require(r == t->size, said + ", set " + std::to_string(t->size));
    } else if (fam == "changeLoggerLogFile") {
        const char* file = arg(0).text;
        if (!nonEmpty(file) || !validMode(arg(1).number)) {
            require(r == LOG_PARAM_ERROR, said + " for invalid arguments");
            return;
        }
        if (!openable(file)) {
            require(r == LOG_SYS_ERROR, said + " for " + file);
        } else if (t->hasFile) {
            requireClosed(*t, r, said + " for " + file);
        } else {
            require(r == LOG_OK, said + " for " + file);
        }
        t->name = file;
        t->hasFile = openable(file);
        t->refusing = refusing(file);
        t->usedKnown = false;
    } else if (fam == "log") {
        const int32_t level = arg(0).number;
        if (!nonEmpty(arg(1).text)) {
            require(r == LOG_PARAM_ERROR, said + " for an empty format");
        } else if (t->status == 0) {
            require(r == LOG_NOT_ENABLED, said + " for a logger that is off");
        } else if (level < t->base || level > 5) {
            require(r == LOG_LEVEL_IGNORED, said + " for level " + std::to_string(level));
        } else if ((t->options & LOG_OPT_PREFIX) && t->prefix.empty()) {
            require(r == LOG_PREFIX_NOT_FOUND, said + " with no prefix");
        } else {
            require(r == LOG_OK || r == LOG_SYS_ERROR, said);
            state->allowedCopies[serial] = 1;
            t->usedKnown = false;
        }
    } else if (fam == "deleteLogger") {
        if (t->hasFile) {
            requireClosed(*t, r, said);
            forget(t->id);
        } else {
            require(r == LOG_SYS_ERROR, said + " for a logger without file");
        }
    } else if (fam == "getLoggerBaseLevel") {
        require(r == t->base, said + ", set " + std::to_string(t->base));
    } else if (fam == "setLoggerFileLimit") {
        if (!validFileLimit(arg(0).number, arg(1).number)) {
            require(r == LOG_PARAM_ERROR, said + " for an invalid limit");
        } else {
            require(r == LOG_OK, said);
            t->limit = arg(0).number;
            t->kept = arg(1).number;
        }
    } else if (fam == "getLoggerFileLimit") {
        require(r == t->limit, said + ", set " + std::to_string(t->limit));
    } else if (fam == "getLoggerPreviousRun") {
        require(r >= LOG_RUN_NONE && r <= LOG_RUN_CUT, said + " for how the last run ended");
    } else {
        fail("no model for " + f.name);
    }
}

// ---- Arguments ----

std::string clean(std::string text) {
    // A tag byte in a prefix or in a format's text would look like the start or end of a serial
    // number and upset the count of copies.
    for (char& c : text) {
        if (c == kTag) c = '_';
    }
    return text;
}

// The texts one call's arguments point to; they live until the call has returned.
struct Texts {
    std::deque<std::string> owned;  // a deque keeps each text where it is as more come
    // The pointer is good as long as this object lives. Read as a C string, a text with a NUL
    // inside ends at that NUL for the plugin and the model alike.
    const char* keep(std::string text) {
        owned.push_back(std::move(text));
        return owned.back().c_str();
    }
};

// One of the live loggers; there must be one.
const Model& chooseLive(FuzzedDataProvider& in) {
    // With no live logger, size() - 1 would wrap around and the index would lie outside the
    // vector.
    return state->live[in.ConsumeIntegralInRange<std::size_t>(0, state->live.size() - 1)];
}

int32_t chooseId(FuzzedDataProvider& in) {
    // Half of the choices name a live logger, so that many calls get past the addressing; the rest
    // try deleted, zero, negative, not yet used and arbitrary ids.
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (!state->live.empty()) return chooseLive(in).id;
            return LOG_ID_START;
        case 4:
            if (!state->deletedIds.empty()) return state->deletedIds.back();
            return 0;
        case 5:
            return in.ConsumeBool() ? 0 : -1;
        case 6:
            // The first id not handed out yet. Before the first creation this is 0.
            return state->createdCount + 1;
        default:
            return in.ConsumeIntegral<int32_t>();
    }
}

const char* chooseFile(FuzzedDataProvider& in) {
    // The range has two values more than there are files: with ten files, 10 stands for null and
    // 11 for the empty string.
    const std::size_t choice = in.ConsumeIntegralInRange<std::size_t>(0, state->files.size() + 1);
    if (choice == state->files.size()) return nullptr;
    if (choice == state->files.size() + 1) return "";
    return state->files[choice].path.c_str();
}

const char* chooseName(FuzzedDataProvider& in, Texts& texts) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
        case 1:
        case 2:
        case 3:
            // A copy, so the argument does not depend on the model's own string, which apply may
            // replace or erase.
            if (!state->live.empty()) return texts.keep(chooseLive(in).name);
            return chooseFile(in);
        case 4:
            return chooseFile(in);
        case 5:
            return nullptr;
        case 6:
            // Far longer than the other names, to reach any fixed-size buffer on the name's way
            // through the plugin.
            return in.ConsumeBool() ? "" : texts.keep(std::string(5000, 'n'));
        default:
            return texts.keep(in.ConsumeRandomLengthString(64));
    }
}

const char* choosePrefix(FuzzedDataProvider& in, Texts& texts) {
    switch (in.ConsumeIntegralInRange(0, 6)) {
        case 0:
            return "Room1";
        case 1:
            return "P";
        case 2:
            // Longer than stdio's buffer: each decorated line then goes to the file on its own.
            return texts.keep(std::string(9000, 'p'));
        case 3:
            return nullptr;
        case 4:
            return "";
        default:
            return texts.keep(clean(in.ConsumeRandomLengthString(128)));
    }
}

int32_t chooseNumber(FuzzedDataProvider& in, char role) {
    const bool anything = in.ConsumeIntegralInRange(0, 7) == 0;
    if (anything) return in.ConsumeIntegral<int32_t>();
    switch (role) {
        case 'm':
            return in.ConsumeIntegralInRange(-1, 3);
        case 'b':
            switch (in.ConsumeIntegralInRange(0, 3)) {
                case 0:
                    return LOG_FALSE;
                case 1:
                    return LOG_TRUE;
                case 2:
                    return 256;  // the status is one byte: this is off
                default:
                    return in.ConsumeIntegral<int16_t>();  // a script short, sign-extended
            }
        case 's':
            return in.ConsumeIntegralInRange(-1, LOG_MAX_BUFFER_LINES + 1);
        case 'o':
            return in.ConsumeIntegralInRange(0, 1023);
        case 'l':
            return in.ConsumeIntegralInRange(-1, 6);
        case 'k':
            // Small limits, which the fuzzer's lines fill within an input.
            return in.ConsumeIntegralInRange(-1, 4);
        case 'r':
            return in.ConsumeIntegralInRange(-1, 10);
        default:
            return in.ConsumeIntegral<int32_t>();
    }
}

// Every '%' may take a slot and every '*' one more: the format is cut where it could need
// more than the call passes. Reading past the passed arguments is reading the engine's
// registers and stack, which no plugin can tell from arguments.
std::string limitToSlots(std::string format, std::size_t slots) {
    std::size_t budget = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // The plugin sees a C string, so conversions after a NUL do not count.
        if (format[i] == '\0') return format.substr(0, i);
        if (format[i] == '%' || format[i] == '*') ++budget;
        // With one slot, "%d %s" is cut at the second '%' and becomes "%d ". A "%%" is counted as
        // two, which may cut more than necessary but not less.
        if (budget > slots) return format.substr(0, i);
    }
    return format;
}

// Two pages, the second unreadable, the first ending in "uuu..." with no NUL: its last bytes
// are a text that runs into the unreadable page.
const char* unreadableEdge() {
    // Mapped on first use and kept for the whole run, so the addresses are the same for every
    // input.
    static char* const pages = [] {
        const std::size_t page = 4096;
        void* both =
            mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        require(both != MAP_FAILED, "no pages");
        char* first = static_cast<char*>(both);
        std::memset(first, 'u', page);
        require(mprotect(first + page, page, PROT_NONE) == 0, "no unreadable page");
        // The address between the two pages: adding to it gives unreadable bytes, subtracting
        // gives a text that starts readable and has no end.
        return first + page;
    }();
    return pages;
}

intptr_t chooseExtraSlot(FuzzedDataProvider& in, Texts& texts) {
    auto number = [&](uint64_t value) {
        // A %c of a tag byte would forge a serial number.
        if ((value & 0xff) == static_cast<unsigned char>(kTag)) value ^= 1;
        return static_cast<intptr_t>(value);
    };
    switch (in.ConsumeIntegralInRange(0, 8)) {
        case 0:  // an int, sign-extended
            return number(
                static_cast<uint64_t>(static_cast<int64_t>(in.ConsumeIntegral<int32_t>())));
        case 1:  // a small int
            return number(in.ConsumeIntegralInRange<uint64_t>(0, 300));
        case 2:  // a float's 32-bit pattern
            return number(in.ConsumeIntegral<uint32_t>());
        case 3:
            return 0;  // a null String
        case 4:
            return reinterpret_cast<intptr_t>(texts.keep(clean(in.ConsumeRandomLengthString(64))));
        case 5:
            return reinterpret_cast<intptr_t>(texts.keep(std::string(3000, 's')));
        case 6:  // inside a page that cannot be read
            return reinterpret_cast<intptr_t>(unreadableEdge() +
                                              in.ConsumeIntegralInRange<std::size_t>(0, 4095));
        case 7:  // a text that runs into it
            return reinterpret_cast<intptr_t>(unreadableEdge() -
                                              in.ConsumeIntegralInRange<std::size_t>(1, 64));
        default:
            // Must be printed as it stands: if the finished message were used as a format again,
            // these conversions would read slots nobody passed.
            return reinterpret_cast<intptr_t>("100% %s %d %n");
    }
}

// ---- One input ----

std::string describe(const Value& v, char role) {
    if (std::strchr("nfpt", role)) {
        if (!v.text) return "null";
        std::string text = v.text;
        // Keeps the trace readable: the name of 5000 letters is shown as its first 40 and
        // "...(5000)".
        if (text.size() > 40)
            text = text.substr(0, 40) + "...(" + std::to_string(text.size()) + ")";
        return "\"" + text + "\"";
    }
    return std::to_string(v.number);
}

// One of the engine's events of the game's course, the end of a frame or a room entered, with
// any data a 64-bit engine could pass: the stamps of LOG_OPT_ROOM and LOG_OPT_FRAME show them.
void sendGameEvent(FuzzedDataProvider& in) {
    const bool room = in.ConsumeBool();
    const intptr_t data = in.ConsumeBool() ? in.ConsumeIntegralInRange<intptr_t>(-1, 300)
                                           : in.ConsumeIntegral<intptr_t>();
    const int event = room ? 0x100 : 4;
    state->trace +=
        "  (engine) event " + std::to_string(event) + ", data " + std::to_string(data) + "\n";
    require(AGS_EngineOnEvent(event, data) == 0, "an event of the game's course was claimed");
}

void callOne(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 15) == 0) {
        sendGameEvent(in);
        return;
    }
    const Function& f =
        state->functions[in.ConsumeIntegralInRange<std::size_t>(0, state->functions.size() - 1)];
    if (f.name == "createLogger" && state->live.size() >= kMaxLiveLoggers) return;

    Texts texts;
    std::vector<Value> args;
    std::vector<intptr_t> slots;
    uint64_t serial = 0;
    std::string shown = f.name + "(";
    for (std::size_t i = 0; i < f.roles.size(); ++i) {
        const char role = f.roles[i];
        Value v;
        switch (role) {
            case 'i':
                v.number = chooseId(in);
                break;
            case 'n':
                v.text = chooseName(in, texts);
                break;
            case 'f':
                v.text = chooseFile(in);
                break;
            case 'p':
                v.text = choosePrefix(in, texts);
                break;
            case 't': {
                const std::size_t extras = in.ConsumeIntegralInRange<std::size_t>(
                    0, plugin_host::kMaxEngineArguments - f.roles.size());
                switch (in.ConsumeIntegralInRange(0, 9)) {
                    case 0:
                        v.text = nullptr;
                        break;
                    case 1:
                        v.text = "";
                        break;
                    default: {
                        serial = state->nextSerial++;
                        std::string format = std::string(1, kTag) + std::to_string(serial) +
                                             std::string(1, kTag) + " " +
                                             clean(in.ConsumeRandomLengthString(256));
                        v.text = texts.keep(limitToSlots(format, extras));
                    }
                }
                args.push_back(v);
                slots.push_back(plugin_host::slot(v.text));
                shown += (i ? ", " : "") + describe(v, role);
                for (std::size_t e = 0; e < extras; ++e) {
                    slots.push_back(chooseExtraSlot(in, texts));
                    shown += ", 0x" + [](intptr_t s) {
                        std::ostringstream hex;
                        hex << std::hex << static_cast<uint64_t>(s);
                        return hex.str();
                    }(slots.back());
                }
                continue;
            }
            default:
                v.number = chooseNumber(in, role);
                break;
        }
        args.push_back(v);
        slots.push_back(std::strchr("nfp", role) ? plugin_host::slot(v.text)
                                                 : plugin_host::slot(v.number));
        shown += (i ? ", " : "") + describe(v, role);
    }
    shown += ")";
    state->trace += "  " + shown + "\n";

    const intptr_t raw = rawCall(f, slots);
    apply(f, args, raw, serial);
    checkObservable();
}

// Counts each serial number in the files the loggers wrote; none may appear more often than
// the loggers it was given to.
void checkCopiesAndClear() {
    // Requires that the loggers are gone: their buffers have then been written or dropped, and the
    // files can be removed without a logger still writing to them.
    std::map<uint64_t, std::size_t> copies;
    std::vector<fs::path> written;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(state->root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        // The paths are gathered before any file is removed, since the folder should not change
        // under the iterator. The link full.log is passed over and so stays for the next input.
        if (!it->is_symlink() && it->is_regular_file()) written.push_back(it->path());
    }
    for (const fs::path& path : written) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        const std::string text = content.str();
        for (std::size_t at = text.find(kTag); at != std::string::npos;) {
            const std::size_t end = text.find(kTag, at + 1);
            // A tag without a partner cannot be a full mark, and no other can follow it.
            if (end == std::string::npos) break;
            const std::string digits = text.substr(at + 1, end - at - 1);
            if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
                ++copies[std::stoull(digits)];
                at = text.find(kTag, end + 1);
            } else {
                // The second tag may open a real mark, so it is tried again. In tag, "x", tag,
                // "8", tag the first pair holds no number, and the search then finds 8.
                at = end;
            }
        }
        fs::remove(path, error);
    }
    for (const auto& [serial, count] : copies) {
        const auto allowed = state->allowedCopies.find(serial);
        const std::size_t most = allowed == state->allowedCopies.end() ? 0 : allowed->second;
        // Too few copies are accepted, since a cleared buffer, an overwritten file or a failed
        // write loses lines legitimately.
        require(count <= most, "message " + std::to_string(serial) + " is in the files " +
                                   std::to_string(count) + " times, given to " +
                                   std::to_string(most) + " loggers");
    }
    state->allowedCopies.clear();
}

// Back to no loggers: deleteLoggerAll, then the loggers it cannot delete get a good file.
void reset() {
    if (!state->live.empty()) {
        const Function& all = function("deleteLoggerAll");
        state->trace += "  (reset) deleteLoggerAll()\n";
        // Goes through apply like any other call, so the answer is checked and the model keeps
        // just the loggers without a file.
        apply(all, {}, rawCall(all, {}), 0);
        const std::string repair = state->root + "/repair.log";
        std::vector<int32_t> survivors;
        // Copied because forget changes the list of live loggers during the loop below.
        for (const Model& m : state->live) survivors.push_back(m.id);
        for (int32_t id : survivors) {
            const Function& change = function("changeLoggerLogFileById");
            const Function& remove = function("deleteLoggerById");
            state->trace += "  (reset) repair and delete " + std::to_string(id) + "\n";
            // Judged here and not by apply: repair.log is not among the fuzzer's file choices, so
            // apply would take it for a file that cannot be opened.
            require(
                intResult(change,
                          rawCall(change, {plugin_host::slot(id), plugin_host::slot(repair.c_str()),
                                           plugin_host::slot(LOG_OVERWRITE)})) == LOG_OK,
                "a logger without file cannot be given one");
            require(intResult(remove, rawCall(remove, {plugin_host::slot(id)})) == LOG_OK,
                    "a repaired logger cannot be deleted");
            forget(id);
        }
    }
    // Runs before deletedIds is cleared, so it still confirms that none of this input's deleted
    // loggers answers.
    checkObservable();
    require(getInt("getLoggerStatusById", LOG_ID_START) == LOG_NOT_FOUND, "loggers remain");
    checkCopiesAndClear();
    state->deletedIds.clear();
    state->activeId = 0;
    // What the engine recorded of this input: kept, it would grow without end, and libFuzzer,
    // seeing more allocations than releases, would look for leaks after every input.
    state->engine.resolveRequests.clear();
    state->engine.resolveBufferLengths.clear();
}

// Parses the script header into the functions to call, and checks each is registered.
void learnFunctions() {
    const char* header =
        state->editor.registeredHeaders.empty() ? nullptr : state->editor.registeredHeaders.back();
    require(header != nullptr, "the editor was given no header");
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("import ", 0) != 0) continue;
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        require(open != std::string::npos && close != std::string::npos, "odd import: " + line);
        const std::string head = line.substr(7, open - 7);
        const std::size_t space = head.rfind(' ');
        Function f;
        f.name = head.substr(space + 1);
        f.returnsText = head.find("string") != std::string::npos;
        const auto roles = kRoles.find(f.name);
        require(roles != kRoles.end(), "the header declares an unknown function " + f.name);
        f.roles = roles->second;

        std::vector<std::string> kinds;
        std::istringstream params(line.substr(open + 1, close - open - 1));
        for (std::string p; std::getline(params, p, ',');) {
            if (p.find("...") != std::string::npos) continue;
            if (p.find_first_not_of(' ') != std::string::npos) kinds.push_back(p);
        }
        require(kinds.size() == f.roles.size(), f.name + ": the header has another arity");
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const bool text = kinds[i].find("string") != std::string::npos;
            require(text == (std::strchr("nfpt", f.roles[i]) != nullptr),
                    f.name + ": parameter " + std::to_string(i) + " is of another kind");
        }
        if (endsWith(f.name, "ById")) {
            f.form = Form::Id;
            f.family = f.name.substr(0, f.name.size() - 4);
        } else if (endsWith(f.name, "ByName")) {
            f.form = Form::Name;
            f.family = f.name.substr(0, f.name.size() - 6);
        } else if (endsWith(f.name, "All")) {
            f.form = Form::All;
            f.family = f.name.substr(0, f.name.size() - 3);
        } else {
            f.form = Form::Active;
            f.family = f.name;
        }
        f.script = state->engine.scriptFunction(f.name);
        require(static_cast<bool>(f.script), f.name + " is declared but not registered");
        state->functions.push_back(f);
    }
    require(state->functions.size() == kRoles.size(),
            "the header declares " + std::to_string(state->functions.size()) + " functions");
    // The Logger type's members (Logger::...) are registered too; this fuzzer calls the
    // functions, whose model it keeps.
    std::size_t functionRegistrations = 0;
    for (const auto& registration : state->engine.registrations) {
        if (registration.first.find("::") == std::string::npos) ++functionRegistrations;
    }
    require(functionRegistrations == kRoles.size(), "registrations differ");
    for (const Function& f : state->functions) state->byName[f.name] = &f;
}

void removeFolder() {
    std::error_code ignored;
    if (state) fs::remove_all(state->root, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    state = new State;
    std::string pattern = (fs::temp_directory_path() / "quillet-api-fuzz-XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
    state->root = pattern;
    std::atexit(removeFolder);
    const std::string& root = state->root;
    fs::create_directory(root + "/sub");
    fs::create_directory(root + "/folder");
    // Inside the folder, yet every write to it fails as on a full disk.
    fs::create_symlink("/dev/full", root + "/full.log");
    state->files = {
        {root + "/a.log", true},
        {root + "/b.log", true},
        {root + "/sub/c.log", true},
        {root + "/full.log", true, true},
        {root + "/missing/d.log", false},
        {root + "/folder", false},
        {root + "/" + std::string(300, 'n') + ".log", false},
        // Resolved by the engine: into a saves folder below the private one, its folders made
        // as needed, and into the private folder itself, where a.log is the file above.
        {"$SAVEGAMEDIR$/e.log", true},
        {"$SAVEGAMEDIR$/deeper/f.log", true},
        {"$APPDATADIR$/a.log", true},
        // e.log again, by a way up and back within the location; one that leaves it, and a
        // folder's name, both refused before the engine is asked.
        {"$SAVEGAMEDIR$\\deeper/../up/..//e.log", true},
        {"$SAVEGAMEDIR$/deeper/../../escape.log", false},
        {"$SAVEGAMEDIR$/deeper/", false},
    };
    state->engine.resolveLocationsTo({root + "/saves", root, root});

    // libFuzzer sets its own handlers only after this, and only where it finds none: the
    // plugin's, which it would find, end the process at its first timer tick (SIGALRM) or
    // interrupt. Ignored here, the plugin leaves these to the host, and libFuzzer takes them.
    for (int signal : {SIGALRM, SIGINT, SIGTERM, SIGXFSZ, SIGUSR1, SIGUSR2}) {
        ::signal(signal, SIG_IGN);
    }
    AGS_EditorStartup(&state->editor);
    AGS_EngineStartup(state->engine.agsInterface());
    learnFunctions();
    return 0;
}

// Each input starts without loggers, but not in a new process: ids and serial numbers continue, so
// no rule may assume that the first logger of an input has the first id.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    state->trace.clear();
    for (std::size_t i = 0; i < kCallsPerInput && in.remaining_bytes() > 0; ++i) callOne(in);
    // Runs for every input, including an empty one, so that no logger, file or allowed copy is
    // carried over to the next.
    reset();
    return 0;
}
