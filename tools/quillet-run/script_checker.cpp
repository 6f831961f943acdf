/*
 * Checks one parsed statement at a time and turns it into a CheckedCall that a runner can carry
 * out, throwing ScriptError at the first fault. check() picks the path by the statement's form;
 * arguments on each path go through resolve(), then single() for each operand, then name() for
 * identifiers. A name in variables_ maps to an index in state_.variables, and bind() adds to both,
 * so statements must come in script order for later ones to find what earlier ones defined.
 * Variables are passed on as indexes, because their values exist only once the script runs.
 */
#include "script_checker.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quillet::run {

namespace {

using Kind = CheckedArgument::Kind;

// Searching backwards from position 0 can match only at the start, so the rest of a long text is
// not scanned.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Words for the "got ..." part of error messages. Of the kinds resolve() gives, the default covers
// Text and TextVariable, which read the same to a script's author.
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

// Sets only what the kinds have in common. Whoever asks for an Int must still add its terms, since
// resolve() reads terms[0] of each part it joins.
CheckedArgument argumentOf(Kind kind, const std::string& written, bool showValue = false) {
    CheckedArgument argument;
    argument.kind = kind;
    argument.written = written;
    argument.showValue = showValue;
    return argument;
}

// A text parameter takes a literal, a String variable or null alike.
bool isTextKind(Kind kind) {
    return kind == Kind::Text || kind == Kind::Null || kind == Kind::TextVariable;
}

// Kinds must match with no conversion: the int literal 1 is refused for a float parameter. A
// parameter that is neither int, float nor text fits no argument.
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
    // Only the letters a to z count against a constant, so digits and underscores pass: LOG_X2 is
    // reported as an unknown constant, logX2 as an unknown variable.
    for (char c : name) {
        if (c >= 'a' && c <= 'z') return false;
    }
    return true;
}

}  // namespace

ScriptChecker::ScriptChecker(const HeaderDeclarations& header, const plugin_host::PluginHost& host,
                             WarningSink warn)
    : header_(header), host_(host), warn_(std::move(warn)) {
    // The result codes: LOG_OK and the refusals, which are the header's negative constants.
    for (const auto& [name, value] : header.constants) {
        // When several constants share a negative value, the first one met keeps it. Constants of
        // zero and above are passed over, as they would otherwise give names to results that are
        // no refusal.
        if (value < 0 && !state_.codeNames.count(value)) state_.codeNames[value] = name;
    }
    // Assigned without looking, so LOG_OK names its value whatever the loop above stored. A header
    // without it simply adds no name.
    if (const auto ok = header.constants.find("LOG_OK"); ok != header.constants.end()) {
        state_.codeNames[ok->second] = ok->first;
    }
}

// The order of the tests matters. Assignments and comparisons keep their operands in sides, so
// they are told apart before anything looks at object or function. Engine statements come before
// the header's functions, so a name known to both is the engine's.
CheckedCall ScriptChecker::check(const Statement& statement) {
    if (statement.kind == Statement::Kind::Assign) return assign(statement);
    if (statement.kind == Statement::Kind::Compare) return compare(statement);
    if (!statement.object.empty()) return member(statement);
    if (const EngineStatementForm* form = engineStatement(statement.function)) {
        return checkEngineStatement(statement, *form);
    }
    // The header gives the types and the parameter count, the host gives the address. A name needs
    // both, and the two errors tell an author whether the script or the plugin lacks it.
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
    // The whole declaration is counted, defaults included, so a plain function must be given each
    // of its fixed parameters. Only member() lets defaults stand in. This must come before
    // checkArguments(), which would otherwise fill in the missing ones.
    checkCount(statement, *declaration);

    CheckedCall result{};
    result.function = statement.function;
    result.address = address;
    result.result = resultKind(*declaration);
    result.newParagraph = statement.newParagraph;
    result.fileNameArgument = fileNameArgument(*declaration);
    checkArguments(statement, *declaration, result);
    // Bound last, so that the arguments are resolved while the new name is still unknown: `int a =
    // f(a)` is refused unless an `a` was already defined, and then bind() refuses the second
    // definition.
    if (statement.binding) bind(*statement.binding, statement, *declaration, result);
    return result;
}

