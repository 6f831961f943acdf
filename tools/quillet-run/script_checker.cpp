#include "script_checker.h"

#include <cstring>
#include <utility>

namespace quillet::run {

namespace {

using Kind = CheckedArgument::Kind;

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string describe(Kind kind) {
    switch (kind) {
        case Kind::Int:
            return "an int";
        case Kind::Float:
            return "a float";
        case Kind::Null:
            return "null";
        default:
            return "a string";
    }
}

CheckedArgument argumentOf(Kind kind, const std::string& written, bool showValue = false) {
    CheckedArgument argument;
    argument.kind = kind;
    argument.written = written;
    argument.showValue = showValue;
    return argument;
}

bool isTextKind(Kind kind) {
    return kind == Kind::Text || kind == Kind::Null || kind == Kind::TextVariable;
}

bool fits(ValueType parameter, Kind argument) {
    switch (parameter) {
        case ValueType::Int:
            return argument == Kind::Int;
        case ValueType::Float:
            return argument == Kind::Float;
        case ValueType::Text:
            return isTextKind(argument);
        default:
            return false;
    }
}

// Names in capitals are taken for constants, others for variables, when neither is found.
bool looksLikeConstant(const std::string& name) {
    for (char c : name) {
        if (c >= 'a' && c <= 'z') return false;
    }
    return true;
}

}  // namespace

ScriptChecker::ScriptChecker(const HeaderDeclarations& header, const plugin_host::PluginHost& host)
    : header_(header), host_(host) {
    // The result codes: LOG_OK and the refusals, which are the header's negative constants.
    for (const auto& [name, value] : header.constants) {
        if (value < 0 && !state_.codeNames.count(value)) state_.codeNames[value] = name;
    }
    if (const auto ok = header.constants.find("LOG_OK"); ok != header.constants.end()) {
        state_.codeNames[ok->second] = ok->first;
    }
}

CheckedCall ScriptChecker::check(const Statement& statement) {
    if (const EngineStatementForm* form = engineStatement(statement.function)) {
        return checkEngineStatement(statement, *form);
    }
    const Declaration* declaration = header_.function(statement.function);
    if (!declaration) {
        throw ScriptError(statement.position, "unknown function '" + statement.function + "'");
    }
    void* address = host_.function(statement.function);
    if (!address) {
        throw ScriptError(statement.position,
                          "'" + statement.function +
                              "' is declared in the plugin's header, but the plugin did not "
                              "register it with the engine");
    }
    checkCount(statement, *declaration);

    CheckedCall result{statement.function,
                       address,
                       {},
                       resultKind(*declaration),
                       std::nullopt,
                       "",
                       statement.newParagraph,
                       fileNameArgument(*declaration),
                       EngineStatement::None};
    result.arguments.reserve(statement.arguments.size());
    for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
        const Argument& argument = statement.arguments[i];
        CheckedArgument checked = resolve(argument);
        if (i < declaration->parameters.size()) {
            const Parameter& parameter = declaration->parameters[i];
            if (!fits(parameter.type, checked.kind)) {
                throw ScriptError(argument.position, "argument " + std::to_string(i + 1) + " of " +
                                                         statement.function + " must be " +
                                                         parameter.spelling + ", got " +
                                                         describe(checked.kind));
            }
        }
        result.arguments.push_back(std::move(checked));
    }
    if (statement.binding) bind(*statement.binding, statement, *declaration, result);
    return result;
}

CheckedCall ScriptChecker::checkEngineStatement(const Statement& statement,
                                                const EngineStatementForm& form) {
    const std::size_t given = statement.arguments.size();
    const std::size_t most = form.intArguments + form.textArguments;
    if (given < form.intArguments || given > most) {
        const std::string count = std::to_string(form.intArguments) +
                                  (most > form.intArguments ? " or " + std::to_string(most) : "");
        throw ScriptError(statement.position, statement.function + " takes " + count +
                                                  (most == 1 ? " argument" : " arguments") +
                                                  ", got " + std::to_string(given));
    }
    if (statement.binding) {
        throw ScriptError(statement.binding->position,
                          statement.function + " is the engine's and gives the script nothing");
    }
    CheckedCall result{statement.function,     nullptr,      {},
                       ResultKind::Void,       std::nullopt, "",
                       statement.newParagraph, std::nullopt, form.statement};
    for (std::size_t i = 0; i < given; ++i) {
        CheckedArgument checked = resolve(statement.arguments[i]);
        const bool wantsInt = i < form.intArguments;
        const bool fitting = wantsInt
                                 ? checked.kind == Kind::Int
                                 : checked.kind == Kind::Text || checked.kind == Kind::TextVariable;
        if (!fitting) {
            throw ScriptError(statement.arguments[i].position,
                              "argument " + std::to_string(i + 1) + " of " + statement.function +
                                  " must be " + (wantsInt ? "an int" : "a string") + ", got " +
                                  describe(checked.kind));
        }
        result.arguments.push_back(std::move(checked));
    }
    return result;
}

