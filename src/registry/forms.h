// The four addressing forms of a script function family, written once. A family says what
// its own arguments must satisfy and what it does to one logger; the forms add the checks:
//
//   struct SetOptions : Family {
//       static int32_t apply(Logger& logger, int32_t options);
//   };
//   int32_t setLoggerOptionsById(int32_t id, int32_t o) { return onId<SetOptions>(id, o); }
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "logger/log_constants.h"
#include "registry/addressing.h"
#include "registry/logger_registry.h"

namespace quillet {

// How an All form walks the loggers: every one, reporting the first failure; or only up to
// the first failure.
enum class AllWalk { VisitEvery, StopAtFailure };

// What a family has unless it says otherwise: no own argument tests, which would then come
// after the active check, and an All form that visits every logger.
struct Family {
    static constexpr ArgTests kArgTests = ArgTests::AfterActiveCheck;
    static constexpr AllWalk kAllWalk = AllWalk::VisitEvery;
    template <class... Args>
    static constexpr bool valid(Args...) {
        return true;
    }
};

template <class F, class... Args>
using FamilyResult = decltype(F::apply(std::declval<Logger&>(), std::declval<Args>()...));

// Text-returning families answer refusals with the codes' names.
template <class Result>
Result refusalResult(int32_t refusal) {
    if constexpr (std::is_same_v<Result, const char*>) {
        return refusalText(refusal);
    } else {
        return refusal;
    }
}

template <class F, class... Args>
FamilyResult<F, Args...> applyTo(const Target& target, Args... args) {
    if (!target.logger) return refusalResult<FamilyResult<F, Args...>>(target.refusal);
    return F::apply(*target.logger, args...);
}

template <class F, class... Args>
FamilyResult<F, Args...> onActive(Args... args) {
    return applyTo<F>(checkActive(F::valid(args...), F::kArgTests), args...);
}

template <class F, class... Args>
FamilyResult<F, Args...> onId(int32_t loggerId, Args... args) {
    return applyTo<F>(checkId(loggerId, F::valid(args...)), args...);
}

template <class F, class... Args>
FamilyResult<F, Args...> onName(const char* loggerName, Args... args) {
    return applyTo<F>(checkName(loggerName, F::valid(args...)), args...);
}

template <class F, class... Args>
int32_t onAll(Args... args) {
    const int32_t checked = checkAll(F::valid(args...));
    if (checked != LOG_OK) return checked;
    int32_t result = LOG_OK;
    for (const auto& logger : loggerRegistry().loggers()) {
        const int32_t outcome = F::apply(*logger, args...);
        if (outcome == LOG_OK || result != LOG_OK) continue;
        result = outcome;
        if (F::kAllWalk == AllWalk::StopAtFailure) break;
    }
    return result;
}

}  // namespace quillet
