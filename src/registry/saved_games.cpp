#include "registry/saved_games.h"

#include <cstdint>
#include <cstdlib>

#include "logger/log_constants.h"
#include "registry/logger_allocation.h"
#include "registry/saved_state.h"

namespace quillet::saved {

namespace {

// What the restore makes of each saved logger: a registered one it keeps, or a fresh record,
// and the settings it gives each.
class RestorePlan {
  public:
    explicit RestorePlan(SavedState& state) : state_(state) {}
    ~RestorePlan() {
        // What apply did not take: the restore did not happen. Fresh records still here were
        // never registered.
        for (int32_t i = 0; i < prepared_; ++i) {
            LineBuffer::releaseSlots(slots_[i]);
            if (fresh_[i]) destroyLogger(loggers_[i]);
        }
        std::free(loggers_);
    }
    RestorePlan(const RestorePlan&) = delete;
    RestorePlan& operator=(const RestorePlan&) = delete;

    // Everything that could fail but the files' opening; nothing registered changes.
    bool prepare() {
        const int32_t count = state_.count;
        if (count == 0) return loggerRegistry().reserveForRestore(0, 0, 0);
        const std::size_t each = sizeof(Logger*) + sizeof(void*) + sizeof(bool);
        loggers_ = static_cast<Logger**>(std::calloc(static_cast<std::size_t>(count), each));
        if (!loggers_) return false;
        slots_ = reinterpret_cast<void**>(loggers_ + count);
        fresh_ = reinterpret_cast<bool*>(slots_ + count);
        for (; prepared_ < count; ++prepared_) {
            if (!prepareOne(prepared_)) {
                ++prepared_;  // its record, if it got one, goes with the others
                return false;
            }
        }
        return loggerRegistry().reserveForRestore(count, state_.loggers[0].id, state_.nextId - 1);
    }

    void apply() {
        const int32_t count = state_.count;
        Logger* active = nullptr;
        for (int32_t i = 0; i < count; ++i) {
            if (state_.loggers[i].id == state_.activeId) active = loggers_[i];
            if (fresh_[i]) continue;
            loggers_[i]->moveLinesToFileBuffer();
            applySettings(i);
        }
        loggerRegistry().adoptRestored(loggers_, count, active, state_.nextId - 1);
        for (int32_t i = 0; i < count; ++i) {
            if (!fresh_[i]) continue;
            // Registered now: the destructor leaves it be.
            fresh_[i] = false;
            // Without a file when this fails, as a logger whose file failed is.
            loggers_[i]->open(state_.loggers[i].name.text, true, LOG_APPEND);
            applySettings(i);
        }
        markEveryLoggerRestored();
    }

  private:
    // Whatever giving the settings needs that could fail (memory). A fresh record, not
    // registered yet, may change at will: it gets its buffer here, and its file limit before
    // its file opens, so that the opening rotates a file already past the saved limit, as any
    // opening does. A registered logger keeps its lines and its buffer until applySettings,
    // which writes them out and gives it the slots had here, when it needs new ones.
    bool prepareOne(int32_t i) {
        SavedLogger& saved = state_.loggers[i];
        const SavedSettings& settings = saved.settings;
        Logger* alive = loggerRegistry().findLoggerById(saved.id);
        fresh_[i] = !(alive && alive->scriptName().equals(saved.name.text, saved.name.length));
        Logger* logger = alive;
        if (fresh_[i]) {
            logger = loggers_[i] = makeLogger(saved.id);
            if (!logger) {
                fresh_[i] = false;  // nothing to destroy
                return false;
            }
            logger->reset();
            if (!logger->lines().exists() || !logger->nameBeforeOpening(saved.name.text)) {
                return false;
            }
            logger->setBufferLines(settings.bufferLines);
            if (!logger->lines().exists()) return false;
            logger->setFileLimit(settings.fileLimitKilobytes, settings.filesKept);
        } else {
            loggers_[i] = alive;
            if (logger->bufferLines() != settings.bufferLines || !logger->lines().exists()) {
                slots_[i] = LineBuffer::makeSlots(settings.bufferLines);
                if (!slots_[i]) return false;
            }
        }
        return logger->reservePrefix(settings.prefix.length);
    }

    // After prepareOne, nothing here can fail.
    void applySettings(int32_t i) {
        Logger& logger = *loggers_[i];
        const SavedSettings& settings = state_.loggers[i].settings;
        logger.setStatus(settings.status);
        logger.setOptions(settings.options);
        logger.setBaseLevel(settings.baseLevel);
        if (slots_[i]) {
            logger.setBufferLines(settings.bufferLines, slots_[i]);
            slots_[i] = nullptr;
        }
        logger.restorePrefix(settings.prefix.text);
        logger.setFileLimit(settings.fileLimitKilobytes, settings.filesKept);
    }

    SavedState& state_;
    Logger** loggers_ = nullptr;
    void** slots_ = nullptr;
    bool* fresh_ = nullptr;
    int32_t prepared_ = 0;
};

}  // namespace

const char* saveLoggers(ByteSink sink, void* context) {
    const LoggerRegistry& registry = loggerRegistry();
    for (Logger* logger : registry.loggers()) {
        if (logger->hasFile()) logger->force();
    }
    std::size_t length = 0;
    unsigned char* bytes = encodeState(registry, length);
    if (!bytes) return kMemoryRanOut;
    const bool taken = sink(bytes, length, context);
    std::free(bytes);
    return taken ? nullptr : "the engine did not take every byte";
}

const char* restoreLoggers(const unsigned char* bytes, std::size_t length) {
    SavedState state;
    if (const char* refusal = decodeState(bytes, length, state)) return refusal;
    RestorePlan plan(state);
    if (!plan.prepare()) return kMemoryRanOut;
    plan.apply();
    return nullptr;
}

void markEveryLoggerRestored() {
    for (Logger* logger : loggerRegistry().loggers()) logger->markRestored();
}

}  // namespace quillet::saved
