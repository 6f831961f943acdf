// Rotation: a log file past its size limit makes way for a fresh one under its name, its older
// parts kept under numbered names, the newest first: "game.log", then "game.1.log",
// "game.2.log"... up to as many as are kept. Loggers see none of it: their lines go on into the
// fresh file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logger/log_file.h"

namespace quillet {

// The highest number a file bears: each takes one digit.
constexpr int32_t kMostNumberedFiles = 9;

// The room the numbered names of a path of `length` bytes take, two at a time (the name a file
// has and the one it moves to), each at most ".9" longer than the path.
constexpr std::size_t numberedNamesRoom(std::size_t length) {
    return 2 * (length + 3);
}

// Moves the file at `path` (`length` bytes) out of the way of a fresh one: the numbered files
// from `filesKept` - 1 down to 1 each take the next number (the one that bore `filesKept` is
// replaced; a number no file bears moves nothing), then the file itself becomes number 1, or,
// with `filesKept` 0, is deleted. `room` holds numberedNamesRoom(length) bytes. Every handle
// on the file must be closed first, as Windows renames no file open without leave to. False
// when that last step is refused: the file is where it was, the system's number for why is
// where the system left it, and `refusedName` is the last part of the name the file was to
// take ("game.1.log", in `room`), or null when deleting it was refused.
bool shiftNumberedFiles(const char* path, std::size_t length, int32_t filesKept, char* room,
                        const char*& refusedName);

// Deletes the numbered files of `path` from `first` to kMostNumberedFiles, those that are there:
// what a count of files kept below `first` keeps no more. `room` as for shiftNumberedFiles.
void removeNumberedFiles(const char* path, std::size_t length, int32_t first, char* room);

// `name` (`length` bytes) with ".N" before its extension, or at its end when it has none, in
// `out`, which has room for `length` + 3 bytes: "game.log" numbered 1 is "game.1.log". A path
// the system opens ends its folders' names with the system's separators; a name a script gives
// with a location token, with either slash (`eitherSlash`), as the engines take it.
void numberedName(char* out, const char* name, std::size_t length, int32_t number,
                  bool eitherSlash = false);

// Rotates the file that `file` has open, for every LogFile open on it: each hands the system
// what it holds (bytes it refuses stay held, for the fresh file) and closes its handle, the
// files shift (shiftNumberedFiles), and each opens its path again
// (LogFile::reopenAfterRotation), counting one retirement more (LogFile::retirements). False
// when the file was not rotated: the LogFiles go on in it
// then, `refusedName` and `file`'s failure telling why; each LogFile whose reopening is
// refused is left without a file, its failure telling why.
bool rotate(LogFile& file, int32_t filesKept, const char*& refusedName);

}  // namespace quillet
