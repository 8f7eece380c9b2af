#include "qt/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "qt/map_widget.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/menus.h"
#include "text/textbin.h"

namespace kav::qt {

namespace {

QString fromView(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

void place(QWidget* w, const shell::Rect& r) {
  w->setGeometry(r.left, r.top, r.width(), r.height());
}

} // namespace

shell::LayoutUnit measureLayoutUnit() {
  QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return {std::max(1, fm.horizontalAdvance(QLatin1Char('0'))),
          std::max(1, fm.height() + fm.leading())};
}

MainWindow::MainWindow(shell::Application& app) : m_app(app), m_dispatcher(app) {
  setWindowTitle(QStringLiteral("Mission Editor"));
  setObjectName(QStringLiteral("ZezuZe"));
}

MainWindow::~MainWindow() = default;

void MainWindow::sendCommand(int command) {
  m_dispatcher.dispatch(command);
  // The keyboard belongs to the main window after every control.
  if (!m_destroying) setFocus();
}

QAction* MainWindow::findAction(int command) const {
  auto it = m_actions.find(command);
  return it == m_actions.end() ? nullptr : it->second;
}

QAction* MainWindow::makeAction(QMenu* menu, int command, std::string_view text) {
  QAction* action = menu->addAction(fromView(text));
  action->setData(command);
  connect(action, &QAction::triggered, this, [this, command] { sendCommand(command); });
  m_actions.emplace(command, action);
  return action;
}

void MainWindow::buildMainMenu() {
  for (const shell::MenuPopup& popup : shell::mainMenuOffered()) {
    QMenu* menu = menuBar()->addMenu(fromView(popup.title));
    for (const shell::MenuEntry& e : popup.entries) {
      if (e.command == 0)
        menu->addSeparator();
      else
        makeAction(menu, e.command, e.text);
    }
  }
}

void MainWindow::buildControls(shell::LayoutUnit unit) {
  QButtonGroup* group = nullptr;
  for (const shell::ControlSpec& spec : shell::mainControls(unit)) {
    const QString label = QString::fromUtf8(text::displayText("Kav Window Text", spec.textKey));
    QWidget* widget = nullptr;
    switch (spec.kind) {
    case shell::ControlKind::PushButton:
    case shell::ControlKind::ToggleButton:
    case shell::ControlKind::PushRadio: {
      auto* button = new QPushButton(label, m_client);
      button->setCheckable(spec.kind != shell::ControlKind::PushButton);
      if (spec.kind == shell::ControlKind::PushRadio) {
        if (spec.groupStart || !group) {
          group = new QButtonGroup(this);
          group->setExclusive(true);
        }
        group->addButton(button);
      }
      button->setChecked(spec.checked);
      widget = button;
      break;
    }
    case shell::ControlKind::CheckBox: {
      auto* box = new QCheckBox(label, m_client);
      box->setChecked(spec.checked);
      widget = box;
      break;
    }
    case shell::ControlKind::GroupBox: widget = new QGroupBox(label, m_client); break;
    case shell::ControlKind::Label: widget = new QLabel(label, m_client); break;
    }
    widget->setObjectName(QString::number(spec.id));
    widget->setFocusPolicy(Qt::NoFocus);
    place(widget, spec.rect);
    if (spec.kind == shell::ControlKind::GroupBox) widget->lower();
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && spec.command != 0) {
      const int command = spec.command;
      connect(button, &QAbstractButton::clicked, this, [this, command] { sendCommand(command); });
    }
    m_controls[spec.id] = widget;
  }
}

shell::WindowMetrics MainWindow::createMainWindow() {
  buildMainMenu();
  m_client = new QWidget(this);
  setCentralWidget(m_client);
  const shell::LayoutUnit unit = measureLayoutUnit();
  buildControls(unit);
  setFocusPolicy(Qt::StrongFocus);
  // Without a window manager "maximised" means nothing: take the screen's size
  // first so the layout is the same either way.
  if (QScreen* s = screen()) setGeometry(s->availableGeometry());
  showMaximized();
  QApplication::processEvents(); // let the window system size the maximised window
  const QSize client = m_client->size();
  return {unit, client.width() - 1, client.height() - 1};
}

void MainWindow::createPanels(const shell::PanelLayout& layout) {
  m_map = new MapWidget(m_app.mapBuffer(), m_client);
  place(m_map, layout.map);
  m_map->show();

  auto* center = new QFrame(m_client);
  center->setObjectName(QStringLiteral("CenterInfoWindow"));
  center->setFrameShape(QFrame::Panel);
  place(center, layout.centerInfo);
  center->show();
  m_centerInfo = center;

  m_tabs = new QTabWidget(m_client);
  for (const char* key : {"INFO", "THUMBNAIL", "BLOCK"})
    m_tabs->addTab(new QWidget, QString::fromUtf8(text::displayText("Kav Selection", key)));
  place(m_tabs, layout.leftTabs);
  m_tabs->setFocusPolicy(Qt::NoFocus);
  m_tabs->show();

  auto* item = new QFrame(m_client);
  item->setObjectName(QStringLiteral("ItemInfoWindow"));
  item->setFrameShape(QFrame::Panel);
  place(item, layout.itemInfo);
  item->show();
  item->raise();
  m_itemInfo = item;
  setFocus();
}

void MainWindow::addMenuCommand(std::string_view popupTitle, int command, std::string_view text) {
  for (QAction* a : menuBar()->actions()) {
    if (a->menu() && a->text() == fromView(popupTitle)) {
      makeAction(a->menu(), command, text);
      return;
    }
  }
}

void MainWindow::insertMenuCommand(std::string_view popupTitle, int position, int command,
                                   std::string_view text) {
  for (QAction* a : menuBar()->actions()) {
    if (!a->menu() || a->text() != fromView(popupTitle)) continue;
    QMenu* menu = a->menu();
    const QList<QAction*> now = menu->actions();
    QAction* action = makeAction(menu, command, text); // appended; moved into place below
    if (position >= 0 && position < now.size()) {
      menu->removeAction(action);
      menu->insertAction(now[position], action);
    }
    return;
  }
}

void MainWindow::setRecentMissions(std::span<const std::string> paths) {
  const QList<QAction*> top = menuBar()->actions();
  if (top.isEmpty() || !top.front()->menu()) return;
  QMenu* file = top.front()->menu();
  for (QAction* a : file->actions()) {
    const int command = a->data().toInt();
    if (command < shell::cmd::RecentFirst || command > shell::cmd::RecentLast) continue;
    for (auto it = m_actions.begin(); it != m_actions.end();) {
      if (it->second == a)
        it = m_actions.erase(it);
      else
        ++it;
    }
    file->removeAction(a);
    a->deleteLater();
  }
  // After the first separator (position 7 of the menu as built; the tools'
  // own entries above it move it down).
  int firstRecentPosition = 7;
  const QList<QAction*> entries = file->actions();
  for (int i = 0; i < entries.size(); ++i) {
    if (entries[i]->isSeparator()) {
      firstRecentPosition = i + 1;
      break;
    }
  }
  for (std::size_t j = 0; j < paths.size() && j < 10; ++j) {
    if (paths[j].empty()) continue;
    const int command = shell::cmd::RecentFirst + static_cast<int>(j);
    auto* action = new QAction(QString::fromStdString(paths[j]), file);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { sendCommand(command); });
    const QList<QAction*> now = file->actions();
    const int at = firstRecentPosition + static_cast<int>(j);
    file->insertAction(at < now.size() ? now[at] : nullptr, action);
    m_actions.emplace(command, action);
  }
}

