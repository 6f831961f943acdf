// The module's script functions taken from its own table (host/script_functions.h), by the
// names scripts call them or by family and form, and called as the engine calls them: for the
// suites that link the module rather than load it. The table is what the engine is handed, so
// these calls go through the very entries it registers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine_call.h"
#include "form_calls.h"
#include "host/script_functions.h"

namespace quillet::test_support {

inline const host::ScriptFunction* findScriptFunction(const char* name) {
    for (const host::ScriptFunction& function : host::kScriptFunctions) {
        if (std::strcmp(function.name, name) == 0) return &function;
    }
    return nullptr;
}

// The function of `form` in `family`, or null when the family has no such form.
inline const host::ScriptFunction* findForm(const char* family, Form form) {
    for (const host::ScriptFunction& function : host::kScriptFunctions) {
        if (function.family && std::strcmp(function.family, family) == 0 && function.form == form) {
            return &function;
        }
    }
    return nullptr;
}

inline bool returnsText(const host::ScriptFunction& function) {
    return std::strcmp(function.result, "const string") == 0;
}

// Calls `function` with the slots of `id` or `name` where its form addresses one logger, then
// `own`: the arguments of its family.
inline plugin_host::EngineResult callForm(const host::ScriptFunction& function, int32_t id,
                                          const char* name, const std::vector<intptr_t>& own) {
    std::vector<intptr_t> slots;
    if (function.form == Form::Id) slots.push_back(plugin_host::slot(id));
    if (function.form == Form::Name) slots.push_back(plugin_host::slot(name));
    slots.insert(slots.end(), own.begin(), own.end());
    return {plugin_host::callEngineStyle(function.address(), slots.data(), slots.size())};
}

// The script function `name`; a name the table lacks ends the test program, naming it.
inline plugin_host::ScriptFunction scriptFunction(const char* name) {
    const host::ScriptFunction* function = findScriptFunction(name);
    return plugin_host::ScriptFunction(name, function ? function->address() : nullptr);
}

// With script values, as plugin_host::ScriptFunction takes them.
template <class... Args>
int32_t callInt(const char* name, const Args&... args) {
    return scriptFunction(name)(args...).asInt();
}

template <class... Args>
const char* callText(const char* name, const Args&... args) {
    return scriptFunction(name)(args...).asText();
}

// The function of `form` in `family` with the family's own `args`, after `id` or `name` where
// the form addresses one logger: its int result. A form the family lacks fails the test and
// answers kNoSuchForm.
template <class... Args>
int32_t callForm(const char* family, Form form, int32_t id, const char* name, const Args&... args) {
    const host::ScriptFunction* function = findForm(family, form);
    if (!function) {
        ADD_FAILURE() << family << " has no form " << formName(form);
        return kNoSuchForm;
    }
    return callForm(*function, id, name, {plugin_host::slot(args)...}).asInt();
}

}  // namespace quillet::test_support
