/*
 * Turns a failure's cause and number into one English sentence, built in a single block that each
 * new failure overwrites from its start. The recording functions get that block from reasonBlock,
 * which acquires it on first use, and record nothing when there is none. They append through a
 * ReasonWriter, which cuts what does not fit and ends the text when it goes out of scope.
 * lastReason hands out the same block, and releaseReasonStorage gives it back. Nothing here takes
 * a lock, so calls must not overlap.
 */
#include "logger/reasons.h"

#include <cstddef>
#include <cstring>

#include "format/utf8_cut.h"
#include "logger/decimal.h"
#include "logger/engine_storage.h"
#include "logger/log_path.h"
#include "platform/no_code_at_load.h"
#include "platform/system_error.h"

namespace quillet {

namespace {

// Room for a long path and a cause; a longer name is cut to leave room for the cause.
constexpr std::size_t kRoom = 1024;
// A name cut at this length and its ": " leave 1023 - 768 - 2 = 253 bytes for the cause.
constexpr std::size_t kLongestName = 768;

// Shared by wordsFor and Cause::NoMemory, so that both failures read the same.
constexpr const char* kOutOfMemory = "out of memory";

// The words each of the system's causes is told in, the same whatever the system.
const char* wordsFor(platform::SystemCause cause) {
    using platform::SystemCause;
    // Without a default case, a compiler that checks switches over enums can point out a cause
    // added without words. Unknown, or a value not listed, reaches the general words at the end.
    switch (cause) {
        case SystemCause::Unknown:
            break;
        case SystemCause::DiskFull:
            return "no space left on the disk";
        case SystemCause::QuotaUsedUp:
            return "the disk quota is used up";
        case SystemCause::PermissionDenied:
            return "permission denied";
        case SystemCause::ReadOnlyDisk:
            return "the disk is read-only";
        case SystemCause::NoSuchFolder:
            return "a folder on the way does not exist";
        case SystemCause::NotAFolder:
            return "a part of the path is not a folder";
        case SystemCause::IsAFolder:
            return "the name is that of a folder";
        case SystemCause::NameTooLong:
            return "the name is too long";
        case SystemCause::TooManyLinks:
            return "too many symbolic links on the way";
        case SystemCause::TooManyOpenFiles:
            return "too many open files";
        case SystemCause::FileTooLarge:
            return "the file is too large for the system's limit";
        case SystemCause::PipeWithoutReader:
            return "a pipe with no reader";
        case SystemCause::PipeFull:
            return "the pipe is full";
        case SystemCause::PipeBusy:
            return "the pipe is busy";
        case SystemCause::InputOutputError:
            return "the disk reported an input/output error";
        case SystemCause::FileInUse:
            return "the file is in use";
        case SystemCause::HeldByAnotherProgram:
            return "another program holds the file";
        case SystemCause::OutOfMemory:
            return kOutOfMemory;
        case SystemCause::NameNotTaken:
            return "the system does not take this name or file";
        case SystemCause::DifferentDisks:
            return "the files are on different disks";
    }
    return "the system refused";
}

struct ReasonStorage {
    char* text;
    std::size_t granted;
};
// The storage starts as zeros, null text meaning that no block is held, and needs no destructor:
// releaseReasonStorage must be called to give the block back.
static_assert(kNoCodeAtLoadOrUnload<ReasonStorage>);
ReasonStorage reasonStorage;

// Appends to the reason's block, never past its end.
class ReasonWriter {
  public:
    explicit ReasonWriter(char* out) : out_(out) {}
    // The NUL is written only here, so a reason is complete once its writer has gone out of scope.
    ~ReasonWriter() { out_[length_] = '\0'; }
    ReasonWriter(const ReasonWriter&) = delete;
    ReasonWriter& operator=(const ReasonWriter&) = delete;

    void add(const char* text, std::size_t length) {
        // One byte stays reserved for the NUL. length_ never exceeds kRoom - 1, so the subtraction
        // cannot wrap: with 1020 bytes used, a piece of 10 is cut to 3 and whatever follows to 0.
        if (length > kRoom - 1 - length_) length = kRoom - 1 - length_;
        std::memcpy(out_ + length_, text, length);
        length_ += length;
    }
    void add(const char* text) { add(text, std::strlen(text)); }
    // As a script shows an int: "-1".
    void addSignedNumber(int32_t number) {
        if (number < 0) add("-");
        // Negated as unsigned because the lowest int32_t has no positive counterpart: -2147483648
        // becomes the bits of 2147483648, which addNumber prints as such.
        addNumber(number < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(number)) : number);
    }
    void addNumber(int32_t number) {
        char digits[kMostDecimalDigits];
        // As unsigned: Windows error numbers above 2^31 are shown as the system shows them.
        add(digits, writeDecimal(digits, static_cast<uint32_t>(number)));
    }
    void addName(const char* name) {
        std::size_t length = std::strlen(name);
        // Only a name longer than the limit is cut, so name[kLongestName] is still one of its
        // bytes; it tells whether the cut would fall inside a character.
        if (length > kLongestName) {
            length = format::lengthBeforeSplitCharacter(
                name, kLongestName, static_cast<unsigned char>(name[kLongestName]));
        }
        add(name, length);
        add(": ");
    }
    // The system's cause and its number: "no space left on the disk (errno 28)".
    void addSystemCause(int32_t number) {
        add(wordsFor(platform::systemCause(number)));
        addSystemNumber(number);
    }
    // The engine's interface version: " (interface 26)".
    void addInterface(int32_t version) {
        add(" (interface ");
        addNumber(version);
        add(")");
    }
    // " (errno 28)"
    void addSystemNumber(int32_t number) {
        add(" (");
        add(platform::errorNumberName());
        add(" ");
        addNumber(number);
        add(")");
    }