// The script's arguments after any hidden ones, then the defaults of those it left out.
void ScriptChecker::checkArguments(const Statement& statement, const Declaration& declaration,
                                   CheckedCall& call) {
    const std::string& shownName = call.function;
    call.arguments.reserve(call.arguments.size() + declaration.parameters.size() +
                           statement.arguments.size());
    // An index among the arguments the script wrote, not in call.arguments, where an object in
    // front would shift it by one.
    const std::optional<std::size_t> format = formatParameter(declaration);
    for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
        const Argument& argument = statement.arguments[i];
        CheckedArgument checked = resolve(argument);
        // Only a String variable is warned of, as a literal's '%'s are in the script for its
        // author to see. The sink may be empty, as in a pass that should not repeat the warnings.
        // The format is not yet in call.arguments here, and warnOfFormat() counts on that.
        if (format && i == *format && checked.kind == Kind::TextVariable && warn_) {
            warnOfFormat(statement, call, checked, argument.position);
        }
        // Arguments beyond the fixed parameters, which checkCount() lets through only for a
        // variadic function, have no declared type to be held against and pass with whatever kind
        // they have.
        if (i < declaration.parameters.size()) {
            const Parameter& parameter = declaration.parameters[i];
            if (!fits(parameter.type, checked.kind)) {
                throw ScriptError(argument.position, "argument " + std::to_string(i + 1) + " of " +
                                                         shownName + " must be " +
                                                         parameter.spelling + ", got " +
                                                         describe(checked.kind));
            }
        }
        call.arguments.push_back(std::move(checked));
    }
    // Runs only for a member call with arguments left out; member() has made sure that each
    // parameter from here on has a default. A default stands nowhere in the script, so a fault in
    // one is reported at the statement.
    for (std::size_t i = statement.arguments.size(); i < declaration.parameters.size(); ++i) {
        call.arguments.push_back(defaultArgument(declaration.parameters[i], statement.position));
    }
}

// A String as the format prints what its '%'s read from the slots of values the call does not
// pass (the engine passes no count), so a text the script did not write prints memory.
void ScriptChecker::warnOfFormat(const Statement& statement, const CheckedCall& call,
                                 const CheckedArgument& format, Position position) const {
    // Rebuilds the arguments before the format as the script wrote them, leaving out the hidden
    // object, for the corrected call in the warning.
    std::string written;
    for (std::size_t i = call.hiddenArguments; i < call.arguments.size(); ++i) {
        written += call.arguments[i].written + ", ";
    }
    // True when nothing follows the format. For `f(id, s)` one argument is already in the call, 1
    // + 1 equals the 2 given, and the warning can spell out `f(id, "%s", s)`. With further
    // arguments after the format only the replacement `"%s", s` is shown.
    const bool last =
        call.arguments.size() - call.hiddenArguments + 1 == statement.arguments.size();
    const std::string asValue = "\"%s\", " + format.written;
    warn_(position, "the format of " + call.function + " is the String '" + format.written +
                        "', not a string literal: a '%' in its text reads values the call does " +
                        "not pass; write " +
                        (last ? call.function + "(" + written + asValue + ")" : asValue));
}

// Builds the operand the script would have written for the default, so that single() treats both
// alike. A first character that is a digit or '-' makes it an integer, anything else a name to
// look up.
CheckedArgument ScriptChecker::defaultArgument(const Parameter& parameter, Position position) {
    Operand operand;
    operand.position = position;
    operand.written = parameter.defaultValue;
    operand.text = parameter.defaultValue;
    const std::string& value = parameter.defaultValue;
    const bool number =
        !value.empty() && (std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-');
    if (number) {
        operand.kind = Operand::Kind::Integer;
        // Base 0 lets the prefix decide, as in C: "16", "0x10" and "020" all give 16.
        operand.integer = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 0));
    } else {
        operand.kind = Operand::Kind::Name;
    }
    CheckedArgument result = single(operand);
    // The default is an argument of the call like the others, but it is marked so that the text
    // side() builds leaves it out.
    result.shown = false;
    return result;
}

