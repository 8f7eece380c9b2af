/*
 * Installs the handlers for four search and information commands. Each handler builds its dialog
 * model over the current editor page and the item catalog, runs it through the platform host, and
 * then tells the application what may have changed.
 */
#include "shell/search_dialogs.h"

#include <memory>

#include "dialogs/search_items.h"
#include "dialogs/small_dialogs.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/editing.h"
#include "shell/editor_dialogs.h"
#include "shell/page_models.h"

namespace kav::shell {

void installSearchDialogs(Application& app) {
  CommandTable& commands = app.commands();
  // Shared with the Search Items handler by copy, so the dialog's choices carry over from one run
  // to the next.
  auto settings = std::make_shared<dialogs::SearchSettings>();
  commands.install(cmd::SearchItems, [&app, settings] {
    dialogs::SearchItemsModel model(currentEditorPage(app), app.itemCatalog(), *settings);
    if (platform::host().runDialog(model) == platform::kDialogOk) selectionChanged(app);
    app.redraw();
  });
  commands.install(cmd::IntegrityCheck, [&app] {
    dialogs::IntegrityCheckModel model(currentEditorPage(app), app.itemCatalog());
    // Only the select-all result changes the selection; any other result just redraws.
    if (platform::host().runDialog(model) == dialogs::IntegrityCheckModel::kSelectAll)
      selectionChanged(app);
    app.redraw();
  });
  commands.install(cmd::About, [] {
    dialogs::AboutModel model;
    platform::host().runDialog(model);
  });
  commands.install(cmd::GlobalReplace, [&app] {
    // The page index is fixed when the dialog opens, so the reload callback reloads that page.
    const int page = app.currentPageIndex();
    dialogs::GlobalReplaceModel model(
        currentEditorPage(app), app.itemCatalog(), [&app] { deleteSelection(app); },
        [&app, page] { loadPageModels(app, page); });
    platform::host().runDialog(model);
    // Called whatever the dialog returned, because replacements may already have changed items.
    itemsChanged(app);
  });
}

} // namespace kav::shell
