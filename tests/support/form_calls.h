// The forms a family of script functions comes in, and the functions of one family bundled so
// that a test can run the same steps through every form.
#pragma once

#include <cstdint>
#include <type_traits>

#include "registry/forms.h"

namespace quillet::test_support {

// The active logger, one logger by id, one by name, every logger: the forms of the module's
// own table.
using quillet::Form;

constexpr Form kFourForms[] = {Form::Active, Form::Id, Form::Name, Form::All};
constexpr Form kOneLoggerForms[] = {Form::Active, Form::Id, Form::Name};

// A form's name in a test's message: the end of the function's name, "active" for none.
inline const char* formName(Form form) {
    return form == Form::Active ? "active" : formSuffix(form);
}

// What `FormCalls::call` answers for a form the family does not have.
constexpr int32_t kNoSuchForm = INT32_MIN;

// The functions of one family, one a form; a family without the All form has nullptr there.
// Built from the functions themselves: `FormCalls kLog{vlog, vlogById, vlogByName, vlogAll};`.
template <class Active, class ById, class ByName, class All>
struct FormCalls {
    Active active;
    ById byId;
    ByName byName;
    All all;

    // Calls the function of `form` with the family's own `args`, after `id` or `name` where the
    // form addresses one logger.
    template <class... Args>
    int32_t call(Form form, int32_t id, const char* name, Args... args) const {
        switch (form) {
            case Form::Active:
                return active(args...);
            case Form::Id:
                return byId(id, args...);
            case Form::Name:
                return byName(name, args...);
            case Form::All:
                if constexpr (std::is_null_pointer_v<All>) {
                    return kNoSuchForm;
                } else {
                    return all(args...);
                }
        }
        return kNoSuchForm;
    }
};

template <class Active, class ById, class ByName, class All>
FormCalls(Active, ById, ByName, All) -> FormCalls<Active, ById, ByName, All>;

}  // namespace quillet::test_support
