// Checks a script's statements, in order, against the plugin's header and its registrations:
// names, constants, variables, the number and the types of arguments.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "header_declarations.h"
#include "plugin_host.h"
#include "script_parser.h"
#include "script_program.h"

namespace quillet::run {

// The variables a script may define. Each lives to the end of the run, so their number, not
// only the size of a statement, bounds what a script holds; a game's script defines a few.
constexpr std::size_t kMostVariables = 1024;

// Told of what the script may mean otherwise than it does, where it stands, as it is checked.
using WarningSink = std::function<void(Position, const std::string&)>;

class ScriptChecker {
  public:
    // `warn`, when given, is told of every statement that a game's script would better write
    // otherwise: a String variable as a format.
    ScriptChecker(const HeaderDeclarations& header, const plugin_host::PluginHost& host,
                  WarningSink warn = {});

    // The statement as a call, ready to run; throws ScriptError at a fault. Makes no call.
    CheckedCall check(const Statement& statement);
    // The variables the statements so far defined, and the result codes' names.
    ScriptState& state() { return state_; }

  private:
    CheckedCall checkEngineStatement(const Statement& statement, const EngineStatementForm& form);
    static void checkCount(const Statement& statement, const Declaration& declaration,
                           std::size_t hidden = 0);
    CheckedCall member(const Statement& statement);
    CheckedCall assign(const Statement& statement);
    CheckedCall compare(const Statement& statement);
    // A side of a comparison or assignment, and the type of handle it gives ("" for null).
    CheckedSide side(const Callee& callee, std::string& type);
    const Variable* handleVariable(const std::string& name, std::size_t& index) const;
    void checkArguments(const Statement& statement, const Declaration& declaration,
                        CheckedCall& call);
    static ResultKind resultKind(const Declaration& declaration);
    static std::optional<std::size_t> fileNameArgument(const Declaration& declaration);
    static std::optional<std::size_t> formatParameter(const Declaration& declaration);
    CheckedArgument resolve(const Argument& argument);
    CheckedArgument single(const Operand& operand);
    CheckedArgument name(const Operand& operand);
    void warnOfFormat(const Statement& statement, const CheckedCall& call,
                      const CheckedArgument& format, Position position) const;
    CheckedArgument defaultArgument(const Parameter& parameter, Position position);
    void bind(const Binding& binding, const Statement& statement, const Declaration& declaration,
              CheckedCall& call);

    const HeaderDeclarations& header_;
    const plugin_host::PluginHost& host_;
    WarningSink warn_;
    ScriptState state_;
    std::map<std::string, std::size_t> variables_;  // index in state_.variables by name
};

}  // namespace quillet::run
