// The editor: Qt front end over the core.

#include <QApplication>
#include <QStringList>

#include "qt/dialog_widgets.h"
#include "qt/main_window.h"
#include "qt/qt_platform.h"
#include "shell/application.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false); // the close sequence ends the loop

  // The raw command line as one text, as start-up reads it.
  QStringList args = QApplication::arguments();
  args.removeFirst();
  const std::string commandLine = args.join(QLatin1Char(' ')).toStdString();

  kav::qt::QtPlatform platform;
  kav::qt::registerDialogWidgets(platform);
  kav::platform::ScopedPlatform installed(platform);
  kav::shell::Application app;
  kav::qt::MainWindow window(app);
  platform.setOwner(&window);

  if (!app.startup(commandLine, window)) return app.exitCode();
  QApplication::exec();
  return app.shutdown();
}
