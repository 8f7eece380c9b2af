/*
 * Implements the main window: it builds the menus, controls and panels the shell describes and
 * carries out the shell's requests to change them. Each menu, context-menu or control command goes
 * through sendCommand to the dispatcher, which then gives focus back to the window so that
 * keyPressEvent receives the keys and passes them to the key handler. Controls are first built
 * from specs measured at a reference unit of 1000, so children of group boxes can be gridded from
 * their rectangles. fitLayoutUnit then enlarges the measured unit until each free control fits its
 * text, and placeControls positions them. createMainWindow creates m_client, which createPanels
 * and create3DView need. Closing always goes through the application's requestClose; destroyWindow
 * sets m_destroying so the final close is accepted and queued commands are dropped.
 */
#include "qt/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "qt/key_codes.h"
#include "qt/map_widget.h"
#include "qt/view3d_widget.h"
#include "shell/application.h"
#include "shell/command_ids.h"
#include "shell/menus.h"
#include "shell/view3d_shell.h"
#include "text/textbin.h"

namespace kav::qt {

namespace {

QString fromView(std::string_view s) {
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The rectangle's left and top become the position; its width() and height() become the size.
void place(QWidget* w, const shell::Rect& r) {
  w->setGeometry(r.left, r.top, r.width(), r.height());
}

} // namespace

// One character width is the advance of '0' in the system's fixed font, and one line is the font
// height plus leading. Both are at least one pixel.
shell::LayoutUnit measureLayoutUnit() {
  QFontMetrics fm(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return {std::max(1, fm.horizontalAdvance(QLatin1Char('0'))),
          std::max(1, fm.height() + fm.leading())};
}

MainWindow::MainWindow(shell::Application& app)
    : m_app(app), m_dispatcher(app), m_keys(app, m_dispatcher) {
  setWindowTitle(QStringLiteral("Mission Editor"));
  setObjectName(QStringLiteral("ZezuZe"));
#if QT_CONFIG(sessionmanager)
  // Logging off must not lose unsaved work: it runs the close sequence.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    // Whether the user may be asked is read before the close sequence, which may show save
    // prompts. release() ends the interaction, and cancel() keeps the session alive when the close
    // was refused.
    const bool mayAsk = manager.allowsInteraction();
    const bool ends = sessionEnding(mayAsk);
    if (mayAsk) manager.release();
    if (!ends) manager.cancel();
  });
#endif
}

MainWindow::~MainWindow() = default;

void MainWindow::sendCommand(int command) {
  // A command can destroy the window; after destroyWindow the focus call is skipped.
  m_dispatcher.dispatch(command);
  // The keyboard belongs to the main window after every control.
  if (!m_destroying) setFocus();
}

QAction* MainWindow::findAction(int command) const {
  // m_actions can hold several actions for one command, for example a main-menu entry and a
  // context-menu entry. find returns one of them, or null.
  auto it = m_actions.find(command);
  return it == m_actions.end() ? nullptr : it->second;
}

QAction* MainWindow::makeAction(QMenu* menu, int command, std::string_view text) {
  QAction* action = menu->addAction(fromView(text));
  // The command stored in the action's data is what setRecentMissions reads to find recent
  // entries.
  action->setData(command);
  connect(action, &QAction::triggered, this, [this, command] { sendCommand(command); });
  // emplace on the multimap adds the action and never replaces an earlier action for the same
  // command.
  m_actions.emplace(command, action);
  return action;
}

void MainWindow::buildMainMenu() {
  for (const shell::MenuPopup& popup : shell::mainMenuOffered()) {
    QMenu* menu = menuBar()->addMenu(fromView(popup.title));
    for (const shell::MenuEntry& e : popup.entries) {
      // Command 0 marks a separator in the shell's menu tables.
      if (e.command == 0)
        menu->addSeparator();
      else
        makeAction(menu, e.command, e.text);
    }
  }
}

namespace {

// Edges are inclusive, so a control flush with its box's border still counts as inside.
bool inside(const shell::Rect& inner, const shell::Rect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// The distinct values, sorted.
std::vector<int> distinct(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// Rectangles measured in thousandths of the layout unit: the few pixels some
// rectangles are moved by stay below kPixelSlack, so they never make a row.
constexpr shell::LayoutUnit kReferenceUnit{1000, 1000};
// At 1000 per unit, 50 is a twentieth of a unit.
constexpr int kPixelSlack = 50;

// The row (or column) a rectangle starting at `from` is in.
int cellIndex(const std::vector<int>& starts, int from) {
  // Counts the starts at or before `from` plus slack, minus one. With starts {0, 2000, 4000} and
  // from = 2010, two starts qualify, so the index is 1. `from` is itself one of the starts, so the
  // result is never below 0.
  return static_cast<int>(std::count_if(starts.begin(), starts.end(),
                                        [&](int v) { return v <= from + kPixelSlack; })) -
         1;
}

// How many rows (or columns) a rectangle from `from` to `to` spans.
int cellSpan(const std::vector<int>& starts, int from, int to) {
  // Counts the starts from just before `from` up to slack before `to`. A rectangle from 0 to 4000
  // with starts {0, 2000, 4000} spans 2: 4000 lies past 3950 and is left out.
  const auto n = std::count_if(starts.begin(), starts.end(), [&](int v) {
    return v >= from - kPixelSlack && v <= to - kPixelSlack;
  });
  return std::max(1, static_cast<int>(n));
}

} // namespace

QSize controlTextSize(const QWidget* control) {
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    // The style's own minimum width for text buttons is far wider than a
    // two-letter caption needs; the text with the button's margins is what
    // must fit.
    const QFontMetrics fm = button->fontMetrics();
    const QStyle* style = button->style();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // The extra 4 pixels are a fixed allowance on top of the text, the margin and both frame
    // edges.
    return {fm.horizontalAdvance(button->text()) + margin + 2 * frame + 4,
            fm.height() + margin + 2 * frame};
  }
  // Group boxes need room for their grid of children, which their minimumSizeHint reports.
  if (const auto* box = qobject_cast<const QGroupBox*>(control)) return box->minimumSizeHint();
  return control->sizeHint();
}

void MainWindow::buildControls() {
  // A control inside several group boxes' rectangles is assigned to the last such box in spec
  // order.
  const std::vector<shell::ControlSpec> specs = shell::mainControls(kReferenceUnit);
  for (const shell::ControlSpec& spec : specs) {
    if (spec.kind == shell::ControlKind::GroupBox) continue;
    for (const shell::ControlSpec& box : specs)
      if (box.kind == shell::ControlKind::GroupBox && inside(spec.rect, box.rect))
        m_groupOf[spec.id] = box.id;
  }

  QButtonGroup* group = nullptr;
  for (const shell::ControlSpec& spec : specs) {
    const QString label = QString::fromUtf8(text::displayText("Kav Window Text", spec.textKey));
    auto owner = m_groupOf.find(spec.id);
    // at() throws std::out_of_range for a box not yet built, so a group box must come before its
    // children in the specs.
    QWidget* parent = owner == m_groupOf.end() ? m_client : m_controls.at(owner->second);
    QWidget* widget = nullptr;
    switch (spec.kind) {
    case shell::ControlKind::PushButton:
    case shell::ControlKind::ToggleButton:
    case shell::ControlKind::PushRadio: {
      auto* button = new QPushButton(label, parent);
      button->setCheckable(spec.kind != shell::ControlKind::PushButton);
      if (spec.kind == shell::ControlKind::PushRadio) {
        // A new exclusive group starts at each spec marked groupStart and at the first radio, so
        // consecutive radios without the mark join the current group.
        if (spec.groupStart || !group) {
          group = new QButtonGroup(this);
          group->setExclusive(true);
        }
        group->addButton(button);
      }
      // On a plain push button, which is not checkable, this has no effect.
      button->setChecked(spec.checked);
      widget = button;
      break;
    }
    case shell::ControlKind::CheckBox: {
      auto* box = new QCheckBox(label, parent);
      box->setChecked(spec.checked);
      widget = box;
      break;
    }
    case shell::ControlKind::GroupBox: widget = new QGroupBox(label, parent); break;
    case shell::ControlKind::Label: widget = new QLabel(label, parent); break;
    }
    widget->setObjectName(QString::number(spec.id));
    // Controls never take focus, so the keyboard stays with the main window.
    widget->setFocusPolicy(Qt::NoFocus);
    // Only buttons with a non-zero command are connected; labels and group boxes never send
    // commands.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && spec.command != 0) {
      const int command = spec.command;
      connect(button, &QAbstractButton::clicked, this, [this, command] { sendCommand(command); });
    }
    m_controls[spec.id] = widget;
  }

