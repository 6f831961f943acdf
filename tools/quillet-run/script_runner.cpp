#include "script_runner.h"

#include <algorithm>

#include "call_output.h"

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

void ScriptRunner::run(Program& program) {
    for (const CheckedCall& checked : program.calls) call(program, checked);
    out_.flush();
}

void ScriptRunner::call(Program& program, const CheckedCall& checked) {
    std::vector<intptr_t> slots;
    std::vector<std::string> shown;
    for (const CheckedArgument& argument : checked.arguments) {
        const int32_t value =
            argument.kind == Kind::Int ? intValue(argument, program.variables) : 0;
        shown.push_back(describeArgument(argument, value, program.variables));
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
                    plugin_host::slot(variableText(program.variables[argument.variable])));
                break;
        }
    }
    if (checked.fileNameArgument && *checked.fileNameArgument < slots.size()) {
        if (const auto* name = reinterpret_cast<const char*>(slots[*checked.fileNameArgument])) {
            noteLogFile(name);
        }
    }

    const plugin_host::EngineResult result{
        plugin_host::callEngineStyle(checked.address, slots.data(), slots.size())};

    // Copied at once, as a String takes it: the plugin's storage may change with later calls.
    std::optional<std::string> text;
    if (checked.result == ResultKind::Text && result.raw != 0 &&
        (result.isText() || sizeof(intptr_t) == 4)) {
        text = result.asText();
    }
    if (checked.resultVariable) {
        Variable& variable = program.variables[*checked.resultVariable];
        variable.integer = result.asInt();
        variable.value = text;
    }

    if (checked.newParagraph && anyCallShown_) out_ << "\n";
    anyCallShown_ = true;
    out_ << checked.bindingText << checked.function << "(";
    for (std::size_t i = 0; i < shown.size(); ++i) out_ << (i ? ", " : "") << shown[i];
    out_ << ") -> " << describeResult(checked.result, result, text, program.codeNames) << "\n";
    reportAborts();
}

void ScriptRunner::noteLogFile(const std::string& name) {
    if (name.empty()) return;
    if (std::find(logFiles_.begin(), logFiles_.end(), name) == logFiles_.end()) {
        logFiles_.push_back(name);
    }
}

}  // namespace quillet::run