  private:
    char* out_;
    std::size_t length_ = 0;
};

// The block, had at the first failure; null when no storage can be had, and then the failure
// goes untold rather than told in memory a 64-bit engine cannot read.
char* reasonBlock() {
    if (!reasonStorage.text) {
        std::size_t granted = 0;
        char* block = acquireEngineStorage(kRoom, granted);
        if (!block) return nullptr;
        // The granted size is kept because releasing the block needs it; writers go by kRoom
        // alone.
        reasonStorage = {block, granted};
    }
    return reasonStorage.text;
}

// Adds just the token that begins the name, not the path after it. The name is passed on
// unchecked, so a cause that mentions a token must come with a name.
void addToken(ReasonWriter& reason, const char* name) {
    reason.add(name, locationTokenLength(name));
}

}  // namespace

// The system's number arrives inside `failure` and is not asked of the system here, so acquiring
// the block first cannot change it.
void recordReason(const char* name, const Failure& failure) {
    char* block = reasonBlock();
    if (!block) return;
    ReasonWriter reason(block);
    if (name) reason.addName(name);
    switch (failure.cause) {
        case Cause::System:
            reason.addSystemCause(failure.number);
            break;
        case Cause::NoMemory:
            reason.add(kOutOfMemory);
            break;
        case Cause::EmptyText:
            reason.add("the name is empty");
            break;
        case Cause::NoResolver:
            // For this cause the number is the engine's interface version, and zero or less means
            // there is no engine.
            if (failure.number > 0) {
                reason.add("this engine cannot resolve ");
                addToken(reason, name);
                reason.addInterface(failure.number);
            } else {
                reason.add("no engine is there to resolve ");
                addToken(reason, name);
            }
            break;
        case Cause::NoPathFromEngine:
            reason.add("the engine gave no path for ");
            addToken(reason, name);
            break;
        case Cause::NamesFolder:
            reason.add(wordsFor(platform::SystemCause::IsAFolder));
            // The system's number, for support, when it was the system that said so.
            if (failure.number != 0) reason.addSystemNumber(failure.number);
            break;
        case Cause::LeavesLocation:
            reason.add("the name leads out of ");
            addToken(reason, name);
            break;
        case Cause::FolderNotMade:
            reason.add("a folder on the way could not be made: ");
            reason.addSystemCause(failure.number);
            break;
        case Cause::NoSuchMode:
            reason.add("the mode is ");
            // Signed, because the mode is a script's int: addNumber alone would show -1 as
            // 4294967295.
            reason.addSignedNumber(failure.number);
            reason.add(", none of LOG_OVERWRITE (0), LOG_APPEND (1), LOG_NEW_RUN (2)");
            break;
        case Cause::NoLoggerNamed:
            reason.add("no logger has this name");
            break;
        case Cause::NoLoggerWithId:
            reason.add("no logger has the id ");
            reason.addSignedNumber(failure.number);
            break;
        case Cause::NoActiveLogger:
            reason.add("no logger is active");
            break;
        case Cause::NoLoggerType:
            if (failure.number > 0) {
                reason.add("this engine has no Logger type");
                reason.addInterface(failure.number);
            } else {
                reason.add("no engine is there for the Logger type");
            }
            break;
        // A failure that holds no cause of its own tells no more than that.
        case Cause::None:
        case Cause::NoFile:
            reason.add("the logger has no file");
            break;
    }
}

namespace {

// "<name>: <doing> <numberedName> was refused<then>: <the system's cause>".
void recordMoveRefused(const char* name, const char* doing, const char* numberedName,
                       const char* then, int32_t number) {
    // The name must not be null here, unlike in recordReason. With "game.log", "retiring it to ",
    // "game.1.log" and an empty `then`, the text begins "game.log: retiring it to game.1.log was
    // refused: ".
    char* block = reasonBlock();
    if (!block) return;
    ReasonWriter reason(block);
    reason.addName(name);
    reason.add(doing);
    reason.add(numberedName);
    reason.add(" was refused");
    reason.add(then);
    reason.add(": ");
    reason.addSystemCause(number);
}

}  // namespace

void recordRotationRefused(const char* name, const char* numberedName, int32_t number) {
    if (numberedName) {
        recordMoveRefused(name, "retiring it to ", numberedName, "", number);
    } else {
        // Deleting has no target name, and an empty text is passed for it since add measures its
        // argument with strlen and cannot take null.
        recordMoveRefused(name, "deleting it to start afresh", "", "", number);
    }
}

// `numberedName` must not be null: there is no wording here for a deletion. The consequence goes
// before the colon, so the system's cause still ends the sentence.
void recordEarlierRunNotKept(const char* name, const char* numberedName, int32_t number) {
    recordMoveRefused(name, "keeping the last run's lines as ", numberedName,
                      ", so the file was emptied", number);
}

// Never null. A pointer taken before the first failure is to the constant empty text and does not
// show later reasons; one taken afterwards is to the block and does.
const char* lastReason() {
    return reasonStorage.text ? reasonStorage.text : "";
}

void releaseReasonStorage() {
    if (!reasonStorage.text) return;
    releaseEngineStorage(reasonStorage.text, reasonStorage.granted);
    // Cleared so that a second release does nothing, lastReason answers "" again, and a later
    // failure would acquire a new block instead of writing to the released one.
    reasonStorage = {};
}

}  // namespace quillet
