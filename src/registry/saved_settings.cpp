#include "registry/saved_settings.h"

#include "registry/families.h"

namespace quillet::saved {

namespace {

const ScriptText& noText(const Logger& logger) {
    return logger.prefix();
}
int32_t noNumber(const Logger&) {
    return 0;
}
bool nothingToPrepare(Logger&, SavedValue&, bool) {
    return true;
}
void nothingToAbandon(SavedValue&) {}

// The status is the byte a script's value leaves.
bool validStatus(const SavedValue& value) {
    return value.number >= 0 && value.number <= 255;
}
// Every bit of the options is kept, also those no option names.
bool anyOptions(const SavedValue&) {
    return true;
}
bool validBaseLevel(const SavedValue& value) {
    return families::isLevel(value.number);
}
bool validBufferLines(const SavedValue& value) {
    return families::SetBufferSize::valid(value.number);
}
bool validFileLimit(const SavedValue& value) {
    return families::SetFileLimit::validKilobytes(value.number);
}
bool validFilesKept(const SavedValue& value) {
    return families::SetFileLimit::validFilesKept(value.number);
}
// A prefix is never set empty, but a logger that was never given one has the empty one.
bool validPrefix(const SavedValue& value) {
    for (uint32_t i = 0; i < value.length; ++i) {
        if (value.text[i] == '\0') return false;
    }
    return true;
}

// A fresh record gets its buffer here. A registered logger keeps its lines and its buffer until
// apply, which writes them out and gives it the slots had here, when it needs new ones.
bool prepareBufferLines(Logger& logger, SavedValue& value, bool fresh) {
    if (fresh) {
        logger.setBufferLines(value.number);
        return logger.lines().exists();
    }
    if (logger.bufferLines() == value.number && logger.lines().exists()) return true;
    value.prepared = LineBuffer::makeSlots(value.number);
    return value.prepared != nullptr;
}
void applyBufferLines(Logger& logger, SavedValue& value) {
    if (!value.prepared) return;
    logger.setBufferLines(value.number, value.prepared);
    value.prepared = nullptr;
}
void abandonBufferLines(SavedValue& value) {
    LineBuffer::releaseSlots(value.prepared);
    value.prepared = nullptr;
}

// The limit and the files kept are one setting to the logger, kept as two values: each takes
// its half and leaves the other as it is. A fresh record takes them before its file opens, so
// that the opening rotates a file already past the saved limit, as any opening does.
void applyFileLimit(Logger& logger, SavedValue& value) {
    logger.setFileLimit(value.number, logger.filesKept());
}
void applyFilesKept(Logger& logger, SavedValue& value) {
    logger.setFileLimit(logger.fileLimitKilobytes(), value.number);
}
bool prepareFileLimit(Logger& logger, SavedValue& value, bool fresh) {
    if (fresh) applyFileLimit(logger, value);
    return true;
}
bool prepareFilesKept(Logger& logger, SavedValue& value, bool fresh) {
    if (fresh) applyFilesKept(logger, value);
    return true;
}

bool preparePrefix(Logger& logger, SavedValue& value, bool) {
    return logger.reservePrefix(value.length);
}
void applyPrefix(Logger& logger, SavedValue& value) {
    logger.restorePrefix(value.text);
}

}  // namespace

// Unsized here, so that a row too many or too few conflicts with the header's declaration.
const SavedSetting kSavedSettings[] = {
    {false, "a logger's status is out of range",
     [](const Logger& logger) -> int32_t { return logger.status(); }, noText, validStatus,
     nothingToPrepare, [](Logger& logger, SavedValue& value) { logger.setStatus(value.number); },
     nothingToAbandon},
    {false, "a logger's options are out of range",
     [](const Logger& logger) { return logger.options(); }, noText, anyOptions, nothingToPrepare,
     [](Logger& logger, SavedValue& value) { logger.setOptions(value.number); }, nothingToAbandon},
    {false, "a logger's base level is out of range",
     [](const Logger& logger) { return logger.baseLevel(); }, noText, validBaseLevel,
     nothingToPrepare, [](Logger& logger, SavedValue& value) { logger.setBaseLevel(value.number); },
     nothingToAbandon},
    {false, "a logger's buffer size is out of range",
     [](const Logger& logger) { return logger.bufferLines(); }, noText, validBufferLines,
     prepareBufferLines, applyBufferLines, abandonBufferLines},
    {true, "a logger's prefix holds a NUL byte", noNumber,
     [](const Logger& logger) -> const ScriptText& { return logger.prefix(); }, validPrefix,
     preparePrefix, applyPrefix, nothingToAbandon},
    {false, "a logger's file size limit is out of range",
     [](const Logger& logger) { return logger.fileLimitKilobytes(); }, noText, validFileLimit,
     prepareFileLimit, applyFileLimit, nothingToAbandon},
    {false, "a logger's count of files kept is out of range",
     [](const Logger& logger) { return logger.filesKept(); }, noText, validFilesKept,
     prepareFilesKept, applyFilesKept, nothingToAbandon},
};

}  // namespace quillet::saved
