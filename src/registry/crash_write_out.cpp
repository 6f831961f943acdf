// The write-out after a crash, from the system's report of it to the bytes on disk:
//
// 1. The system reports the crash: a fatal signal on POSIX, an exception nothing handled or
//    abort() on Windows (platform/signals_*.cpp catch them, on a stack of their own for a
//    signal). A signal that ends the process without a crash (SIGHUP, SIGTERM...) takes the
//    same path, with its own marker.
// 2. The reaction the host set there (host/crash_handlers.cpp) is writeOutAllLoggersAfterCrash
//    below, called with the crash's name. From here on everything is async-signal-safe: no
//    allocation, no lock that could be held by the code interrupted, no C library stream.
// 3. Only the first crash writes (crashWrittenOut). It claims the lock it shares with the
//    calling thread's changes (logger/crash_shared_lock.h): a change on another thread is
//    waited for a little, a change on this very thread cannot be and is read as it stands.
// 4. The registry's list is walked without locks (LoggerList::forEachOnce); each piece it and
//    each logger read is published in an order that keeps it whole for a reader that
//    interrupts its writer (logger/publishing.h).
// 5. For each logger with a file (writeOutAfterCrash): first the bytes its file still holds,
//    which may begin with the rest of a line the system took a part of
//    (LogFile::writeHeldAfterCrash); then its buffered lines, oldest first
//    (LineBuffer::forEachPublished); then, for a logger that is on, the crash marker naming
//    the cause. They are gathered in an area on the handler's stack (CrashWriter) and handed
//    to the system's write call (platform::writeAll); once the system refuses bytes nothing
//    more is written to that file, so that no line follows a cut one.
// 6. The file is then taken from the logger (LogFile::abandon): the module's clean-up at exit,
//    which may still run, leaves it alone. The system's crash goes on as it would have.
#include "registry/crash_write_out.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "logger/crash_shared_lock.h"
#include "logger/line_end.h"
#include "logger/logger.h"
#include "platform/file.h"
#include "registry/logger_registry.h"

namespace quillet {

namespace {

std::atomic<bool> crashWrittenOut{false};

// The stop marker after a crash names its cause: "---- Log Stopped (crash: SIGSEGV) ----", and
// after another signal that ended the process, "---- Log Stopped (signal: SIGHUP) ----".
constexpr const char* kCrashMarkerOpening = "---- Log Stopped (crash: ";
constexpr const char* kSignalMarkerOpening = "---- Log Stopped (signal: ";
constexpr const char* kCrashMarkerClosing = ") ----";

// The crash marker, composed in place: nothing a signal handler may not call.
class CrashMarker {
  public:
    CrashMarker(platform::FatalKind kind, const char* cause) {
        add(kind == platform::FatalKind::Crash ? kCrashMarkerOpening : kSignalMarkerOpening);
        add(cause);
        add(kCrashMarkerClosing);
    }
    const char* text() const { return text_; }
    std::size_t length() const { return length_; }

  private:
    // Stops at 96 bytes and writes no terminating NUL, so the text is usable only together with
    // length(). A very long cause pushes out the closing part.
    void add(const char* text) {
        while (*text && length_ < sizeof text_) text_[length_++] = *text++;
    }

    char text_[96];
    std::size_t length_ = 0;
};

// Lines for one file, gathered in an area of its own (on the stack the handler runs on) and
// handed to the system with nothing but its write call, however long a line is. Once the
// system refuses bytes, nothing more is written.
class CrashWriter {
  public:
    explicit CrashWriter(platform::FileHandle file) : file_(file) {}
    CrashWriter(const CrashWriter&) = delete;
    CrashWriter& operator=(const CrashWriter&) = delete;

    void addLine(const char* text, std::size_t length) {
        while (length > kPiece) {
            add(text, kPiece);
            text += kPiece;
            length -= kPiece;
        }
        add(text, length);
        if (kLineEndBytes > kAreaBytes - used_) flush();
        std::memcpy(area_ + used_, kLineEnd, kLineEndBytes);
        used_ += kLineEndBytes;
    }

    // Hands what is gathered to the system; false once it has refused anything.
    bool flush() {
        if (!refused_ && used_ > 0) refused_ = !platform::writeAll(file_, area_, used_);
        used_ = 0;
        return !refused_;
    }

  private:
    static constexpr std::size_t kAreaBytes = 4096;
    // A piece of text takes at most twice its length in the file (every byte a line feed).
    static constexpr std::size_t kPiece = kAreaBytes / 2;

    void add(const char* text, std::size_t length) {
        if (textBytes(text, length) > kAreaBytes - used_) flush();
        used_ = static_cast<std::size_t>(copyText(area_ + used_, text, length) - area_);
    }

    platform::FileHandle file_;
    bool refused_ = false;
    std::size_t used_ = 0;
    char area_[kAreaBytes];
};

}  // namespace

void writeOutAfterCrash(Logger& logger, const char* marker, std::size_t length) {
    LogFile& file = logger.file_;
    if (!file.isOpen()) return;
    if (file.writeHeldAfterCrash()) {
        CrashWriter writer(file.handle());
        logger.lines_.forEachPublished(
            [&writer](const char* text, std::size_t bytes) { writer.addLine(text, bytes); });
        if (logger.status_) writer.addLine(marker, length);
        writer.flush();
    }
    file.abandon();
}

bool crashWriteOutCalled() {
    return crashWrittenOut.load();
}

void writeOutAllLoggersAfterCrash(platform::FatalKind kind, const char* cause) {
    if (crashWrittenOut.exchange(true)) return;
    const CrashAccess access = claimForCrash();
    if (access == CrashAccess::Refused) return;
    const CrashMarker marker(kind, cause);
    loggerRegistry().loggers().forEachOnce(
        [&marker](Logger& logger) { writeOutAfterCrash(logger, marker.text(), marker.length()); });
    releaseAfterCrash(access);
}

}  // namespace quillet
