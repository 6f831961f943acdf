/*
 * Takes one checked statement at a time through the same steps: arguments become pointer-sized
 * slots, the line is printed, the call goes through the plugin host, and the outcome completes the
 * line. Assignments and comparisons have no call of their own, so they evaluate their sides first
 * and may call the plugin once per side. The caller's ScriptState carries variables from one
 * statement to the next, while this class remembers how much of the host's growing lists it has
 * printed. Reports run after the outcome is written, because otherwise they would land in the
 * middle of the call's line.
 */
#include "script_runner.h"

#include "call_output.h"
#include "crash_report.h"
#include "output_status.h"

namespace quillet::run {

namespace {

using Kind = CheckedArgument::Kind;

// The engine's message for a member called on null, with which it stops the game.
constexpr const char* kNullReferenced = "Null pointer referenced";

// Fixed values and variables mix freely: terms 1 and 4 give 5, a single term gives itself, and no
// terms give 0. A negative value survives the trip through unsigned: -1 becomes 0xFFFFFFFF and
// comes back as -1.
int32_t intValue(const CheckedArgument& argument, const std::vector<Variable>& variables) {
    uint32_t bits = 0;
    for (const IntTerm& term : argument.terms) {
        const int32_t value = term.variable ? variables[*term.variable].integer : term.value;
        bits |= static_cast<uint32_t>(value);
    }
    return static_cast<int32_t>(bits);
}

// A text variable holding null passes a null pointer, as the engine passes a null String.
const char* variableText(const Variable& variable) {
    // The pointer belongs to the variable's string, so it holds only until that variable is given
    // another value.
    return variable.value ? variable.value->c_str() : nullptr;
}

}  // namespace

// The host's list is left as it is; the member index remembers what was printed. With three
// messages and an index of 2, only the third is printed.
void ScriptRunner::reportAborts() {
    const auto& messages = host_.engine.abortMessages;
    for (; abortsReported_ < messages.size(); ++abortsReported_) {
        out_ << "AbortGame: " << messages[abortsReported_] << "\n";
    }
}

// Unlike the abort messages, these lines are removed once printed, so no index is needed.
void ScriptRunner::reportEngineLog() {
    std::vector<plugin_host::EngineLogLine>& lines = host_.engine.engineLog;
    for (const plugin_host::EngineLogLine& line : lines) out_ << describeEngineLine(line) << "\n";
    lines.clear();
}

void ScriptRunner::reportObjects() {
    const plugin_host::ManagedObjects& objects = host_.engine.objects;
    for (; objectCallsReported_ < objects.callbackCalls.size(); ++objectCallsReported_) {
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // index moves past the skipped calls too, so they are not looked at again.
        const std::string& call = objects.callbackCalls[objectCallsReported_];
        // Serialize and Unserialize belong to saves, which show their own lines.
        if (call.rfind("Dispose", 0) == 0) out_ << "engine: " << call << "\n";
    }
    for (; objectErrorsReported_ < objects.errors.size(); ++objectErrorsReported_) {
        out_ << "engine error: " << objects.errors[objectErrorsReported_] << "\n";
    }
}

// The two lists can differ in length: every argument gets a slot, but a member's object and
// defaults the script left out are not shown. Text slots point into `checked` and `state`, so both
// must stay unchanged until the call has been made.
bool ScriptRunner::slotsOf(const CheckedCall& checked, const ScriptState& state,
                           std::vector<intptr_t>& slots, std::vector<std::string>& shown) const {
    slots.reserve(checked.arguments.size());
    shown.reserve(checked.arguments.size());
    bool nullObject = false;
    for (const CheckedArgument& argument : checked.arguments) {
        const int32_t value = argument.kind == Kind::Int ? intValue(argument, state.variables) : 0;
        if (argument.shown && argument.kind != Kind::Object) {
            shown.push_back(describeArgument(argument, value, state.variables));
        }
        switch (argument.kind) {
            case Kind::Int:
                slots.push_back(plugin_host::slot(value));
                break;
            // A script float travels as its bit pattern in an int slot, sign-extended.
            case Kind::Float:
                // For example -1.0 has the pattern 0xBF800000, negative as an int32_t, so a 64-bit
                // slot holds 0xFFFFFFFFBF800000.
                slots.push_back(plugin_host::slot(static_cast<int32_t>(argument.floatBits)));
                break;
            case Kind::Text:
                slots.push_back(plugin_host::slot(argument.text.c_str()));
                break;
            case Kind::Null:
                slots.push_back(0);
                break;
            case Kind::TextVariable:
                slots.push_back(
                    plugin_host::slot(variableText(state.variables[argument.variable])));
                break;
            case Kind::Object:
                slots.push_back(state.variables[argument.variable].handle);
                // The loop goes on after a null object, so that the caller can still print the
                // whole line before it stops.
                nullObject = nullObject || slots.back() == 0;
                break;
        }
    }
    return !nullObject;
}

plugin_host::EngineResult ScriptRunner::invoke(const CheckedCall& checked,
                                               const std::vector<intptr_t>& slots) {
    // The name is noted before the plugin runs, so the file is listed even if the call then fails.
    // A null name is passed over.
    if (checked.fileNameArgument && *checked.fileNameArgument < slots.size()) {
        if (const auto* name = reinterpret_cast<const char*>(slots[*checked.fileNameArgument])) {
            noteLogFile(name);
        }
    }
    const CrashContext inCall(out_, "");
    return host_.engine.callScript(checked.address, slots.data(), slots.size());
}

// Whether the engine finds a text where the result leads: a 64-bit engine from AGS 3.6.2.7
// takes a result below 4 GiB for an int, an older one finds the text only when it holds the
// address returned (or made the String itself); a 32-bit engine reads what it was given.
bool ScriptRunner::engineReadsText(const plugin_host::EngineResult& result) const {
    if (result.held == 0) return false;
    if (host_.engine.objects.isScriptString(result.asText())) return true;
    if (host_.engine.readsResultsItsOwnWay()) return result.keptWhole();
    return result.isText() || sizeof(intptr_t) == 4;
}

// Returns the handle without counting a reference to it; an assignment does that afterwards
// through keep(), and a comparison needs none.
intptr_t ScriptRunner::sideValue(const CheckedSide& side, ScriptState& state) {
    switch (side.kind) {
        case CheckedSide::Kind::Null:
            return 0;
        case CheckedSide::Kind::Variable:
            return state.variables[side.variable].handle;
        case CheckedSide::Kind::Call:
            break;
    }
    std::vector<intptr_t> slots;
    std::vector<std::string> shown;
    if (!slotsOf(side.call[0], state, slots, shown)) stopAtNull(side.call[0]);
    return invoke(side.call[0], slots).held;
}

void ScriptRunner::stopAtNull(const CheckedCall& checked) {
    out_ << kNullReferenced << "\n";
    // When the right side of a comparison stops here, the left side may already have logged
    // something. Those lines are printed now, since the throw skips the usual reports.
    reportEngineLog();
    throw ScriptStopped(checked.position, std::string(kNullReferenced) + " ('" +
                                              checked.arguments.at(0).written +
                                              "' is null): the engine stops the game here");
}

// A handle as the script would see it: null, or the logger it leads to by its ID.
std::string ScriptRunner::describeHandle(intptr_t handle) const {
    if (handle == 0) return "null";
    // The ID comes from the plugin's own getter, so describing a handle is itself a call into the
    // plugin. An ID of 3 gives "Logger ID 3"; 0 or less counts as closed.
    void* id = host_.function("Logger::get_ID");
    if (!id) return "a handle";
    const intptr_t self[] = {handle};
    const int32_t value = host_.engine.callScript(id, self, 1).asInt();
    return value > 0 ? "Logger ID " + std::to_string(value) : "Logger (closed)";
}

void ScriptRunner::keep(Variable& variable, intptr_t handle) {
    plugin_host::ManagedObjects& objects = host_.engine.objects;
    // The new object is held before the old one is released. If both are the same object with one
    // reference, the count goes 1, 2, 1; the other order would reach 0 and dispose of an object
    // still in use.
    objects.hold(reinterpret_cast<const void*>(handle));
    const intptr_t old = variable.handle;
    variable.handle = handle;
    objects.release(reinterpret_cast<const void*>(old));
}

bool ScriptRunner::call(const CheckedCall& checked, ScriptState& state) {
    std::vector<intptr_t> slots;
    std::vector<std::string> shown;
    const bool objectThere = slotsOf(checked, state, slots, shown);

    // The blank line is left out before the first call shown, so the output never starts with one.
    if (checked.newParagraph && anyCallShown_) out_ << "\n";
    anyCallShown_ = true;
    switch (checked.shape) {
        case CheckedCall::Shape::Call:
            out_ << checked.bindingText << checked.function << "(";
            for (std::size_t i = 0; i < shown.size(); ++i) out_ << (i ? ", " : "") << shown[i];
            out_ << ")";
            break;
        case CheckedCall::Shape::AttributeGet:
            out_ << checked.bindingText << checked.function;
            break;
        case CheckedCall::Shape::SetAttribute:
            out_ << checked.function << " = " << (shown.empty() ? "" : shown[0]);
            break;
        case CheckedCall::Shape::Assign:
            out_ << checked.function << " = " << checked.sides[0].written;
            break;
        case CheckedCall::Shape::Compare:
            out_ << checked.sides[0].written << (checked.equal ? " == " : " != ")
                 << checked.sides[1].written;
            break;
    }
    out_ << " -> ";
    if (!outputWritten(out_)) return false;

    // Checked only after the line is out, so that the output shows which call met the null object.
    if (!objectThere) stopAtNull(checked);
    if (checked.shape == CheckedCall::Shape::Assign) {
        const intptr_t handle = sideValue(checked.sides[0], state);
        keep(state.variables[*checked.assignTo], handle);
        out_ << describeHandle(handle) << "\n";
        reportEngineLog();
        reportObjects();
        reportAborts();
        return true;
    }
    if (checked.shape == CheckedCall::Shape::Compare) {
        // The sides are evaluated in separate statements to fix their order, left first, because
        // either may call the plugin.
        const intptr_t left = sideValue(checked.sides[0], state);
        const intptr_t right = sideValue(checked.sides[1], state);
        // Handles are equal when their addresses are. For `!=` with different handles, the inner
        // test is false and `equal` is false, so the result is "true".
        out_ << ((left == right) == checked.equal ? "true" : "false") << "\n";
        reportEngineLog();
        reportObjects();
        reportAborts();
        return true;
    }
    if (checked.engine != EngineStatement::None) {
        std::vector<int32_t> ints;
        for (const intptr_t argument : slots) ints.push_back(static_cast<int32_t>(argument));
        runEngineStatement(checked, ints, state);
        return true;
    }

    plugin_host::EngineResult result{0};
    std::optional<std::string> text;
    {
        result = invoke(checked, slots);
        // Copied at once, as a String takes it: the plugin's storage may change with later
        // calls. Reading it may crash as well, when the plugin returned no text.
        const CrashContext reading(out_, "");
        if (checked.result == ResultKind::Text && engineReadsText(result)) text = result.asText();
    }
    if (checked.result == ResultKind::Object && !result.keptWhole() &&
        !host_.engine.objects.isLive(result.asObject())) {
        // Added to the host's own error list, so reportObjects() below prints it after this call's
        // result.
        host_.engine.objects.errors.push_back(
            "Pointer cast failure: the object being pointed to is not in the managed object pool "
            "(this engine keeps 32 bits of a result)");
    }
    if (checked.resultVariable) {
        Variable& variable = state.variables[*checked.resultVariable];
        if (checked.result == ResultKind::Object) {
            // Only a result bound to a variable is held; an unbound one gets no reference here.
            keep(variable, result.held);
        } else {
            variable.integer = result.asInt();
            // Empty for an int result and for a null text, so a text variable then passes null.
            variable.value = text;
        }
    }
    if (checked.result == ResultKind::Object) {
        out_ << describeHandle(result.held) << "\n";
    } else {
        out_ << describeResult(checked.result, result, text, state.codeNames) << "\n";
    }
    reportEngineLog();
    reportObjects();
    reportAborts();
    return true;
}

void ScriptRunner::runEngineStatement(const CheckedCall& checked,
                                      const std::vector<int32_t>& arguments, ScriptState& state) {
    std::string outcome;
    {
        const CrashContext inStatement(out_, "");
        // The `run::` prefix picks the namespace's function; without it the name would mean this
        // member.
        outcome = run::runEngineStatement(checked.engine, arguments, host_, runAgain_);
    }
    out_ << outcome << "\n";
    // Must come after the statement has run, because it looks up keys and addresses in the object
    // pool as the statement left it.
    followObjects(checked.engine, arguments, state);
    reportEngineLog();
    reportObjects();
    reportAborts();
}

// The engine keeps a script's handles by their keys, and so does a saved game: a save
// remembers each handle variable's key, a restore gives every handle variable the object now
// under the key it had at the save (null for one that held nothing then), and a game started
// again begins with no objects at all.
void ScriptRunner::followObjects(EngineStatement statement, const std::vector<int32_t>& arguments,
                                 ScriptState& state) {
    plugin_host::ManagedObjects& objects = host_.engine.objects;
    if (statement == EngineStatement::SaveGameSlot) {
        std::map<std::size_t, int32_t>& keys = savedHandleKeys_[arguments.at(0)];
        // Saving to the same slot again replaces the earlier keys, so a handle that has since
        // become null does not come back on restore.
        keys.clear();
        for (std::size_t i = 0; i < state.variables.size(); ++i) {
            const Variable& variable = state.variables[i];
            if (variable.objectType.empty() || variable.handle == 0) continue;
            keys[i] = objects.keyByAddress(reinterpret_cast<const void*>(variable.handle));
        }
        return;
    }
    // Restoring a slot with no saved game leaves the variables as they are.
    const bool restored = statement == EngineStatement::RestoreGameSlot &&
                          host_.savedGames.count(arguments.at(0)) > 0;
    if (!restored && statement != EngineStatement::RunGameAgain) return;
    // Stays null for RunGameAgain, which makes the loop below set every handle variable to null.
    const std::map<std::size_t, int32_t>* keys = nullptr;
    if (restored) keys = &savedHandleKeys_[arguments.at(0)];
    for (std::size_t i = 0; i < state.variables.size(); ++i) {
        Variable& variable = state.variables[i];
        if (variable.objectType.empty()) continue;
        // Written directly rather than through keep(), so no reference is released for the old
        // value or added for the new one.
        variable.handle = 0;
        if (!keys) continue;
        if (const auto key = keys->find(i); key != keys->end()) {
            variable.handle = reinterpret_cast<intptr_t>(objects.addressByKey(key->second));
        }
    }
}

void ScriptRunner::noteLogFile(const std::string& name) {
    // The set tells whether a name is new and the vector keeps the order: a.log, b.log, a.log is
    // listed as a.log, b.log.
    if (!name.empty() && logFilesNamed_.insert(name).second) logFiles_.push_back(name);
}

}  // namespace quillet::run
