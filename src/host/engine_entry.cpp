// The entry points the engine calls.
#include <cstdio>

#include "host/engine_connection.h"
#include "host/entry_points.h"
#include "host/game_events.h"
#include "host/logger_type.h"
#include "host/plugin_version.h"
#include "host/saved_game_events.h"
#include "host/script_functions.h"
#include "platform/signals.h"
#include "registry/final_write.h"

namespace quillet::host {

namespace {

IAGSEngine* engine = nullptr;
char pluginName[512];

}  // namespace

}  // namespace quillet::host

using namespace quillet::host;

void AGS_EngineStartup(IAGSEngine* engineInterface) {
    engine = engineInterface;
    if (engine->version < kOldestEngineInterface) {
        // A real engine does not come back from this; should one do, carry on as usual.
        engine->AbortGame("Engine interface is too old, need newer version of AGS.");
    }
    for (const ScriptFunction& function : kScriptFunctions) {
        engine->RegisterScriptFunction(function.registeredName, function.address());
    }
    for (const ScriptMember& member : kLoggerMembers) {
        engine->RegisterScriptFunction(member.registeredName, member.address());
        if (const char* imported = variadicImportName(member)) {
            engine->RegisterScriptFunction(imported, member.address());
        }
        if (member.setterName) engine->RegisterScriptFunction(member.setterName, member.setter());
    }
    // Where the game is, for the stamps: each frame's end and each room entered.
    engine->RequestEventHook(kFrameDrawnEvent | kRoomEnteredEvent);
    // The loggers follow the saved game.
    engine->RequestEventHook(kSaveGameEvent | kRestoreGameEvent | kPostRestoreGameEvent);
    connectEngine(engine);
    registerLoggerType();
    // On the thread that runs the scripts, as the handlers ask: the final write at a fatal
    // event (registry/final_write.cpp follows it), until unload removes them.
    quillet::platform::installFatalHandlers(&quillet::finalWriteOfAllLoggers);
}

intptr_t AGS_EngineOnEvent(int event, intptr_t data) {
    // No engine, no file to read or write: a host that sends these without starting the
    // module first gets nothing done.
    if (!engine) return 0;
    switch (event) {
        case kFrameDrawnEvent:
            frameDrawn();
            break;
        case kRoomEnteredEvent:
            roomEntered(data);
            break;
        case kSaveGameEvent:
            saveLoggersToEngineFile(static_cast<int32_t>(data));
            break;
        case kRestoreGameEvent:
            restoreLoggersFromEngineFile(static_cast<int32_t>(data));
            // The loggers are the saved ones now, or, refused, as they were: the handles the
            // engine rebuilt for this restore can be checked against them.
            quillet::loggerHandles().checkRebuiltHandles();
            break;
        case kPostRestoreGameEvent:
            // Last of every restore. After a save without Quillet data, which brings no
            // RESTOREGAME, the handles are checked against the loggers as they are.
            quillet::loggerHandles().checkRebuiltHandles();
            restoreEnded();
            break;
        default:
            break;
    }
    return 0;
}

const char* AGS_GetPluginName() {
    std::snprintf(pluginName, sizeof pluginName, "Quillet (v%d.%d)", kVersionMajor, kVersionMinor);
    return pluginName;
}

int AGS_PluginV2() {
    return 1;
}
