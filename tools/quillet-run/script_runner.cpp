#include "script_runner.h"

#include "call_output.h"
#include "crash_report.h"
#include "output_status.h"

namespace quillet::run {

namespace {

using Kind = CheckedArgument::Kind;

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
    return variable.value ? variable.value->c_str() : nullptr;
}

}  // namespace

void ScriptRunner::reportAborts() {
    const auto& messages = host_.engine.abortMessages;
    for (; abortsReported_ < messages.size(); ++abortsReported_) {
        out_ << "AbortGame: " << messages[abortsReported_] << "\n";
    }
}

void ScriptRunner::reportEngineLog() {
    std::vector<plugin_host::EngineLogLine>& lines = host_.engine.engineLog;
    for (const plugin_host::EngineLogLine& line : lines) out_ << describeEngineLine(line) << "\n";
    lines.clear();
}

bool ScriptRunner::call(const CheckedCall& checked, ScriptState& state) {
    std::vector<intptr_t> slots;
    std::vector<std::string> shown;
    slots.reserve(checked.arguments.size());
    shown.reserve(checked.arguments.size());
    for (const CheckedArgument& argument : checked.arguments) {
        const int32_t value = argument.kind == Kind::Int ? intValue(argument, state.variables) : 0;
        shown.push_back(describeArgument(argument, value, state.variables));
        switch (argument.kind) {
            case Kind::Int:
                slots.push_back(plugin_host::slot(value));
                break;
            // A script float travels as its bit pattern in an int slot, sign-extended.
            case Kind::Float:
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
        }
    }
    if (checked.fileNameArgument && *checked.fileNameArgument < slots.size()) {
        if (const auto* name = reinterpret_cast<const char*>(slots[*checked.fileNameArgument])) {
            noteLogFile(name);
        }
    }

    if (checked.newParagraph && anyCallShown_) out_ << "\n";
    anyCallShown_ = true;
    out_ << checked.bindingText << checked.function << "(";
    for (std::size_t i = 0; i < shown.size(); ++i) out_ << (i ? ", " : "") << shown[i];
    out_ << ") -> ";
    if (!outputWritten(out_)) return false;

    if (checked.engine != EngineStatement::None) {
        std::vector<int32_t> ints;
        for (const intptr_t argument : slots) ints.push_back(static_cast<int32_t>(argument));
        runEngineStatement(checked, ints);
        return true;
    }

    plugin_host::EngineResult result{0};
    std::optional<std::string> text;
    {
        const CrashContext inCall(out_, "");
        result.raw = plugin_host::callEngineStyle(checked.address, slots.data(), slots.size());
        // Copied at once, as a String takes it: the plugin's storage may change with later
        // calls. Reading it may crash as well, when the plugin returned no text.
        if (checked.result == ResultKind::Text && result.raw != 0 &&
            (result.isText() || sizeof(intptr_t) == 4)) {
            text = result.asText();
        }
    }
    if (checked.resultVariable) {
        Variable& variable = state.variables[*checked.resultVariable];
        variable.integer = result.asInt();
        variable.value = text;
    }
    out_ << describeResult(checked.result, result, text, state.codeNames) << "\n";
    reportEngineLog();
    reportAborts();
    return true;
}

void ScriptRunner::runEngineStatement(const CheckedCall& checked,
                                      const std::vector<int32_t>& arguments) {
    std::string outcome;
    {
        const CrashContext inStatement(out_, "");
        outcome = run::runEngineStatement(checked.engine, arguments, host_, runAgain_);
    }
    out_ << outcome << "\n";
    reportEngineLog();
    reportAborts();
}

void ScriptRunner::noteLogFile(const std::string& name) {
    if (!name.empty() && logFilesNamed_.insert(name).second) logFiles_.push_back(name);
}

}  // namespace quillet::run
