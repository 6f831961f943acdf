#include "host/engine_texts.h"

#include <cstring>

#include "host/engine_connection.h"
#include "logger/engine_storage.h"
#include "logger/log_constants.h"
#include "registry/logger_lookup.h"

namespace quillet::host {

namespace detail {
EngineTexts engineTexts;
}  // namespace detail

namespace {

using detail::engineTexts;

// The texts a script function answers whatever the loggers hold.
const char* constantText(int index) {
    switch (index) {
        case 0:
            return "";
        case 1:
            return refusalText(LOG_NOT_FOUND);
        default:
            return refusalText(LOG_PARAM_ERROR);
    }
}
constexpr int kConstants = 3;

std::size_t constantsBytes() {
    std::size_t bytes = 0;
    for (int index = 0; index < kConstants; ++index) bytes += std::strlen(constantText(index)) + 1;
    return bytes;
}

void takeConstants() {
    if (engineTexts.constants) return;  // a second start of the same module keeps them
    std::size_t granted = 0;
    char* block = acquireEngineStorage(constantsBytes(), granted);
    if (!block) return;
    if (!detail::liesBelow2GiB(block + granted - 1)) {
        releaseEngineStorage(block, granted);
        return;
    }
    char* at = block;
    for (int index = 0; index < kConstants; ++index) {
        const std::size_t length = std::strlen(constantText(index));
        std::memcpy(at, constantText(index), length + 1);
        at += length + 1;
    }
    engineTexts.constants = block;
    engineTexts.granted = granted;
}

}  // namespace

void prepareEngineTexts(bool resultsKeptTo32Bits) {
    engineTexts.keptTo32Bits = resultsKeptTo32Bits;
    followAddressRule(resultsKeptTo32Bits ? AddressRule::Below2GiB : AddressRule::AtOrAbove4GiB);
    if (resultsKeptTo32Bits) takeConstants();
}

namespace detail {

const char* readableStandIn(const char* text) {
    if (!engineTexts.constants) {
        // Nothing at all below 2 GiB: the engine's own empty String, which it keeps as the
        // result because the call made it; null on an engine without Strings for plugins.
        return createScriptString("");
    }
    const char* constant = engineTexts.constants;
    for (int index = 0; index < kConstants; ++index) {
        if (std::strcmp(text, constantText(index)) == 0) return constant;
        constant += std::strlen(constant) + 1;
    }
    return engineTexts.constants;  // the empty text
}

}  // namespace detail

}  // namespace quillet::host
