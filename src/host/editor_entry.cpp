// The entry points the editor calls.
#include "host/about_box.h"
#include "host/entry_points.h"
#include "host/script_header.h"

namespace quillet::host {

namespace {

IAGSEditor* editor = nullptr;

}  // namespace

}  // namespace quillet::host

using namespace quillet::host;

int AGS_EditorStartup(IAGSEditor* editorInterface) {
    if (editorInterface->version < kOldestEditorInterface) return -1;
    editor = editorInterface;
    editor->RegisterScriptHeader(scriptHeader());
    return 0;
}

void AGS_EditorShutdown() {
    if (editor) editor->UnregisterScriptHeader(scriptHeader());
}

void AGS_EditorProperties(void* parentWindow) {
    showAboutBox(parentWindow);
}

// The module keeps no data in a game.
int AGS_EditorSaveGame(char*, int) {
    return 0;
}
void AGS_EditorLoadGame(char*, int) {}
