/*
 * Builds and runs the crash message process. makeCrashMessageBox sets up a topmost critical box
 * whose text can be selected. runCrashMessage either writes the caption and text to the file named
 * in the environment variable, or shows that box in a fresh QApplication.
 */
#include "qt/crash_message.h"

#include <QApplication>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace kav::qt {

std::unique_ptr<QMessageBox> makeCrashMessageBox(const QString& caption, const QString& text) {
  auto box = std::make_unique<QMessageBox>();
  box->setIcon(QMessageBox::Critical);
  box->setWindowTitle(caption);
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  box->setText(plain);
  // The paths in it are what the user needs: let them be copied.
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->setStandardButtons(QMessageBox::Ok);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  return box;
}

int runCrashMessage(int argc, char** argv) {
  // Missing arguments become empty strings, so argv is never read past argc.
  const std::string caption = argc > 2 ? argv[2] : "";
  const std::string text = argc > 3 ? argv[3] : "";
  // When the variable is set and not empty, no QApplication is created. The exit code is 0 only if
  // the atomic write reports success.
  if (const char* file = std::getenv("KAV_CRASH_MESSAGE_FILE"); file && *file) {
    const std::string out = caption + "\n" + text;
    return platform::writeFileAtomic(
               file, {reinterpret_cast<const std::uint8_t*>(out.data()), out.size()})
               ? 0
               : 1;
  }
  QApplication app(argc, argv);
  auto box = makeCrashMessageBox(QString::fromStdString(caption), QString::fromStdString(text));
  box->show();
  box->raise();
  box->activateWindow();
  return box->exec() >= 0 ? 0 : 1;
}

} // namespace kav::qt
