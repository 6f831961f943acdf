#include "logger/crash_writer.h"

#include <cstring>

#include "logger/line_end.h"
#include "logger/logger.h"

namespace quillet {

void CrashWriter::addLine(const char* text, std::size_t length) {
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

void CrashWriter::add(const char* text, std::size_t length) {
    if (textBytes(text, length) > kAreaBytes - used_) flush();
    used_ = static_cast<std::size_t>(copyText(area_ + used_, text, length) - area_);
}

bool CrashWriter::flush() {
    if (!refused_ && used_ > 0) refused_ = !platform::writeAll(file_, area_, used_);
    used_ = 0;
    return !refused_;
}

void Logger::writeOutAfterCrash(const char* marker, std::size_t length) {
    if (!file_.isOpen()) return;
    // The held bytes first: they may begin with the rest of a line the system took a part of.
    if (file_.writeHeldAfterCrash()) {
        CrashWriter writer(file_.handle());
        lines_.forEachPublished(
            [&writer](const char* text, std::size_t bytes) { writer.addLine(text, bytes); });
        if (status_) writer.addLine(marker, length);
        writer.flush();
    }
    // Written once: anything later (the module's clean-up at exit) leaves the file alone.
    file_.abandon();
}

}  // namespace quillet
