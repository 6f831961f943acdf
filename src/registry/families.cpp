// What each family does to the logger it has found.
#include "registry/families.h"

#include "logger/log_constants.h"
#include "registry/logger_registry.h"

namespace quillet::families {

int32_t SetStatus::apply(Logger& logger, int32_t status) {
    logger.setStatus(status);
    return LOG_OK;
}

int32_t GetStatus::apply(Logger& logger) {
    return logger.status();
}

// Buffered lines that cannot be written keep the old buffer rather than being dropped.
int32_t SetBufferSize::apply(Logger& logger, int32_t lines) {
    if (logger.linesUsed() > 0 && logger.moveLinesToFileBuffer() != LOG_OK) return LOG_SYS_ERROR;
    logger.setBufferLines(lines);
    return LOG_OK;
}

int32_t GetBufferLinesUsed::apply(Logger& logger) {
    return logger.linesUsed();
}

// The one call that asks for the system itself: the lines are not left in the file's buffer.
int32_t ForceBufferWrite::apply(Logger& logger) {
    return logger.force();
}

int32_t ClearBuffer::apply(Logger& logger) {
    logger.clearBuffer();
    return LOG_OK;
}

int32_t GetBufferSize::apply(Logger& logger) {
    return logger.bufferLines();
}

// The old file, if one is open, gets its lines and the stop marker. A logger left without a
// file by an earlier failed change simply opens the new one. The registry learns the new name.
int32_t ChangeLogFile::apply(Logger& logger, const char* fileName, int32_t mode) {
    return loggerRegistry().changeLogFile(logger, fileName, mode);
}

int32_t SetOptions::apply(Logger& logger, int32_t options) {
    logger.setOptions(options);
    return LOG_OK;
}

int32_t SetPrefix::apply(Logger& logger, const char* prefix) {
    return logger.setPrefixText(prefix);
}

const char* GetPrefix::apply(Logger& logger) {
    return logger.prefix().c_str();
}

int32_t SetBaseLevel::apply(Logger& logger, int32_t level) {
    logger.setBaseLevel(level);
    return LOG_OK;
}

int32_t GetBaseLevel::apply(Logger& logger) {
    return logger.baseLevel();
}

int32_t SetFileLimit::apply(Logger& logger, int32_t kilobytes, int32_t filesKept) {
    return logger.setFileLimit(kilobytes, filesKept);
}

int32_t GetFileLimit::apply(Logger& logger) {
    return logger.fileLimitKilobytes();
}

int32_t GetPreviousRun::apply(Logger& logger) {
    return logger.previousRun();
}

const char* GetPreviousFile::apply(Logger& logger) {
    return logger.previousFile();
}

const char* GetPath::apply(Logger& logger) {
    return logger.absolutePath();
}

const char* GetPreviousPath::apply(Logger& logger) {
    return logger.previousPath();
}

}  // namespace quillet::families
