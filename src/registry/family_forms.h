// The addressing forms of a family of script functions, written once. A family says what it
// does to one logger, what its own arguments must satisfy, and whether it has an All form;
// FamilyForms adds the lookups:
//
//   struct SetOptions : FamilyDefaults {
//       static constexpr const char* kName = "setLoggerOptions";
//       static int32_t apply(Logger& logger, int32_t options);
//   };
//
// makes FamilyForms<SetOptions>::active, ::byId, ::byName and ::all, which are the script
// functions setLoggerOptions, setLoggerOptionsById, setLoggerOptionsByName and
// setLoggerOptionsAll: formFunction<SetOptions, Form::Id>() is the second, and
// FormName<SetOptions, Form::Id> its name, so that a table of script functions names a family
// and a form and takes both from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "logger/log_constants.h"
#include "registry/forms.h"
#include "registry/logger_lookup.h"
#include "registry/logger_registry.h"

namespace quillet {

// How an All form walks the loggers: every one, reporting the first failure; or only up to
// the first failure.
enum class AllWalk { VisitEvery, StopAtFailure };

// What a family has unless it says otherwise: an All form that visits every logger, and no
// own argument tests (which would come after the test for an active logger).
struct FamilyDefaults {
    static constexpr bool kHasAllForm = true;
    static constexpr ArgTests kArgTests = ArgTests::AfterActiveCheck;
    static constexpr AllWalk kAllWalk = AllWalk::VisitEvery;
    template <class... Args>
    static constexpr bool valid(Args...) {
        return true;
    }
};

// The getters and the change of log file address one logger at a time only.
struct OneLoggerFamily : FamilyDefaults {
    static constexpr bool kHasAllForm = false;
};

// Text-returning families answer refusals with the codes' names.
template <class Result>
Result refusalResult(int32_t refusal) {
    if constexpr (std::is_same_v<Result, const char*>) {
        return refusalText(refusal);
    } else {
        return refusal;
    }
}

template <class Family, class Operation = decltype(&Family::apply)>
struct FamilyForms;

template <class Family, class Result, class... Args>
struct FamilyForms<Family, Result (*)(Logger&, Args...)> {
    // The active logger.
    static Result active(Args... args) {
        return applyTo(lookUpActive(Family::valid(args...), Family::kArgTests), args...);
    }
    // The logger with the id.
    static Result byId(int32_t loggerId, Args... args) {
        return applyTo(lookUpById(loggerId, Family::valid(args...)), args...);
    }
    // The first logger with the name.
    static Result byName(const char* loggerName, Args... args) {
        return applyTo(lookUpByName(loggerName, Family::valid(args...)), args...);
    }
    // Every logger, in registry order.
    static int32_t all(Args... args) {
        static_assert(Family::kHasAllForm, "this family has no All form");
        const int32_t refusal = refusalForAll(Family::valid(args...));
        if (refusal != LOG_OK) return refusal;
        int32_t result = LOG_OK;
        for (Logger* logger : loggerRegistry().loggers()) {
            const int32_t outcome = Family::apply(*logger, args...);
            if (outcome == LOG_OK || result != LOG_OK) continue;
            result = outcome;
            if (Family::kAllWalk == AllWalk::StopAtFailure) break;
        }
        return result;
    }

  private:
    static Result applyTo(const LoggerLookup& lookup, Args... args) {
        if (!lookup.logger) return refusalResult<Result>(lookup.refusal);
        return Family::apply(*lookup.logger, args...);
    }
};

// The function of one form of a family.
template <class Family, Form kForm>
constexpr auto formFunction() {
    if constexpr (kForm == Form::Active) {
        return &FamilyForms<Family>::active;
    } else if constexpr (kForm == Form::Id) {
        return &FamilyForms<Family>::byId;
    } else if constexpr (kForm == Form::Name) {
        return &FamilyForms<Family>::byName;
    } else {
        return &FamilyForms<Family>::all;
    }
}

// The name of one form of a family, the family's name and the form's suffix, made while
// compiling: FormName<SetOptions, Form::Id>::kText.chars is "setLoggerOptionsById".
template <class Family, Form kForm>
struct FormName {
  private:
    static constexpr std::size_t length(const char* text) {
        std::size_t n = 0;
        while (text[n] != '\0') ++n;
        return n;
    }
    static constexpr const char* kSuffix = formSuffix(kForm);
    static constexpr std::size_t kLength = length(Family::kName) + length(kSuffix);

  public:
    struct Text {
        char chars[kLength + 1];
    };
    static constexpr Text kText = [] {
        Text text{};
        std::size_t at = 0;
        for (const char* c = Family::kName; *c != '\0'; ++c) text.chars[at++] = *c;
        for (const char* c = kSuffix; *c != '\0'; ++c) text.chars[at++] = *c;
        return text;
    }();
};

}  // namespace quillet
