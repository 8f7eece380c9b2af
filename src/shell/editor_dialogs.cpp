/*
 * Builds the dialog model of the current page and installs the handlers that run the events editor
 * and the list editors on it. Each handler makes a fresh EditorPage through currentEditorPage and
 * runs its dialog through the platform host. The events and table editors redraw once the dialog
 * returns. The table editors first recount their marker table. One set of event clipboards is made
 * at install time and shared by every run of the events editor.
 */
#include "shell/editor_dialogs.h"

#include "dialogs/events_editor.h"
#include "dialogs/list_editors.h"
#include "mapview/map_scene.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"

namespace kav::shell {

dialogs::EditorPage currentEditorPage(Application& app) {
  Page& page = app.currentPage();
  dialogs::EditorPage editor{*page.document, page.missionTable.get(), page.soundNames.get(),
                             &page.selection, {}, {}};
  // Captures the application, not the page: each call builds the map scene anew, so the answer
  // follows any view change made while the dialog is open.
  editor.visible = [&app](int index) {
    const mapview::MapScene scene = app.mapScene();
    return mapview::itemVisible(scene, app.document(), index);
  };
  // The panels are repainted only when a main window host exists.
  editor.redraw = [&app] {
    app.redraw();
    if (MainWindowHost* host = app.host()) host->repaintPanels();
  };
  return editor;
}

namespace {

void runTableEditor(Application& app, dialogs::TableKind kind) {
  mission::MissionDocument& document = app.document();
  // The counts the editor shows and prints are those of the moment it opens.
  switch (kind) {
  case dialogs::TableKind::Waypoints: document.recountWaypointLists(); break;
  case dialogs::TableKind::AreaTriggers: document.recountAreaTriggers(); break;
  case dialogs::TableKind::Groups: document.recountGroups(); break;
  case dialogs::TableKind::TeleportTargets: document.recountTeleportTargets(); break;
  // Wav lists and layer names have no count to refresh.
  default: break;
  }
  dialogs::TableEditor editor(kind, currentEditorPage(app));
  platform::host().runDialog(editor);
  app.redraw();
}

} // namespace

void installEditorDialogs(Application& app) {
  CommandTable& commands = app.commands();
  // The shared pointer lives in the handler's capture, so the clipboards outlive this function and
  // keep their contents from one run of the events editor to the next.
  auto clipboards = std::make_shared<dialogs::EventClipboards>();
  commands.install(cmd::Events, [&app, clipboards] {
    dialogs::EventsEditor editor(currentEditorPage(app), *clipboards);
    platform::host().runDialog(editor);
    app.redraw();
  });
  const std::pair<int, dialogs::TableKind> tables[] = {
      {cmd::Waypoints, dialogs::TableKind::Waypoints},
      {cmd::AreaTriggers, dialogs::TableKind::AreaTriggers},
      {cmd::Groups, dialogs::TableKind::Groups},
      {cmd::TeleportTargets, dialogs::TableKind::TeleportTargets},
      {cmd::WavLists, dialogs::TableKind::WavLists},
      {cmd::LayerNames, dialogs::TableKind::LayerNames},
  };
  for (const auto& [command, kind] : tables)
    commands.install(command, [&app, kind = kind] { runTableEditor(app, kind); });
  // Unlike the table editors, these two handlers do not redraw after the dialog.
  commands.install(cmd::VisibleLayers, [&app] {
    dialogs::LayerVisibilityEditor editor(currentEditorPage(app));
    platform::host().runDialog(editor);
  });
  commands.install(cmd::PlayerWaypointNames, [&app] {
    dialogs::PlayerWaypointNamesEditor editor(currentEditorPage(app));
    platform::host().runDialog(editor);
  });
}

} // namespace kav::shell