  // The grid-size label shows other sizes later: room for the widest.
  if (auto it = m_controls.find(1012); it != m_controls.end()) {
    const QFontMetrics fm = it->second->fontMetrics();
    int widest = 0;
    for (const std::string& sample :
         {text::displayFormat("Kav Window Text", "TQ_GRID_SIZE_CM", {99.609375}),
          text::displayFormat("Kav Window Text", "TQ_GRID_SIZE_M", {mapview::kMaxGridSize / 256})})
      widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(sample)));
    it->second->setMinimumWidth(widest + 4);
  }

  // Each group box lays its controls out in rows and columns as their
  // rectangles stand.
  for (const shell::ControlSpec& box : specs) {
    if (box.kind != shell::ControlKind::GroupBox) continue;
    std::vector<const shell::ControlSpec*> children;
    std::vector<int> tops, lefts;
    for (const shell::ControlSpec& spec : specs) {
      auto owner = m_groupOf.find(spec.id);
      if (owner == m_groupOf.end() || owner->second != box.id) continue;
      children.push_back(&spec);
      tops.push_back(spec.rect.top);
      lefts.push_back(spec.rect.left);
    }
    // A group box without children gets no grid layout.
    if (children.empty()) continue;
    tops = distinct(tops);
    lefts = distinct(lefts);
    auto* grid = new QGridLayout(m_controls.at(box.id));
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    for (const shell::ControlSpec* c : children) {
      QWidget* w = m_controls.at(c->id);
      // A child is never made smaller than its text, and its height stays fixed so the grid rows
      // do not stretch.
      w->setMinimumSize(w->minimumSize().expandedTo(controlTextSize(w)));
      w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
      grid->addWidget(w, cellIndex(tops, c->rect.top), cellIndex(lefts, c->rect.left),
                      cellSpan(tops, c->rect.top, c->rect.bottom),
                      cellSpan(lefts, c->rect.left, c->rect.right));
    }
  }
}

