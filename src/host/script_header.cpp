/*
 * Builds the text that declares the module's constants, functions and Logger type to game scripts.
 * Three tables are walked in turn: the constants become `#define` lines, the functions `import`
 * lines, and the members the body of a struct. Every line goes through one HeaderWriter, which
 * keeps the position in the caller's buffer and refuses all further lines once one did not fit.
 * The text for the editor is composed on the first request into a static buffer and handed out
 * from there afterwards.
 */
#include "host/script_header.h"

#include <cstdio>

#include "host/logger_type.h"
#include "host/script_functions.h"
#include "logger/log_constants.h"

namespace quillet::host {

namespace {

struct HeaderConstant {
    const char* name;
    int32_t value;
    const char* text;  // when set, stands for the value
};

// `#name` gives the spelling and the bare `name` its value, so a constant's text and number cannot
// drift apart.
#define QUILLET_CONSTANT(name) \
    { #name, name, nullptr }

const HeaderConstant kHeaderConstants[] = {
    QUILLET_CONSTANT(LOG_TRUE),
    QUILLET_CONSTANT(LOG_FALSE),
    {"LOG_BOOL", 0, "short"},  // the type of the status arguments
    QUILLET_CONSTANT(LOG_DEFAULT_BUFFER_LINES),
    QUILLET_CONSTANT(LOG_MAX_BUFFER_LINES),
    QUILLET_CONSTANT(LOG_ID_START),
    QUILLET_CONSTANT(LOG_OPT_NONE),
    QUILLET_CONSTANT(LOG_OPT_DATE),
    QUILLET_CONSTANT(LOG_OPT_TIME),
    QUILLET_CONSTANT(LOG_OPT_PREFIX),
    QUILLET_CONSTANT(LOG_OPT_FLUSH),
    QUILLET_CONSTANT(LOG_OPT_USE_LOCALE),
    QUILLET_CONSTANT(LOG_OPT_LEVEL),
    QUILLET_CONSTANT(LOG_OPT_ENGINE),
    QUILLET_CONSTANT(LOG_OPT_MSEC),
    QUILLET_CONSTANT(LOG_OPT_ROOM),
    QUILLET_CONSTANT(LOG_OPT_FRAME),
    QUILLET_CONSTANT(LOG_LEVEL_DEBUG),
    QUILLET_CONSTANT(LOG_LEVEL_INFO),
    QUILLET_CONSTANT(LOG_LEVEL_WARN),
    QUILLET_CONSTANT(LOG_LEVEL_ERROR),
    QUILLET_CONSTANT(LOG_LEVEL_FATAL),
    QUILLET_CONSTANT(LOG_OK),
    QUILLET_CONSTANT(LOG_PARAM_ERROR),
    QUILLET_CONSTANT(LOG_SYS_ERROR),
    QUILLET_CONSTANT(LOG_INVALID_MODE),
    QUILLET_CONSTANT(LOG_NOT_FOUND),
    QUILLET_CONSTANT(LOG_NOT_ENABLED),
    QUILLET_CONSTANT(LOG_PREFIX_NOT_FOUND),
    QUILLET_CONSTANT(LOG_LEVEL_IGNORED),
    QUILLET_CONSTANT(LOG_OVERWRITE),
    QUILLET_CONSTANT(LOG_APPEND),
    QUILLET_CONSTANT(LOG_NEW_RUN),
    QUILLET_CONSTANT(LOG_RUN_NONE),
    QUILLET_CONSTANT(LOG_RUN_STOPPED),
    QUILLET_CONSTANT(LOG_RUN_CRASHED),
    QUILLET_CONSTANT(LOG_RUN_CUT),
};

#undef QUILLET_CONSTANT

class HeaderWriter {
  public:
    HeaderWriter(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

    // One whole line, or, once a line does not fit, none from then on: a header cut short
    // ends at a line's end.
    template <class... Args>
    void line(const char* format, Args... args) {
        if (full_) return;
        // At least 1: a line is kept only when it is shorter than the room, so its NUL fits too.
        const std::size_t room = capacity_ - used_;
        const int written = std::snprintf(out_ + used_, room, format, args...);
        // snprintf answers the length the whole line needs, without the NUL. With 10 bytes of
        // room, a line of 10 characters answers 10 but only 9 were stored, so equality counts as
        // not fitting.
        if (written < 0 || static_cast<std::size_t>(written) >= room) {
            // Takes back the part of the line snprintf did store.
            out_[used_] = '\0';
            full_ = true;
            return;
        }
        // The NUL is not counted, so the next line overwrites it.
        used_ += static_cast<std::size_t>(written);
    }

    std::size_t used() const { return used_; }

  private:
    char* out_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool full_ = false;
};

// Large enough for the whole header; composition stops, rather than overruns, if it grows.
constexpr std::size_t kHeaderCapacity = 16384;
char headerText[kHeaderCapacity];

}  // namespace

std::size_t composeScriptHeader(const ScriptFunctionTable& functions, char* out,
                                std::size_t capacity, const ScriptMemberTable& members) {
    // Without room for even the NUL, nothing may be written.
    if (capacity == 0) return 0;
    out[0] = '\0';
    HeaderWriter writer(out, capacity);
    for (const HeaderConstant& constant : kHeaderConstants) {
        if (constant.text) {
            writer.line("#define %s %s\r\n", constant.name, constant.text);
        } else {
            writer.line("#define %s %d\r\n", constant.name, static_cast<int>(constant.value));
        }
    }
    for (const ScriptFunction& function : functions) {
        if (function.tooltip) writer.line("/// %s\r\n", function.tooltip);
        writer.line("import %s %s(%s);\r\n", function.result, function.name, function.parameters);
    }
    if (members.count > 0) {
        writer.line("builtin managed struct %s {\r\n", kLoggerTypeName);
        for (const ScriptMember& member : members) {
            // Unlike a function's tooltip, this one is not tested for null: each member row needs
            // one.
            writer.line("  /// %s\r\n", member.tooltip);
            writer.line("  import %s;\r\n", member.declaration);
        }
        writer.line("%s", "};\r\n");
    }
    return writer.used();
}

const char* scriptHeader() {
    // Static storage starts zeroed, so an empty first byte means not composed yet.
    if (headerText[0] == '\0') {
        composeScriptHeader(kScriptFunctions, headerText, kHeaderCapacity, kLoggerMembers);
    }
    return headerText;
}

}  // namespace quillet::host
