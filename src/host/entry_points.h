// The entry points that the engine, the editor and the loader find by their exported names.
#pragma once

#include <cstdint>

#include "host/ags_interface.h"

#ifdef _WIN32
#define QUILLET_EXPORT __declspec(dllexport)
#else
#define QUILLET_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

QUILLET_EXPORT void AGS_EngineStartup(quillet::host::IAGSEngine* engine);
QUILLET_EXPORT intptr_t AGS_EngineOnEvent(int event, intptr_t data);
QUILLET_EXPORT const char* AGS_GetPluginName();
QUILLET_EXPORT int AGS_PluginV2();

QUILLET_EXPORT int AGS_EditorStartup(quillet::host::IAGSEditor* editor);
QUILLET_EXPORT void AGS_EditorShutdown();
QUILLET_EXPORT void AGS_EditorProperties(void* parentWindow);
QUILLET_EXPORT int AGS_EditorSaveGame(char* buffer, int bufferSize);
QUILLET_EXPORT void AGS_EditorLoadGame(char* buffer, int bufferSize);

}  // extern "C"
