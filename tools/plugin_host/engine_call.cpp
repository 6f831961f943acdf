/*
 * Calls a function known only by its address with an argument count known only at run time. The
 * parameter count is part of a C++ function pointer's type, so each count from 0 to 9 has its own
 * cast. ScriptFunction::call comes here when it has an address and goes to unregistered when it
 * has none.
 */
#include "engine_call.h"

#include <cstdio>
#include <cstdlib>

namespace quillet::plugin_host {

namespace {

using I = intptr_t;

}  // namespace

// The count cannot be checked against the function's real parameters here, so the caller must know
// it. With 0, the slots are not read.
intptr_t callEngineStyle(void* function, const intptr_t* a, std::size_t count) {
    switch (count) {
        case 0:
            return reinterpret_cast<I (*)()>(function)();
        case 1:
            return reinterpret_cast<I (*)(I)>(function)(a[0]);
        case 2:
            return reinterpret_cast<I (*)(I, I)>(function)(a[0], a[1]);
        case 3:
            return reinterpret_cast<I (*)(I, I, I)>(function)(a[0], a[1], a[2]);
        case 4:
            return reinterpret_cast<I (*)(I, I, I, I)>(function)(a[0], a[1], a[2], a[3]);
        case 5:
            return reinterpret_cast<I (*)(I, I, I, I, I)>(function)(a[0], a[1], a[2], a[3], a[4]);
        case 6:
            return reinterpret_cast<I (*)(I, I, I, I, I, I)>(function)(a[0], a[1], a[2], a[3], a[4],
                                                                       a[5]);
        case 7:
            return reinterpret_cast<I (*)(I, I, I, I, I, I, I)>(function)(a[0], a[1], a[2], a[3],
                                                                          a[4], a[5], a[6]);
        case 8:
            return reinterpret_cast<I (*)(I, I, I, I, I, I, I, I)>(function)(
                a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        case 9:
            return reinterpret_cast<I (*)(I, I, I, I, I, I, I, I, I)>(function)(
                a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
        // Raising kMaxEngineArguments takes new cases above as well, or the added counts end here.
        default:
            std::fprintf(stderr, "engine-style call with %zu arguments: at most %zu\n", count,
                         kMaxEngineArguments);
            std::abort();
    }
}

void ScriptFunction::unregistered() const {
    std::fprintf(stderr, "no script function %s is registered\n", name_.c_str());
    std::abort();
}

}  // namespace quillet::plugin_host
