// The engine's release, as its GetEngineVersion tells it ("3.6.2.6"), and what follows from it
// for the results the module hands back. The interface version cannot tell the releases that
// matter here apart (every 3.6.2 update reports 30); the release text can.
#pragma once

#include <cstdint>

namespace quillet::host {

// Up to four numbers, major first; parts the text leaves out count as 0.
struct EngineRelease {
    bool known;
    int32_t parts[4];
};

// The release in `text`: numbers joined by dots, at least two of them ("3.6", "3.6.1.35"),
// anything after the last number that is neither a digit nor a dot ignored. Unknown for null
// and for a text that does not begin so.
EngineRelease readEngineRelease(const char* text);

// Whether the release is `major.minor.patch.build` or later; an unknown one is not.
bool isAtLeast(const EngineRelease& release, int32_t major, int32_t minor, int32_t patch,
               int32_t build);

// Whether an engine of `release` built with pointers of `pointerBytes` keeps a plugin
// function's result to its low 32 bits, unless the call set the engine's return value itself
// (RegisterManagedObject, RegisterUnserializedObject, GetManagedObjectAddressByKey,
// CreateScriptString do): every 64-bit engine before 3.6.2.7, and one whose release cannot be
// read, which is taken for an old one. From 3.6.2.7 a result with any of its upper 32 bits set
// is kept as a pointer.
bool keepsResultsTo32Bits(const EngineRelease& release, unsigned pointerBytes);

}  // namespace quillet::host
