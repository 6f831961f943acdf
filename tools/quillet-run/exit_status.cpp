/*
 * Lets a caller report an error and return its exit code in one expression.
 */
#include "exit_status.h"

#include <iostream>

namespace quillet::run {

int fail(const std::string& message) {
    std::cerr << "quillet-run: " << message << "\n";
    return kExitFailed;
}

}  // namespace quillet::run