shell::LayoutUnit MainWindow::fitLayoutUnit(shell::LayoutUnit unit) const {
  for (const shell::ControlSpec& spec : shell::mainControls(kReferenceUnit)) {
    // Children of a group box are sized by their grid, not by the unit.
    if (m_groupOf.count(spec.id)) continue; // laid out inside its box
    const QSize need = controlTextSize(m_controls.at(spec.id));
    const int width = spec.rect.width(), height = spec.rect.height();
    // The unit is the smallest that fits the need, rounded up: a button needing 42 pixels in a
    // rectangle 5000 wide gives (42000 + 4999) / 5000 = 9 pixels per character.
    unit.charWidth = std::max(unit.charWidth, (need.width() * 1000 + width - 1) / width);
    unit.lineHeight = std::max(unit.lineHeight, (need.height() * 1000 + height - 1) / height);
  }
  // The controls of the top row and the centre panel end above the map.
  for (;;) {
    // Each pass adds one pixel to the line height and lays out again. Top-row controls are those
    // whose top is at half a line; the loop ends when they and the centre panel end above the map.
    const shell::PanelLayout panels = shell::computePanelLayout(0, 0, unit);
    int bottom = panels.centerInfo.bottom;
    for (const shell::ControlSpec& spec : shell::mainControls(unit))
      if (spec.rect.top == unit.lineHeight / 2) bottom = std::max(bottom, spec.rect.bottom);
    if (bottom < panels.map.top) return unit;
    ++unit.lineHeight;
  }
}

void MainWindow::placeControls(shell::LayoutUnit unit) {
  for (const shell::ControlSpec& spec : shell::mainControls(unit)) {
    if (m_groupOf.count(spec.id)) continue;
    QWidget* widget = m_controls.at(spec.id);
    place(widget, spec.rect);
    // Lowering a group box keeps overlapping free controls drawn in front of it.
    if (spec.kind == shell::ControlKind::GroupBox) widget->lower();
  }
}

// Order matters: the controls need the menu bar and m_client, the fitting needs the built
// controls, and placing needs the fitted unit. The returned sizes are one less than the client's
// width and height.
shell::WindowMetrics MainWindow::createMainWindow() {
  buildMainMenu();
  m_client = new QWidget(this);
  setCentralWidget(m_client);
  buildControls();
  const shell::LayoutUnit unit = fitLayoutUnit(measureLayoutUnit());
  placeControls(unit);
  setFocusPolicy(Qt::StrongFocus);
  // Without a window manager "maximised" means nothing: take the screen's size
  // first so the layout is the same either way.
  if (QScreen* s = screen()) setGeometry(s->availableGeometry());
  showMaximized();
  // Without this, the client size read next could be the size from before maximising.
  QApplication::processEvents(); // let the window system size the maximised window
  const QSize client = m_client->size();
  return {unit, client.width() - 1, client.height() - 1};
}

