#include "output_status.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "exit_status.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillet::run {

namespace {

// Why the output first failed; 0 while it has not.
int outputError = 0;

bool noteFailure() {
    if (outputError == 0) outputError = errno != 0 ? errno : EIO;
    return false;
}

}  // namespace

void ignoreBrokenPipes() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool outputWritten(std::ostream& out) {
    if (outputError != 0) return false;
    out.flush();
    if (!out || std::fflush(stdout) != 0 || std::ferror(stdout)) return noteFailure();
    return true;
}

int finishOutput(int status) {
    if (outputWritten(std::cout)) {
        // A file system may report a failed write only when the file is closed. Nothing is
        // buffered any more: what writes to stdout after this writes nothing.
#ifdef _WIN32
        const int closed = _close(_fileno(stdout));
#else
        const int closed = close(STDOUT_FILENO);
#endif
        if (closed == 0 || errno == EBADF) return status;
        noteFailure();
    }
    if (outputError == EPIPE) return kExitFailed;
    fail(std::string("cannot write its output: ") + std::strerror(outputError));
    return kExitFailed;
}

}  // namespace quillet::run