// Gives null both for an unknown name and for an int or String variable; callers that need to tell
// them apart ask variables_. `index` is set only on success. The pointer goes into
// state_.variables, so use it before the next bind(), which appends there.
const Variable* ScriptChecker::handleVariable(const std::string& name, std::size_t& index) const {
    const auto found = variables_.find(name);
    if (found == variables_.end()) return nullptr;
    const Variable& variable = state_.variables[found->second];
    if (variable.objectType.empty()) return nullptr;
    index = found->second;
    return &variable;
}

// Checks a call, a read or an assignment of a member. What stands before the dot is either a type,
// for static members, or a handle variable, which becomes a hidden first argument. bind() refuses
// a variable named as a type, so looking for the type first hides no variable.
CheckedCall ScriptChecker::member(const Statement& statement) {
    const TypeDeclaration* type = header_.type(statement.object);
    std::optional<std::size_t> object;
    if (!type) {
        std::size_t index = 0;
        const Variable* variable = handleVariable(statement.object, index);
        if (!variable) {
            throw ScriptError(statement.objectPosition,
                              variables_.count(statement.object)
                                  ? "'" + statement.object + "' holds no handle: it has no members"
                                  : "unknown type or variable '" + statement.object + "'");
        }
        // Found for certain: bind() refuses a handle variable whose type the header does not
        // declare.
        type = header_.type(variable->objectType);
        object = index;
    }
    const Member* found = type->member(statement.function);
    const std::string shown = statement.object + "." + statement.function;
    if (!found) {
        throw ScriptError(statement.position,
                          type->name + " has no member '" + statement.function + "'");
    }
    // `object` is set only when a variable stood before the dot, so this test and the next tie
    // static members to the type's name and the others to a variable.
    if (found->isStatic && object) {
        throw ScriptError(statement.position, "'" + statement.function + "' is static: write " +
                                                  type->name + "." + statement.function);
    }
    if (!found->isStatic && !object) {
        throw ScriptError(statement.position, "'" + statement.function + "' belongs to a " +
                                                  type->name + "*: call it on a variable");
    }
    if (found->isAttribute != statement.attribute) {
        throw ScriptError(statement.position,
                          found->isAttribute
                              ? "'" + shown + "' is an attribute: write it without parentheses"
                              : "'" + shown + "' is a method: call it with parentheses");
    }
    const bool setting = statement.kind == Statement::Kind::SetAttribute;
    if (setting && found->readonly) {
        throw ScriptError(statement.position, "'" + shown + "' is read-only");
    }
    // For a type T, reading attribute X gives T::get_X, assigning to it T::set_X, and calling
    // method F gives T::F. A method with two parameters and `...` is then imported as T::F^102.
    const std::string registered = type->name +
                                   "::" + (found->isAttribute ? (setting ? "set_" : "get_") : "") +
                                   statement.function;
    // The script compiler imports a method as NAME^N, N its parameters (100 more when it takes
    // `...`), an attribute's accessor by its bare name; the engine links the import as its
    // release does (FakeEngine::linkImport).
    const std::string imported = found->isAttribute
                                     ? registered
                                     : registered + "^" +
                                           std::to_string(found->declaration.parameters.size() +
                                                          (found->declaration.variadic ? 100 : 0));
    void* address = host_.engine.linkImport(imported);
    if (!address) {
        throw ScriptError(statement.position,
                          "'" + shown +
                              "' is declared in the plugin's header, but this engine finds no "
                              "function the plugin registered for its import " +
                              imported + " (Script link failed: unresolved import '" + imported +
                              "')");
    }
    // What the call passes besides the object: a method's parameters, an attribute's value.
    Declaration declaration = found->declaration;
    // The name as the script writes it, so that the errors of checkCount() and bind() show it
    // instead of the bare member name.
    declaration.name = shown;
    if (found->isAttribute) {
        // An accessor is checked as if it were a function: a read takes nothing and gives the
        // attribute's type, an assignment takes one value of that type and gives nothing.
        declaration.parameters.clear();
        if (setting) {
            // The empty default makes the value required, so the counting below leaves it no way
            // to be missing.
            declaration.parameters.push_back(
                {found->declaration.resultSpelling, found->declaration.result, ""});
            declaration.result = ValueType::Void;
            declaration.resultSpelling = "void";
        }
    }
    const std::size_t hidden = object ? 1 : 0;
    // Left-out arguments are allowed where the parameters have defaults.
    std::size_t required = declaration.parameters.size();
    while (required > 0 && !declaration.parameters[required - 1].defaultValue.empty()) --required;
    // `required` has stopped at the last parameter without a default. With three parameters of
    // which the last two have defaults it is 1, and `fixed` is 3.
    const std::size_t given = statement.arguments.size();
    const std::size_t fixed = declaration.parameters.size();
    // Reports the whole range, "1 to 3" in that case and "2 or 3" with a single default. Members
    // without defaults, and variadic ones, are left to checkCount() and its wording.
    if (required < fixed && !declaration.variadic && (given < required || given > fixed)) {
        throw ScriptError(statement.position, shown + " takes " + std::to_string(required) +
                                                  (fixed == required + 1 ? " or " : " to ") +
                                                  std::to_string(fixed) + " arguments, got " +
                                                  std::to_string(given));
    }
    // checkCount() compares with the exact number of parameters, so it gets a copy cut to the
    // arguments given. `declaration` itself stays whole, because checkArguments() takes the
    // left-out defaults from it.
    Declaration counted = declaration;
    if (given >= required && given < fixed) counted.parameters.resize(given);
    checkCount(statement, counted, hidden);

    CheckedCall result{};
    result.shape = setting              ? CheckedCall::Shape::SetAttribute
                   : found->isAttribute ? CheckedCall::Shape::AttributeGet
                                        : CheckedCall::Shape::Call;
    result.function = shown;
    result.address = address;
    result.result = resultKind(declaration);
    // resultKind() tells values from result codes by a function's name, which an attribute's name
    // does not follow, so an int attribute is set to Value here. An assignment has the result Void
    // by now and is not touched.
    if (found->isAttribute && declaration.result == ValueType::Int) {
        result.result = ResultKind::Value;
    }
    result.newParagraph = statement.newParagraph;
    result.position = statement.statementPosition;
    result.hiddenArguments = hidden;
    // The object goes in before checkArguments() appends the rest, so it is the first argument.
    // Only the variable's index is kept, since the handle itself is known at run time.
    if (object) {
        CheckedArgument self = argumentOf(Kind::Object, statement.object);
        self.variable = *object;
        result.arguments.push_back(self);
    }
    checkArguments(statement, declaration, result);
    // An index into call.arguments: the first argument the script wrote, which is 0 for a static
    // member and 1 after an object.
    if (statement.function == "Create" || statement.function == "ChangeFile") {
        result.fileNameArgument = hidden;
    }
    if (statement.binding) bind(*statement.binding, statement, declaration, result);
    return result;
}