void MainWindow::createPanels(const shell::PanelLayout& layout) {
  // m_client must exist already, so this runs after createMainWindow.
  m_map = new MapWidget(m_app, m_client);
  place(m_map, layout.map);
  m_map->show();

  auto* center = new QFrame(m_client);
  center->setObjectName(QStringLiteral("CenterInfoWindow"));
  center->setFrameShape(QFrame::Panel);
  place(center, layout.centerInfo);
  center->show();
  m_centerInfo = center;

  m_tabs = new QTabWidget(m_client);
  // The tabs hold empty pages; only their bar is used, and the item panel is raised over them.
  for (const char* key : {"INFO", "THUMBNAIL", "BLOCK"})
    m_tabs->addTab(new QWidget, QString::fromUtf8(text::displayText("Kav Selection", key)));
  place(m_tabs, layout.leftTabs);
  m_tabs->setFocusPolicy(Qt::NoFocus);
  m_tabs->show();

  auto* item = new QFrame(m_client);
  item->setObjectName(QStringLiteral("ItemInfoWindow"));
  item->setFrameShape(QFrame::Panel);
  // The panel starts a fixed 25 pixels into the tab panel; a taller tab bar
  // (a larger font) would have its captions covered.
  shell::Rect itemRect = layout.itemInfo;
  // For example, if the tabs start at 100 and the bar's hint is 31 pixels tall, the panel starts
  // at 131 or lower.
  itemRect.top = std::max(itemRect.top, layout.leftTabs.top + m_tabs->tabBar()->sizeHint().height());
  place(item, itemRect);
  item->show();
  item->raise();
  m_itemInfo = item;
  setFocus();
}

// The popup is found by its caption. If no popup matches, nothing is added.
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
    // Positions count the existing entries, separators included. An out-of-range position leaves
    // the action appended at the end.
    if (position >= 0 && position < now.size()) {
      menu->removeAction(action);
      menu->insertAction(now[position], action);
    }
    return;
  }
}

void MainWindow::setRecentMissions(std::span<const std::string> paths) {
  const QList<QAction*> top = menuBar()->actions();
  // Recent missions live only in the first popup of the menu bar.
  if (top.isEmpty() || !top.front()->menu()) return;
  QMenu* file = top.front()->menu();
  for (QAction* a : file->actions()) {
    const int command = a->data().toInt();
    if (command < shell::cmd::RecentFirst || command > shell::cmd::RecentLast) continue;
    // Every m_actions entry pointing at the removed action goes too, so no entry outlives the
    // action that deleteLater frees.
    for (auto it = m_actions.begin(); it != m_actions.end();) {
      if (it->second == a)
        it = m_actions.erase(it);
      else
        ++it;
    }
    file->removeAction(a);
    a->deleteLater();
  }
  // After the first separator, wherever the tools' own entries have moved it.
  int firstRecentPosition = 7;
  {
    const QList<QAction*> now = file->actions();
    for (int k = 0; k < now.size(); ++k)
      if (now[k]->isSeparator()) {
        firstRecentPosition = k + 1;
        break;
      }
  }
  // At most ten paths. An empty path is skipped but keeps its slot's command number, so slot j
  // always sends RecentFirst + j.
  for (std::size_t j = 0; j < paths.size() && j < 10; ++j) {
    if (paths[j].empty()) continue;
    const int command = shell::cmd::RecentFirst + static_cast<int>(j);
    auto* action = new QAction(QString::fromStdString(paths[j]), file);
    action->setData(command);
    connect(action, &QAction::triggered, this, [this, command] { sendCommand(command); });
    const QList<QAction*> now = file->actions();
    const int at = firstRecentPosition + static_cast<int>(j);
    // A position past the end gives a null pointer, which appends the action.
    file->insertAction(at < now.size() ? now[at] : nullptr, action);
    m_actions.emplace(command, action);
  }
}