void ScriptChecker::checkCount(const Statement& statement, const Declaration& declaration) {
    const std::size_t given = statement.arguments.size();
    const std::size_t fixed = declaration.parameters.size();
    const std::string got = ", got " + std::to_string(given);
    if (!declaration.variadic && given != fixed) {
        throw ScriptError(statement.position, statement.function + " takes " +
                                                  std::to_string(fixed) +
                                                  (fixed == 1 ? " argument" : " arguments") + got);
    }
    if (declaration.variadic && given < fixed) {
        throw ScriptError(statement.position, statement.function + " takes at least " +
                                                  std::to_string(fixed) + " arguments" + got);
    }
    if (given > plugin_host::kMaxEngineArguments) {
        throw ScriptError(statement.position, statement.function + " takes at most " +
                                                  std::to_string(plugin_host::kMaxEngineArguments) +
                                                  " arguments (the engine passes no more)" + got);
    }
}

ResultKind ScriptChecker::resultKind(const Declaration& declaration) {
    if (declaration.result == ValueType::Void) return ResultKind::Void;
    if (declaration.result == ValueType::Text) return ResultKind::Text;
    // Ids and settings: what createLogger and the int getters answer.
    if (declaration.name == "createLogger" || startsWith(declaration.name, "get")) {
        return ResultKind::Value;
    }
    return ResultKind::Code;
}

// The functions that open a log file take its name as their last text parameter.
std::optional<std::size_t> ScriptChecker::fileNameArgument(const Declaration& declaration) {
    if (declaration.name != "createLogger" &&
        !startsWith(declaration.name, "changeLoggerLogFile")) {
        return std::nullopt;
    }
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < declaration.parameters.size(); ++i) {
        if (declaration.parameters[i].type == ValueType::Text) last = i;
    }
    return last;
}

CheckedArgument ScriptChecker::resolve(const Argument& argument) {
    if (argument.operands.size() == 1) return single(argument.operands[0]);
    CheckedArgument result = argumentOf(Kind::Int, "", true);
    for (const Operand& operand : argument.operands) {
        CheckedArgument part = single(operand);
        if (part.kind != Kind::Int) {
            throw ScriptError(operand.position,
                              "'|' joins int values only, got " + describe(part.kind));
        }
        result.written += (result.written.empty() ? "" : "|") + part.written;
        result.terms.push_back(part.terms[0]);
    }
    return result;
}

CheckedArgument ScriptChecker::single(const Operand& operand) {
    switch (operand.kind) {
        case Operand::Kind::Integer: {
            CheckedArgument result = argumentOf(Kind::Int, operand.written);
            result.terms.push_back({operand.integer, std::nullopt});
            result.showValue = operand.written != std::to_string(operand.integer);
            return result;
        }
        case Operand::Kind::Float: {
            CheckedArgument result = argumentOf(Kind::Float, operand.written);
            std::memcpy(&result.floatBits, &operand.floating, sizeof result.floatBits);
            return result;
        }
        case Operand::Kind::String: {
            CheckedArgument result = argumentOf(Kind::Text, operand.written);
            result.text = operand.text;
            return result;
        }
        case Operand::Kind::Null:
            return argumentOf(Kind::Null, operand.written);
        case Operand::Kind::Name:
            break;
    }
    return name(operand);
}

CheckedArgument ScriptChecker::name(const Operand& operand) {
    const std::string& name = operand.text;
    if (const auto found = header_.constants.find(name); found != header_.constants.end()) {
        CheckedArgument result = argumentOf(Kind::Int, name, true);
        result.terms.push_back({found->second, std::nullopt});
        return result;
    }
    if (header_.typeNames.count(name)) {
        throw ScriptError(operand.position, "'" + name + "' is a type, not a value");
    }
    if (const auto found = variables_.find(name); found != variables_.end()) {
        const Variable& variable = state_.variables[found->second];
        if (variable.text) {
            CheckedArgument result = argumentOf(Kind::TextVariable, name, true);
            result.variable = found->second;
            return result;
        }
        CheckedArgument result = argumentOf(Kind::Int, name, true);
        result.terms.push_back({0, found->second});
        return result;
    }
    if (header_.function(name)) {
        throw ScriptError(operand.position, "'" + name + "' is a function, not a value");
    }
    throw ScriptError(
        operand.position,
        (looksLikeConstant(name) ? "unknown constant '" : "unknown variable '") + name + "'");
}

void ScriptChecker::bind(const Binding& binding, const Statement& statement,
                         const Declaration& declaration, CheckedCall& call) {
    const std::string& name = binding.name;
    if (variables_.count(name)) {
        throw ScriptError(binding.position, "variable '" + name + "' is already defined");
    }
    if (header_.constants.count(name) || header_.typeNames.count(name)) {
        throw ScriptError(binding.position, "'" + name + "' is a name of the plugin's header");
    }
    if (header_.function(name)) {
        throw ScriptError(binding.position, "'" + name + "' is a function of the plugin");
    }
    if (variables_.size() >= kMostVariables) {
        throw ScriptError(binding.position, "more than " + std::to_string(kMostVariables) +
                                                " variables, the most a script may define");
    }
    const ValueType wanted = binding.text ? ValueType::Text : ValueType::Int;
    if (declaration.result != wanted) {
        throw ScriptError(statement.statementPosition, statement.function + " returns " +
                                                           declaration.resultSpelling + ", not " +
                                                           (binding.text ? "String" : "int"));
    }
    variables_[name] = state_.variables.size();
    call.resultVariable = state_.variables.size();
    call.bindingText = std::string(binding.text ? "String " : "int ") + name + " = ";
    Variable variable;
    variable.name = name;
    variable.text = binding.text;
    state_.variables.push_back(variable);
}

}  // namespace quillet::run