// Checks one operand of an assignment or comparison: null, a handle variable, or a member that
// gives a handle. `type` receives the handle's type name without the '*'; where it is empty, as
// for null, the callers make no type comparison.
CheckedSide ScriptChecker::side(const Callee& callee, std::string& type) {
    CheckedSide result;
    result.written = callee.written;
    if (callee.object.empty() && callee.name == "null") {
        type.clear();
        return result;
    }
    if (callee.object.empty() && !callee.hasArguments) {
        std::size_t index = 0;
        const Variable* variable = handleVariable(callee.name, index);
        if (!variable) {
            throw ScriptError(callee.position, "'" + callee.name + "' is no handle variable");
        }
        result.kind = CheckedSide::Kind::Variable;
        result.variable = index;
        type = variable->objectType;
        return result;
    }
    // A plain function is refused here without a look at the header, whatever it returns.
    if (callee.object.empty()) {
        throw ScriptError(callee.position, "'" + callee.name + "' gives no handle");
    }
    // Rewritten as a statement of its own, so that member() applies the same checks as to a call
    // that stands alone. No binding is set, so nothing is added to the variables.
    Statement call;
    call.object = callee.object;
    call.objectPosition = callee.objectPosition;
    call.function = callee.name;
    call.position = callee.position;
    call.statementPosition = callee.objectPosition;
    call.attribute = !callee.hasArguments;
    call.arguments = callee.arguments;
    CheckedCall checked = member(call);
    if (checked.result != ResultKind::Object) {
        throw ScriptError(callee.position, "'" + checked.function + "' gives no handle");
    }
    std::vector<std::string> shownArguments;
    if (callee.hasArguments) {
        result.written += "(";
        bool firstShown = true;
        // Starts after the hidden object and skips filled-in defaults, so the text holds only
        // arguments the script wrote.
        for (std::size_t i = checked.hiddenArguments; i < checked.arguments.size(); ++i) {
            if (!checked.arguments[i].shown) continue;
            result.written += (firstShown ? "" : ", ") + checked.arguments[i].written;
            firstShown = false;
        }
        result.written += ")";
    }
    type = header_.type(callee.object) ? callee.object : "";
    for (const TypeDeclaration& declared : header_.types) {
        const Member* found = declared.member(callee.name);
        if (declared.name == callee.object && found) {
            const std::string& spelling = found->declaration.resultSpelling;
            // Drops the '*' that ends a handle's spelling: "T*" becomes "T", the form in which
            // variables keep their type.
            type = spelling.substr(0, spelling.size() - 1);
        }
    }
    result.kind = CheckedSide::Kind::Call;
    // A CheckedCall holds sides and a side holds a call, so neither can contain the other
    // directly; the call is kept as the single element of a list.
    result.call.push_back(std::move(checked));
    return result;
}