void MainWindow::loadContextMenus() {
  // Context menus are built once. Their actions join m_actions, so setMenuChecked and
  // setMenuEnabled update them too.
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

void MainWindow::openContextMenu(bool itemMenu, int px, int py) {
  QMenu* menu = itemMenu ? m_itemContext : m_mapContext;
  // Before the menus or the map exist the request is ignored. px and py are map-widget
  // coordinates.
  if (!menu || !m_map) return;
  // Not modal: the chosen entry arrives later as its command.
  menu->popup(m_map->mapToGlobal(QPoint(px, py)));
}

void MainWindow::create3DView(const shell::Rect& area) {
  if (shell::View3DShell* view = m_app.view3D()) {
    auto* widget = new View3DWidget(view->view(), m_client);
    widget->anchor(area.right, area.bottom, m_client->size());
    m_view3d = widget;
  } else {
    // Without a 3D view an empty widget holds the area, so the show and hide calls still work.
    m_view3d = new QWidget(m_client);
  }
  m_view3d->hide();
  place(m_view3d, area);
}

bool MainWindow::show3DView(bool shown) {
  // With no widget, a hide request reports success and a show request reports failure.
  if (!m_view3d) return !shown;
  if (shown) {
    m_view3d->show();
    m_view3d->raise();
    // The map is hidden while the 3D view is up; hiding the view brings the map back and returns
    // activation and focus to the window.
    if (auto* view = qobject_cast<View3DWidget*>(m_view3d)) view->syncSize();
    if (m_map) m_map->hide();
  } else {
    m_view3d->hide();
    if (m_map) m_map->show();
    activateWindow();
    setFocus();
  }
  return true;
}

void MainWindow::present3DView() {
  // A hidden view is not repainted.
  if (m_view3d && m_view3d->isVisible()) m_view3d->update();
}

shell::Size MainWindow::mapClientSize() const {
  // Before createPanels the size is zero.
  if (!m_map) return {};
  return {m_map->width(), m_map->height()};
}

void MainWindow::setTitle(std::string_view title) {
  setWindowTitle(fromView(title));
}

void MainWindow::setMenuChecked(int command, bool checked) {
  auto [first, last] = m_actions.equal_range(command);
  for (auto it = first; it != last; ++it) {
    // Every action for the command becomes checkable, so a check mark can show on it.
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
  // Out-of-range tabs, or calls before the tabs exist, are ignored.
  if (m_tabs && tab >= 0 && tab < m_tabs->count())
    m_tabs->setTabText(tab, QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void MainWindow::setControlText(int control, std::string_view text) {
  auto it = m_controls.find(control);
  if (it == m_controls.end()) return;
  // Only labels and buttons take text; other controls and unknown ids are ignored.
  if (auto* label = qobject_cast<QLabel*>(it->second))
    label->setText(fromView(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(it->second))
    button->setText(fromView(text));
}

void MainWindow::postCommand(int command) {
  // Runs from the event loop once the current message (a timer's request)
  // has been handled.
  QMetaObject::invokeMethod(
      this,
      [this, command] {
        // A command posted before destroyWindow is dropped if it runs afterwards.
        if (!m_destroying) sendCommand(command);
      },
      Qt::QueuedConnection);
}

void MainWindow::presentMap() {
  if (m_map) m_map->update();
}

void MainWindow::repaintPanels() {
  if (m_centerInfo) m_centerInfo->update();
  if (m_itemInfo) m_itemInfo->update();
}

void MainWindow::destroyWindow() {
  // The flag is set first so closeEvent accepts this close. exit(0) then ends the event loop in
  // main, which goes on to shut the application down.
  m_destroying = true;
  close();
  QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Only the close started by destroyWindow gets through.
  if (m_destroying) {
    event->accept();
    return;
  }
  // The close box runs the close sequence; it destroys the window itself when
  // the close is not refused.
  event->ignore();
  m_app.requestClose();
}

bool MainWindow::sessionEnding(bool mayAsk) {
  if (m_destroying) return true;
  // Without the user nothing can be saved: keep the session (and the work).
  if (!mayAsk && m_app.currentPage().modified) return false;
  // The answer is whether the close sequence went through.
  return m_app.requestClose();
}

int MainWindow::currentTab() const {
  // Tab 0 before the tabs exist.
  return m_tabs ? m_tabs->currentIndex() : 0;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  const int key = virtualKeyOf(*event);
  // Keys without a number fall through to Qt's default handling.
  if (key == 0) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  // Only Ctrl and Shift are passed on; other modifiers are dropped.
  m_keys.keyDown(key, mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier));
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  const int key = virtualKeyOf(*event);
  if (key == 0) {
    QMainWindow::keyReleaseEvent(event);
    return;
  }
  // A held key repeats as release and press pairs; it stays down until let go.
  if (!event->isAutoRepeat()) m_keys.keyUp(key);
}

void MainWindow::changeEvent(QEvent* event) {
  // The application learns whether the window gained or lost activation.
  if (event->type() == QEvent::ActivationChange) m_app.setActive(isActiveWindow());
  QMainWindow::changeEvent(event);
}

} // namespace kav::qt
