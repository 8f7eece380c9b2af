#pragma once
// The Qt widgets of the core's dialog models, registered with the editor's
// platform by resource name.

#include <QDialog>

#include "gamedata/export_log.h"

namespace kav::qt {

class QtPlatform;

// "Export Log": the log in one read-only text box and an OK button. The end
// code comes from the model (closing the window counts as OK), so it always
// says whether errors were logged.
class ExportLogWidget : public QDialog {
 public:
  ExportLogWidget(const gamedata::ExportLogDialog& model, QWidget* parent);
};

// Registers every dialog widget the front end has.
void registerDialogWidgets(QtPlatform& platform);

} // namespace kav::qt
