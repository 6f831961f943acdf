#include "logger/final_write.h"

#include <cstring>

#include "logger/line_end.h"
#include "logger/logger.h"

namespace quillet {

namespace {

constexpr std::size_t textLength(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// The stop marker ends in these dashes; the event goes in front of them.
constexpr const char* kClosingDashes = " ----";
constexpr std::size_t kStopMarkerLength = textLength(Logger::kStopMarker);
constexpr std::size_t kClosingLength = textLength(kClosingDashes);

constexpr bool endsInClosingDashes(const char* marker, std::size_t length) {
    for (std::size_t i = 0; i < kClosingLength; ++i) {
        if (marker[length - kClosingLength + i] != kClosingDashes[i]) return false;
    }
    return true;
}
static_assert(endsInClosingDashes(Logger::kStopMarker, kStopMarkerLength));

// Lines for one file, gathered in an area of its own (on the stack the handler runs on) and
// handed to the system with nothing but its write call, however long a line is. Once the
// system refuses bytes, nothing more is written.
class FinalWriter {
  public:
    explicit FinalWriter(platform::FileHandle file) : file_(file) {}
    FinalWriter(const FinalWriter&) = delete;
    FinalWriter& operator=(const FinalWriter&) = delete;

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

constexpr const char* kCrashOpening = " (crash: ";
constexpr const char* kSignalOpening = " (signal: ";

}  // namespace

NamedStopMarker::NamedStopMarker(platform::FatalKind kind, const char* name) {
    add(Logger::kStopMarker, kStopMarkerLength - kClosingLength);
    add(kind == platform::FatalKind::Crash ? kCrashOpening : kSignalOpening);
    add(name);
    add(")");
    add(kClosingDashes);
    text_[length_] = '\0';
}

void NamedStopMarker::add(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length && text[i] && length_ + 1 < sizeof text_; ++i) {
        text_[length_++] = text[i];
    }
}

void NamedStopMarker::add(const char* text) {
    add(text, sizeof text_);
}

bool NamedStopMarker::isOne(const char* line, std::size_t length) {
    const std::size_t front = kStopMarkerLength - kClosingLength;
    if (length < front + kClosingLength + 2 || std::memcmp(line, Logger::kStopMarker, front) != 0 ||
        !endsInClosingDashes(line, length) || line[length - kClosingLength - 1] != ')') {
        return false;
    }
    const char* opening = line + front;
    const std::size_t rest = length - front;
    constexpr const char* kOpenings[] = {kCrashOpening, kSignalOpening};
    for (const char* kind : kOpenings) {
        const std::size_t kindLength = textLength(kind);
        // A name of at least one byte between the opening and the ')'.
        if (rest > kindLength + 1 + kClosingLength && std::memcmp(opening, kind, kindLength) == 0) {
            return true;
        }
    }
    return false;
}

void Logger::finalWrite(const NamedStopMarker& marker) {
    if (!file_.isOpen()) return;
    if (file_.finalWriteHeld()) {
        FinalWriter writer(file_.handle());
        lines_.forEachPublished(
            [&writer](const char* text, std::size_t bytes) { writer.addLine(text, bytes); });
        if (status_) writer.addLine(marker.text(), marker.length());
        writer.flush();
    }
    file_.abandon();
}

void Logger::writeOutAtException() {
    if (file_.isOpen() && file_.flush() && moveEachLineToFileBuffer<true>()) file_.flush();
    exceptionNoted_ = true;
    linesAtException_ = lines_.used();
    sizeAtException_ = file_.isOpen() ? file_.countedSize() : 0;
}

bool Logger::recordedSinceException() const {
    const uint64_t size = file_.isOpen() ? file_.countedSize() : 0;
    return !exceptionNoted_ || lines_.used() != linesAtException_ || size != sizeAtException_;
}

}  // namespace quillet
