// The editor: Qt front end over the core.

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fault.h"
#include "qt/crash_message.h"
#include "qt/dialog_widgets.h"
#include "qt/main_window.h"
#include "qt/qt_platform.h"
#include "shell/application.h"
#include "tools/crash_rescue.h"

int main(int argc, char** argv) {
  // Started by a crashed editor to show its message, and nothing else.
  if (argc >= 2 && std::strcmp(argv[1], kav::qt::kCrashMessageSwitch) == 0)
    return kav::qt::runCrashMessage(argc, argv);

  QApplication qapp(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false); // the close sequence ends the loop

  // The raw command line as one text, as start-up reads it.
  QStringList args = QApplication::arguments();
  args.removeFirst();
  const std::string commandLine = args.join(QLatin1Char(' ')).toStdString();

  // A crash is told by this same program, started anew.
  kav::platform::setCrashMessageProgram(kav::platform::programPath(),
                                        {kav::qt::kCrashMessageSwitch});

  kav::qt::QtPlatform platform;
  kav::qt::registerDialogWidgets(platform);
  kav::platform::ScopedPlatform installed(platform);
  kav::shell::Application app;
  kav::qt::MainWindow window(app);
  platform.setOwner(&window);

  if (!app.startup(commandLine, window)) return app.exitCode();
  // Hidden switch of the crash tests only: KAV_TEST_FAULT names a fault
  // (tools::injectFault) that the editor meets for real once its loop runs.
  if (const char* fault = std::getenv("KAV_TEST_FAULT"); fault && *fault)
    QTimer::singleShot(0, [mode = std::string(fault)] { kav::tools::injectFault(mode); });
  QApplication::exec();
  return app.shutdown();
}