// Only handle variables can be assigned again; an int or a String keeps what its definition gave
// it. The checker's state does not change here: the result names the variable by index, for the
// run to set.
CheckedCall ScriptChecker::assign(const Statement& statement) {
    std::size_t index = 0;
    const Variable* variable = handleVariable(statement.function, index);
    if (!variable) {
        throw ScriptError(statement.position,
                          variables_.count(statement.function)
                              ? "only handle variables can be given a new value"
                              : "unknown variable '" + statement.function + "'");
    }
    std::string type;
    CheckedSide value = side(statement.sides[0], type);
    // null has no type and can go into any handle variable.
    if (!type.empty() && type != variable->objectType) {
        throw ScriptError(statement.sides[0].position,
                          "a " + type + "* cannot be kept in a " + variable->objectType + "*");
    }
    CheckedCall result{};
    result.shape = CheckedCall::Shape::Assign;
    result.function = statement.function;
    result.result = ResultKind::Object;
    result.newParagraph = statement.newParagraph;
    result.assignTo = index;
    result.sides.push_back(std::move(value));
    return result;
}

// The left side is checked first, so its fault is the one reported when both have one. Two handles
// must be of the same type, while null can be compared with either.
CheckedCall ScriptChecker::compare(const Statement& statement) {
    std::string leftType;
    std::string rightType;
    CheckedCall result{};
    result.sides.push_back(side(statement.sides[0], leftType));
    result.sides.push_back(side(statement.sides[1], rightType));
    if (!leftType.empty() && !rightType.empty() && leftType != rightType) {
        throw ScriptError(statement.sides[1].position,
                          "a " + leftType + "* cannot be compared with a " + rightType + "*");
    }
    result.shape = CheckedCall::Shape::Compare;
    result.equal = statement.equal;
    result.result = ResultKind::Truth;
    result.newParagraph = statement.newParagraph;
    return result;
}

