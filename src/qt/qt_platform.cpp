/*
 * Implements the editor's platform over Qt widgets: message boxes, file prompts, dialogs and tool
 * windows built by registered runners and factories, status windows, timers, settings and fault
 * hooks. Dialogs and tool windows are looked up by their model's resource name, so registerDialog
 * and registerToolWindow must run before a model of that name is shown. Each modal loop it runs
 * (message box, file prompt, dialog) is counted in m_modalDepth through ModalScope, and open
 * status windows are counted in m_statusWindows. waitingForUser and interfaceBusy read those
 * counts. markDialog tags a dialog with its resource name so pressDialogOk can find and accept it
 * among the top-level widgets.
 */
#include "qt/qt_platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/fault.h"

namespace kav::qt {
namespace {

// The size is passed explicitly, so a view into the middle of a longer string converts only its
// own bytes and needs no terminator.
QString fromView(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The status window: a small modeless window with one line, shown over the
// main window while an operation that does not return to the event loop works.
class StatusWindow : public platform::StatusDisplay {
 public:
  // Raises the shared count before anything else and the destructor lowers it, so the count
  // matches the objects alive even if Qt deletes the window first. The window is shown and flushed
  // at once so it is painted before the caller's work begins.
  StatusWindow(QWidget* owner, std::string_view resourceName, std::string_view title, int& open)
      : m_window(new QDialog(owner, Qt::Dialog | Qt::WindowTitleHint)), m_open(open) {
    ++m_open;
    m_window->setObjectName(fromView(resourceName));
    m_window->setWindowTitle(fromView(title));
    m_window->setModal(false);
    auto* layout = new QVBoxLayout(m_window);
    m_line = new QLabel(m_window);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setTextFormat(Qt::PlainText);
    layout->addWidget(m_line);
    // The figure shows only for work of a known size.
    m_progress = new QProgressBar(m_window);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    // Wide enough for a model file name without the window jumping about.
    m_window->setMinimumWidth(m_line->fontMetrics().averageCharWidth() * 48);
    m_window->show();
    flush();
  }
  // If the owner already destroyed the dialog, the QPointer reads null and the delete does
  // nothing; the count is lowered either way.
  ~StatusWindow() override {
    delete m_window.data();
    --m_open;
  }

  void setLine(std::string_view text) override {
    // The window can vanish with its owner while this object lives; updates are then dropped
    // rather than touching a deleted label.
    if (!m_window) return;
    m_line->setText(fromView(text));
    m_window->adjustSize(); // a long name widens the window rather than being cut
    flush();
  }

  void setProgress(int done, int total) override {
    if (!m_window) return;
    // The range is set on every call, so the total may change between reports; for example
    // setProgress(3, 10) shows the bar three tenths full.
    m_progress->setRange(0, total);
    m_progress->setValue(done);
    // The bar appears on the first progress report only, so a window that only ever gets setLine
    // keeps its one-line height.
    if (!m_progress->isVisible()) {
      m_progress->setVisible(true);
      m_window->adjustSize();
    }
    flush();
  }

 private:
  // Paints now: the operation holds the event loop until it is done.
  static void flush() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

  QPointer<QDialog> m_window;
  QLabel* m_line = nullptr;
  QProgressBar* m_progress = nullptr;
  // Being a reference, it ties every status window to the platform that opened it: the window must
  // be destroyed before the platform.
  int& m_open; // the platform's count of open status windows
};

// The dynamic property that markDialog writes and pressDialogOk compares; both must use this same
// name.
constexpr const char* kResourceProperty = "kavResourceName";

// Counts a modal loop for as long as it runs.
class ModalScope {
 public:
  // The depth falls however the scope ends, including by exception; copying is deleted because two
  // copies would lower it twice.
  explicit ModalScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~ModalScope() { --m_depth; }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  int& m_depth;
};

} // namespace

void markDialog(QWidget& window, const platform::DialogModel& model) {
  window.setProperty(kResourceProperty, fromView(model.resourceName()));
}

QtPlatform::QtPlatform() : m_settings(platform::SettingsFile::defaultPath()) {}

// Timers are created without a parent, so those still in the map are deleted here; stopped ones
// were already handed to deleteLater and removed.
QtPlatform::~QtPlatform() {
  for (auto& [id, timer] : m_timers) delete timer;
}

void QtPlatform::registerDialog(std::string resourceName, DialogRunner runner) {
  // A second registration under the same name replaces the first.
  m_dialogs[std::move(resourceName)] = std::move(runner);
}

platform::Answer QtPlatform::messageBox(const platform::MessageBoxRequest& request) {
  // Owned by the main window once it is shown, by no window before.
  QMessageBox box(m_owner && m_owner->isVisible() ? m_owner.data() : nullptr);
  box.setText(QString::fromStdString(request.text));
  // An empty caption falls back to the title "Error".
  box.setWindowTitle(request.caption.empty() ? QStringLiteral("Error")
                                             : QString::fromStdString(request.caption));
  switch (request.icon) {
  case platform::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
  case platform::Icon::Information: box.setIcon(QMessageBox::Information); break;
  case platform::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
  case platform::Icon::Error: box.setIcon(QMessageBox::Critical); break;
  case platform::Icon::Question: box.setIcon(QMessageBox::Question); break;
  }
  switch (request.buttons) {
  case platform::Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
  case platform::Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
  case platform::Buttons::YesNoCancel:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    break;
  }
  // Counted only around exec, the part that waits for the user.
  const ModalScope modal(m_modalDepth);
  switch (box.exec()) {
  case QMessageBox::Yes: return platform::Answer::Yes;
  case QMessageBox::No: return platform::Answer::No;
  case QMessageBox::Cancel: return platform::Answer::Cancel;
  default:
    // Any other result, such as Ok or a close without Yes, No or Cancel, reads as Ok for an
    // Ok-only box and as Cancel otherwise.
    return request.buttons == platform::Buttons::Ok ? platform::Answer::Ok
                                                    : platform::Answer::Cancel;
  }
}

void QtPlatform::showMessageDetached(const platform::MessageBoxRequest& request,
                                     std::function<void()> closed) {
  // Shown from the event loop once the current command has returned, so the
  // caller (a save, often inside an export) never waits for the user.
  QTimer::singleShot(0, [request, closed = std::move(closed)] {
    // Has no parent, deletes itself on close and stays on top so the main window does not cover
    // it. Being modeless, it is not counted in m_modalDepth. Only the Error icon shows Critical;
    // every other icon shows Warning.
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setIcon(request.icon == platform::Icon::Error ? QMessageBox::Critical
                                                       : QMessageBox::Warning);
    box->setWindowTitle(QString::fromStdString(request.caption));
    box->setText(QString::fromStdString(request.text));
    box->setStandardButtons(QMessageBox::Ok);
    box->setModal(false);
    // Called each time the box finishes; an empty callback is skipped.
    QObject::connect(box, &QMessageBox::finished, [closed] {
      if (closed) closed();
    });
    box->show();
    box->raise();
    box->activateWindow();
  });
}

// Returns the first chosen path, or nullopt when the user cancels or nothing is chosen. The
// request's own filter comes first, then moreFilters in their order.
std::optional<std::string> QtPlatform::filePrompt(const platform::FilePromptRequest& request) {
  // The pattern is shown once, even when the description already names it.
  auto nameFilter = [](const std::string& description, const std::string& pattern) {
    return QString::fromStdString(platform::promptFilter(description, pattern));
  };
  QFileDialog dialog(m_owner, QString::fromStdString(request.title));
  QStringList filters{nameFilter(request.filterDescription, request.filterPattern)};
  for (const platform::FilePromptRequest::Filter& more : request.moreFilters)
    filters << nameFilter(more.description, more.pattern);
  dialog.setNameFilters(filters);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not yet exist; opening requires an existing file.
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.defaultExtension.empty())
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
  if (!request.startName.empty()) {
    // A proposed "folder/*.wac" opens the folder with nothing chosen yet.
    const QString start = QString::fromStdString(request.startName);
    const QFileInfo info(start);
    if (info.fileName().contains(QLatin1Char('*')))
      dialog.setDirectory(info.path());
    else
      dialog.selectFile(start);
  }
  const ModalScope modal(m_modalDepth);
  // An accepted dialog can still report no file, so both conditions lead to nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

void QtPlatform::registerToolWindow(std::string resourceName, ToolWindowFactory factory) {
  m_toolFactories[std::move(resourceName)] = std::move(factory);
}

QWidget* QtPlatform::toolWindow(const platform::DialogModel& model) const {
  auto it = m_toolWindows.find(&model);
  // The QPointer reads null once the window is deleted, so a destroyed tool window counts as not
  // open.
  return it == m_toolWindows.end() ? nullptr : it->second.data();
}

// Reuses the window already made for this model, else builds one with the factory registered under
// its resource name. Returns false and stores nothing when there is no factory or it yields null.
bool QtPlatform::showToolWindow(platform::DialogModel& model) {
  QWidget* window = toolWindow(model);
  if (!window) {
    auto factory = m_toolFactories.find(model.resourceName());
    if (factory == m_toolFactories.end()) return false;
    window = factory->second(model, m_owner);
    if (!window) return false;
    m_toolWindows[&model] = window;
  }
  // Clears only the minimized bit, so a maximized window comes back maximized.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

int QtPlatform::runDialog(platform::DialogModel& model) {
  auto it = m_dialogs.find(model.resourceName());
  // An unregistered resource name answers Cancel without showing anything.
  if (it == m_dialogs.end()) return platform::kDialogCancel;
  const ModalScope modal(m_modalDepth);
  // The runner's end code is returned unchanged.
  return it->second(model, m_owner);
}

std::unique_ptr<platform::StatusDisplay> QtPlatform::openStatusWindow(std::string_view resourceName,
                                                                      std::string_view title) {
  return std::make_unique<StatusWindow>(m_owner, resourceName, title, m_statusWindows);
}

void QtPlatform::startTimer(int id, int periodMs, platform::TimerCallback callback) {
  // Stops any timer already under this id first, so there is at most one timer per id.
  stopTimer(id);
  auto* timer = new QTimer;
  timer->setInterval(periodMs);
  QObject::connect(timer, &QTimer::timeout, [cb = std::move(callback)] { cb(); });
  timer->start();
  m_timers[id] = timer;
}

void QtPlatform::stopTimer(int id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  it->second->stop();
  // deleteLater rather than delete, so a timer can be stopped from inside its own callback without
  // deleting the object whose signal is still running.
  it->second->deleteLater();
  m_timers.erase(it);
}

bool QtPlatform::startProgram(const platform::ProgramRequest& request) {
  return platform::spawnProgram(request);
}

std::optional<std::string> QtPlatform::readSetting(std::string_view key) {
  return m_settings.read(key);
}

bool QtPlatform::writeSetting(std::string_view key, std::string_view value) {
  return m_settings.write(key, value);
}

std::uint64_t QtPlatform::tickMs() {
  return platform::monotonicMs();
}

bool QtPlatform::installFaultHandler(platform::FaultHandler handler) {
  return platform::installFaultHandlers(handler);
}

void QtPlatform::removeFaultHandler() {
  platform::removeFaultHandlers();
}

// Busy while a popup such as a menu is open, while the main window is disabled, or while any
// status window is open.
bool QtPlatform::interfaceBusy() {
  // A status window's operation lets timers run while it works.
  return QApplication::activePopupWidget() != nullptr || (m_owner && !m_owner->isEnabled()) ||
         m_statusWindows > 0;
}

// Accepts the first visible dialog whose resource property equals the name and returns true;
// returns false when none matches.
bool QtPlatform::pressDialogOk(std::string_view resourceName) {
  const QString name = fromView(resourceName);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || !dialog->isVisible() || dialog->property(kResourceProperty).toString() != name)
      continue;
    dialog->accept();
    return true;
  }
  return false;
}

} // namespace kav::qt