void MainWindow::loadContextMenus() {
  auto build = [this](std::span<const shell::MenuEntry> entries) {
    auto* menu = new QMenu(this);
    for (const shell::MenuEntry& e : entries) {
      if (e.command == 0)
        menu->addSeparator();
      else
        makeAction(menu, e.command, e.text);
    }
    return menu;
  };
  m_mapContext = build(shell::mapContextMenu());
  m_itemContext = build(shell::itemContextMenu());
}

void MainWindow::create3DView(const shell::Rect& area) {
  m_view3d = new QWidget(m_client);
  m_view3d->setObjectName(QStringLiteral("View3D"));
  place(m_view3d, area);
  m_view3d->hide();
}

shell::Size MainWindow::mapClientSize() const {
  if (!m_map) return {};
  return {m_map->width(), m_map->height()};
}

void MainWindow::setTitle(std::string_view title) {
  setWindowTitle(fromView(title));
}

void MainWindow::setMenuChecked(int command, bool checked) {
  auto [first, last] = m_actions.equal_range(command);
  for (auto it = first; it != last; ++it) {
    it->second->setCheckable(true);
    it->second->setChecked(checked);
  }
}

void MainWindow::setMenuEnabled(int command, bool enabled) {
  auto [first, last] = m_actions.equal_range(command);
  for (auto it = first; it != last; ++it) it->second->setEnabled(enabled);
}

void MainWindow::setControlChecked(int control, bool checked) {
  auto it = m_controls.find(control);
  if (it == m_controls.end()) return;
  if (auto* button = qobject_cast<QAbstractButton*>(it->second)) button->setChecked(checked);
}

void MainWindow::setTabCaption(int tab, std::string_view text) {
  if (m_tabs && tab >= 0 && tab < m_tabs->count())
    m_tabs->setTabText(tab, QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void MainWindow::setControlText(int control, std::string_view text) {
  auto it = m_controls.find(control);
  if (it == m_controls.end()) return;
  if (auto* label = qobject_cast<QLabel*>(it->second))
    label->setText(fromView(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(it->second))
    button->setText(fromView(text));
}

void MainWindow::presentMap() {
  if (m_map) m_map->update();
}

void MainWindow::repaintPanels() {
  if (m_centerInfo) m_centerInfo->update();
  if (m_itemInfo) m_itemInfo->update();
}

void MainWindow::destroyWindow() {
  m_destroying = true;
  close();
  QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (m_destroying) {
    event->accept();
    return;
  }
  // The close box runs the close sequence; it destroys the window itself when
  // the close is not refused.
  event->ignore();
  m_app.requestClose();
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) m_app.setActive(isActiveWindow());
  QMainWindow::changeEvent(event);
}

} // namespace kav::qt