// Checks a statement of the engine's against its form instead of a declaration: the required ints,
// then the optional ints, then the texts. No address is looked up, as `engine` tells the runner
// which statement it is.
CheckedCall ScriptChecker::checkEngineStatement(const Statement& statement,
                                                const EngineStatementForm& form) {
    const std::size_t given = statement.arguments.size();
    const std::size_t ints = form.intArguments + form.optionalInts;
    const std::size_t most = ints + form.textArguments;
    // With one required int, one optional int and no text, `ints` and `most` are both 2, so one or
    // two arguments pass.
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
    CheckedCall result{};
    result.function = statement.function;
    result.result = ResultKind::Void;
    result.newParagraph = statement.newParagraph;
    result.engine = form.statement;
    for (std::size_t i = 0; i < given; ++i) {
        CheckedArgument checked = resolve(statement.arguments[i]);
        // The position alone decides the kind: a text is accepted only once all the ints, optional
        // ones included, have been given.
        const bool wantsInt = i < ints;
        // Stricter than fits(): null is no string here.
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

// A variadic function sets only a lower bound, any other an exact count; both then meet the
// engine's limit. `hidden` counts toward that limit but not toward the numbers in the messages,
// which speak of what the script wrote.
void ScriptChecker::checkCount(const Statement& statement, const Declaration& declaration,
                               std::size_t hidden) {
    const std::size_t given = statement.arguments.size();
    const std::string& function = declaration.name;
    const std::size_t fixed = declaration.parameters.size();
    const std::string got = ", got " + std::to_string(given);
    if (!declaration.variadic && given != fixed) {
        throw ScriptError(statement.position, function + " takes " + std::to_string(fixed) +
                                                  (fixed == 1 ? " argument" : " arguments") + got);
    }
    if (declaration.variadic && given < fixed) {
        throw ScriptError(statement.position, function + " takes at least " +
                                                  std::to_string(fixed) + " arguments" + got);
    }
    if (given + hidden > plugin_host::kMaxEngineArguments) {
        // What is left for the script: one less than the engine's limit when an object is passed.
        const std::size_t most = plugin_host::kMaxEngineArguments - hidden;
        throw ScriptError(statement.position,
                          function + " takes at most " + std::to_string(most) +
                              (hidden ? " arguments (the engine passes no more, with the object)"
                                      : " arguments (the engine passes no more)") +
                              got);
    }
}

// The declared type decides where it can. What is left is judged by name: a function whose name
// begins with "get" gives a value, one beginning with "set" a code.
ResultKind ScriptChecker::resultKind(const Declaration& declaration) {
    if (declaration.result == ValueType::Void) return ResultKind::Void;
    if (declaration.result == ValueType::Text) return ResultKind::Text;
    if (declaration.result == ValueType::Object) return ResultKind::Object;
    // Ids and settings: what createLogger and the int getters answer.
    if (declaration.name == "createLogger" || startsWith(declaration.name, "get")) {
        return ResultKind::Value;
    }
    return ResultKind::Code;
}

// A function of printf's kind takes its format as its last text parameter before the `...`.
std::optional<std::size_t> ScriptChecker::formatParameter(const Declaration& declaration) {
    // The test for no parameters must come before back(), which may not be called on an empty
    // list.
    if (!declaration.variadic || declaration.parameters.empty() ||
        declaration.parameters.back().type != ValueType::Text) {
        return std::nullopt;
    }
    return declaration.parameters.size() - 1;
}

// The functions that open a log file take its name as their last text parameter.
std::optional<std::size_t> ScriptChecker::fileNameArgument(const Declaration& declaration) {
    // createLogger must match in full, while the other test takes any name with that beginning.
    // For all other functions there is no file name to note.
    if (declaration.name != "createLogger" &&
        !startsWith(declaration.name, "changeLoggerLogFile")) {
        return std::nullopt;
    }
    std::optional<std::size_t> last;
    // Keeps the last match: parameters of the types text, int, text give 2. Without a text
    // parameter the result stays empty.
    for (std::size_t i = 0; i < declaration.parameters.size(); ++i) {
        if (declaration.parameters[i].type == ValueType::Text) last = i;
    }
    return last;
}

// A single operand may be of any kind. Several are joined by '|' and must all be ints; they are
// kept as separate terms, because one of them may be a variable whose value is not known yet.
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
        // An Int from single() has exactly one term, whether it came from a literal, a constant or
        // a variable.
        result.terms.push_back(part.terms[0]);
    }
    return result;
}

