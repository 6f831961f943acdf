// libFuzzer target for the reader of a saved game's bytes: the registry is brought to a known
// state (three loggers), then handed the input as a saved game. A restore that is refused must
// leave every logger as it was; one that is made must leave a registry whose own save is
// exactly the bytes it was given, and whose indexes agree with its list.
//
// The first byte chooses how the rest is read: 0 as the whole of the saved data, as the
// engine's file holds it; anything else as the payload alone, given the header with its true
// length and checksum here, so that the fuzzer explores what lies behind the checksum.
//
// The names of saved loggers are opened as files: before anything is read, every name in the
// input is made a plain name inside the fuzzer's own folder (no separator, no location token),
// walking the layout as the reader does, so no input can reach a file elsewhere.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "registry/crc32.h"
#include "registry/logger_registry.h"
#include "registry/saved_games.h"
#include "registry/saved_state.h"

namespace {

using namespace quillet;
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

std::string folder;
std::string startFolder;
Bytes knownState;
uint64_t inputs = 0;

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "saved_game_fuzzer: %s\n", what);
    std::abort();
}

uint32_t numberAt(const Bytes& bytes, std::size_t at) {
    return saved::littleEndianAt(bytes.data() + at);
}

void putNumber(Bytes& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Makes the name of `length` bytes at `at` a plain one: no separator, no token, not "." or
// "..", so it can only be a file inside the current folder.
void makePlain(Bytes& bytes, std::size_t at, std::size_t length) {
    for (std::size_t i = at; i < at + length; ++i) {
        if (bytes[i] == '/' || bytes[i] == '\\' || bytes[i] == '$' || bytes[i] == ':') {
            bytes[i] = '_';
        }
    }
    if (length > 0 && bytes[at] == '.') bytes[at] = '_';
}

// Walks the payload from `at` as the reader does, as far as it goes; a name it does not reach
// is one the reader refuses before opening anything.
void makeNamesPlain(Bytes& bytes, std::size_t at) {
    const auto fits = [&](std::size_t count) {
        return at <= bytes.size() && bytes.size() - at >= count;
    };
    if (!fits(12)) return;
    const uint32_t count = numberAt(bytes, at + 8);
    at += 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (!fits(8)) return;
        const uint32_t nameLength = numberAt(bytes, at + 4);
        at += 8;
        if (!fits(nameLength)) return;
        makePlain(bytes, at, nameLength);
        at += nameLength;
        for (std::size_t s = 0; s < saved::kSavedSettingCount; ++s) {
            if (!fits(4)) return;
            const uint32_t value = numberAt(bytes, at);
            at += 4;
            if (s != saved::kSavedPrefixSetting) continue;
            if (!fits(value)) return;
            at += value;
        }
    }
}

// What a script could observe of the registry, and the records themselves.
std::string snapshot() {
    const LoggerRegistry& registry = loggerRegistry();
    std::string seen = std::to_string(registry.createdCount()) + " active " +
                       std::to_string(registry.activeLogger() ? registry.activeLogger()->id() : 0);
    for (const Logger* logger : registry.loggers()) {
        char record[160];
        std::snprintf(record, sizeof record, "\n%p %d %u %d %d %d %d %d %d ",
                      static_cast<const void*>(logger), logger->id(), logger->status(),
                      logger->options(), logger->baseLevel(), logger->bufferLines(),
                      logger->fileLimitKilobytes(), logger->filesKept(), logger->hasFile() ? 1 : 0);
        seen += record;
        seen += logger->scriptName().c_str();
        seen += "|";
        seen += logger->prefix().c_str();
    }
    return seen;
}

void checkIndexes() {
    const LoggerRegistry& registry = loggerRegistry();
    int32_t previous = 0;
    bool activeListed = registry.activeLogger() == nullptr;
    for (int32_t i = 0; i < registry.liveCount(); ++i) {
        Logger* logger = registry.loggers().at(i);
        require(logger->id() > previous, "ids out of order");
        previous = logger->id();
        require(registry.findLoggerById(logger->id()) == logger, "id index differs");
        Logger* first = registry.findLoggerByName(logger->scriptName().c_str());
        require(first && first->id() <= logger->id() &&
                    first->scriptName().equals(logger->scriptName()),
                "name index differs");
        activeListed |= registry.activeLogger() == logger;
    }
    require(activeListed, "the active logger is not listed");
    require(registry.createdCount() >= previous, "an id above the ids handed out");
}

Bytes saveNow() {
    std::size_t length = 0;
    unsigned char* bytes = saved::encodeState(loggerRegistry(), length);
    require(bytes != nullptr, "no memory for a save");
    Bytes result(bytes, bytes + length);
    std::free(bytes);
    return result;
}

void removeFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The loggers' relative names are files in the fuzzer's folder while an input runs; libFuzzer
// itself finds its corpus and artifacts relative to where it was started.
struct InFolder {
    InFolder() { require(chdir(folder.c_str()) == 0, "cannot enter the folder"); }
    ~InFolder() { require(chdir(startFolder.c_str()) == 0, "cannot leave the folder"); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "quillet-saved-fuzz-XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
    folder = pattern;
    std::atexit(removeFolder);
    startFolder = fs::current_path().string();
    const InFolder inFolder;
    LoggerRegistry& registry = loggerRegistry();
    registry.createLogger("a.log", LOG_APPEND);
    registry.createLogger("b.log", LOG_APPEND);
    registry.createLogger("c.log", LOG_APPEND);
    registry.setActiveLogger(*registry.findLoggerById(2));
    knownState = saveNow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The files the restored loggers made pile up otherwise; open ones stay usable.
    if (++inputs % 512 == 0) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            fs::remove_all(entry, ignored);
    }
    const InFolder inFolder;
    require(saved::restoreLoggers(knownState.data(), knownState.size()) == nullptr,
            "the known state was refused");

    Bytes input;
    if (data[0] == 0) {
        input.assign(data + 1, data + size);
        makeNamesPlain(input, saved::kHeaderBytes);
    } else {
        input.assign(saved::kHeaderBytes, 0);
        input.insert(input.end(), data + 1, data + size);
        makeNamesPlain(input, saved::kHeaderBytes);
        std::memcpy(input.data(), saved::kTag, sizeof saved::kTag);
        const std::size_t payload = input.size() - saved::kHeaderBytes;
        putNumber(input, 4, saved::kFormatVersion);
        putNumber(input, 8, static_cast<uint32_t>(payload));
        putNumber(input, 12, crc32(input.data() + saved::kHeaderBytes, payload));
    }

    const std::string before = snapshot();
    const char* why = saved::restoreLoggers(input.data(), input.size());
    checkIndexes();
    if (why) {
        require(snapshot() == before, "a refused restore changed the loggers");
    } else {
        require(saveNow() == input, "the restored registry saves other bytes than it was given");
    }
    return 0;
}
