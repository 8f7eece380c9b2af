#pragma once
// The commands of the events editor and the list editors: each builds its
// dialog model over the current page and runs it through the platform.

#include <memory>

#include "dialogs/editor_page.h"

namespace kav::dialogs {
struct EventClipboards;
}

namespace kav::shell {

class Application;

// What the editors see of the current page: its document and tables, its
// selection, the map's visibility rule and a redraw of the map and panels.
dialogs::EditorPage currentEditorPage(Application& app);

// Installs the handlers of commands 224 (events), 223, 40004, 225, 121 (the
// marker tables, each recounted first), 231 (layer names), 230 (layer
// visibility), 232 (player waypoint names) and the wav list editor's command.
// The event clipboards are shared by every run of the events editor.
void installEditorDialogs(Application& app);

} // namespace kav::shell