CheckedArgument ScriptChecker::single(const Operand& operand) {
    switch (operand.kind) {
        case Operand::Kind::Integer: {
            CheckedArgument result = argumentOf(Kind::Int, operand.written);
            result.terms.push_back({operand.integer, std::nullopt});
            // A literal such as 0x10 differs from its decimal form "16", so its value is worth
            // showing; for 16 it would say the same twice.
            result.showValue = operand.written != std::to_string(operand.integer);
            return result;
        }
        case Operand::Kind::Float: {
            CheckedArgument result = argumentOf(Kind::Float, operand.written);
            // Copies the bits as they are; converting the number to an integer would turn 1.5 into
            // 1.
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

// Looks a name up among constants, types, variables and functions in turn. bind() refuses a
// variable that shares a name with any of the others, so the order never hides one.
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
        // The 0 is no value but fills the place of one; the index beside it says which variable to
        // read when the call is made.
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

// Defines the variable that takes the call's result. All checks come before the first change, so a
// refused definition leaves variables_ and state_ as they were.
void ScriptChecker::bind(const Binding& binding, const Statement& statement,
                         const Declaration& declaration, CheckedCall& call) {
    const std::string& name = binding.name;
    if (variables_.count(name)) {
        throw ScriptError(binding.position, "variable '" + name + "' is already defined");
    }
    if (header_.constants.count(name) || header_.typeNames.count(name)) {
        throw ScriptError(binding.position, "'" + name + "' is a name of the plugin's header");
    }
    // As AGS 3.6's compiler, which the same script meets in 3.6 and 4.0 alike: a local
    // variable named as an import is refused, and so is a global one (for it, "Type of
    // identifier differs from original declaration").
    if (header_.function(name)) {
        throw ScriptError(binding.position,
                          "variable '" + name + "' is named as an import of the plugin's header, " +
                              "which AGS 3.6 refuses (\"Local variable cannot have the same " +
                              "name as an import\")");
    }
    // Counts the variables already defined, so the one that would exceed the limit is the one
    // refused.
    if (variables_.size() >= kMostVariables) {
        throw ScriptError(binding.position, "more than " + std::to_string(kMostVariables) +
                                                " variables, the most a script may define");
    }
    if (header_.type(name)) {
        throw ScriptError(binding.position, "'" + name + "' is a type of the plugin");
    }
    const bool object = !binding.objectType.empty();
    if (object && !header_.type(binding.objectType)) {
        throw ScriptError(statement.statementPosition, "unknown type '" + binding.objectType + "'");
    }
    // A script variable is a handle, a String or an int. A float result matches none of them and
    // cannot be kept.
    const ValueType wanted = object         ? ValueType::Object
                             : binding.text ? ValueType::Text
                                            : ValueType::Int;
    const std::string spelling = object         ? binding.objectType + "*"
                                 : binding.text ? "String"
                                                : "int";
    // Two handle results both have the type Object, so the spelling is compared as well to tell a
    // "T*" from another type's handle.
    if (declaration.result != wanted || (object && declaration.resultSpelling != spelling)) {
        const std::string shown = declaration.name.empty() ? statement.function : declaration.name;
        throw ScriptError(statement.statementPosition,
                          shown + " returns " + declaration.resultSpelling + ", not " + spelling);
    }
    // Both take the size before push_back() below, which is the index the new variable will have.
    // Variables are only ever appended here, so indexes stored in earlier calls stay right.
    variables_[name] = state_.variables.size();
    call.resultVariable = state_.variables.size();
    call.bindingText = spelling + " " + name + " = ";
    Variable variable;
    variable.name = name;
    variable.text = binding.text;
    variable.objectType = binding.objectType;
    state_.variables.push_back(variable);
}

}  // namespace quillet::run
