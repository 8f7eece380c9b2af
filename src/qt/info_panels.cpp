/*
 * Qt widgets that draw what the shell layer computes and pass left clicks back to it: the centre
 * and item panels, picture buttons, the pages' tile lists and the floating tile palette. Each
 * picture goes through imageOf, which turns a game-data pixel block into a QImage before it is
 * drawn. The item panel asks the shell for its lines and picture at every paint and sizes its
 * scroll bar from how far they reach. The list delegate and the palette read the page's tiles at
 * paint time, so a repaint shows the tiles as they are then. Keys that reach the palette go on to
 * the main window.
 */
#include "qt/info_panels.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <QStyleOptionButton>

#include "gamedata/maptile.h"
#include "shell/application.h"
#include "shell/info_panels.h"
#include "shell/tile_tool.h"

namespace kav::qt {

// Copies the block row by row into a new RGB32 image, so the image owns its pixels. Block rows lie
// `width` words apart, and each scan line takes `width` 32-bit words. An empty block gives a null
// image.
QImage imageOf(const gamedata::PixelBlock& picture) {
  if (picture.empty()) return {};
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y)
    std::copy_n(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                picture.width, reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
  return image;
}

namespace {

// A null name gives a null image without reading anything; otherwise whatever loadPicture returns
// goes through imageOf, so an empty picture also becomes a null image.
QImage loadImage(const char* name) {
  return name ? imageOf(gamedata::loadPicture(name)) : QImage();
}

// The background pictures of the tile-list entries, read once.
const QImage& listBackground(bool selected) {
  // Function-local statics load on the first call and are kept afterwards. `up` is set up before
  // the lambda for `down` reads it, so a selected entry falls back to the unselected picture when
  // "back_dn.pcx" gives a null image.
  static const QImage up = loadImage("back_up.pcx");
  static const QImage down = [] {
    QImage d = loadImage("back_dn.pcx");
    return d.isNull() ? up : d;
  }();
  return selected ? down : up;
}

QString fromStd(const std::string& s) {
  // The length is passed explicitly, so the whole string is converted, including any zero bytes
  // inside it.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// --- the centre panel ---

CenterInfoPanel::CenterInfoPanel(shell::Application& app, QWidget* parent)
    : QFrame(parent), m_app(app) {
  setObjectName(QStringLiteral("CenterInfoWindow"));
  setFrameShape(QFrame::Panel);
}

void CenterInfoPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  const QFontMetrics fm = p.fontMetrics();
  // The text's top sits 5 pixels below the panel's top, so its baseline is at 5 plus the font
  // ascent.
  p.drawText(5, 5 + fm.ascent(), fromStd(shell::centerInfoText(m_app)));
}

void CenterInfoPanel::mousePressEvent(QMouseEvent* event) {
  // Only the left button reaches the shell; other buttons are dropped here and are not passed to
  // QFrame.
  if (event->button() == Qt::LeftButton) shell::centerPanelPressed(m_app);
}

// --- the item panel ---

ItemInfoPanel::ItemInfoPanel(shell::Application& app, std::function<int()> currentTab,
                             QWidget* parent)
    : QFrame(parent), m_app(app), m_currentTab(std::move(currentTab)) {
  setObjectName(QStringLiteral("ItemInfoWindow"));
  setFrameShape(QFrame::Panel);
  m_scroll = new QScrollBar(Qt::Vertical, this);
  m_scroll->setObjectName(QStringLiteral("itemInfoScroll"));
  m_scroll->hide();
  // Every change of position repaints, because paintEvent offsets the content by the bar's value.
  connect(m_scroll, &QScrollBar::valueChanged, this, [this] { update(); });
}

void ItemInfoPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const int w = m_scroll->sizeHint().width();
  // Keeps the bar inside the frame along the right edge, at its hinted width and the full inner
  // height.
  m_scroll->setGeometry(width() - frameWidth() - w, frameWidth(), w, height() - 2 * frameWidth());
}

void ItemInfoPanel::wheelEvent(QWheelEvent* event) {
  if (!m_scroll->isVisible()) return QFrame::wheelEvent(event);
  // A hidden bar leaves the wheel to QFrame. Otherwise each 120-unit notch moves one single step
  // (one line height). For example, +120 with a step of 14 lowers the value by 14. Deltas below
  // 120 divide to zero and do not move the bar.
  m_scroll->setValue(m_scroll->value() - event->angleDelta().y() / 120 * m_scroll->singleStep());
}

void ItemInfoPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  const QFontMetrics fm = p.fontMetrics();
  // The line height of the panel's own font, so that lines never overlap.
  shell::LayoutUnit unit = m_app.layoutUnit();
  unit.lineHeight = std::max(unit.lineHeight, fm.height());
  const shell::ItemPanelPaint paint = shell::itemPanelPaint(m_app, m_currentTab(), unit);
  constexpr int kMargin = 3;
  // `bottom` is the lowest point of the lines and the picture in content coordinates, without the
  // margins.
  int bottom = 0;
  for (const shell::PanelLine& line : paint.lines) bottom = std::max(bottom, line.y + fm.height());
  if (!paint.picture.empty()) bottom = std::max(bottom, paint.pictureY + paint.picture.height);
  // The bar follows what there is to show; setting it from here is safe, its
  // own repaint request merges with this one.
  const int overflow = bottom + 2 * kMargin - (height() - 2 * frameWidth());
  m_scroll->setRange(0, std::max(0, overflow));
  m_scroll->setSingleStep(fm.height());
  // A page is the panel height less two lines, but never less than one line.
  m_scroll->setPageStep(std::max(fm.height(), height() - 2 * fm.height()));
  m_scroll->setVisible(overflow > 0);
  // The offset applies only while the bar shows, so a value left over from an earlier, taller item
  // cannot shift short content.
  const int dy = overflow > 0 ? -m_scroll->value() : 0;
  // Clipping keeps scrolled content from painting over the frame.
  p.setClipRect(contentsRect());
  if (!paint.picture.empty())
    p.drawImage(kMargin + paint.pictureX, kMargin + paint.pictureY + dy, imageOf(paint.picture));
  for (const shell::PanelLine& line : paint.lines)
    p.drawText(kMargin + line.x, kMargin + line.y + dy + fm.ascent(), fromStd(line.text));
}

void ItemInfoPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) shell::itemPanelPressed(m_app);
}

// --- picture buttons ---

PictureButton::PictureButton(const QString& text, const char* upPicture, const char* downPicture,
                             QWidget* parent)
    : QAbstractButton(parent), m_up(loadImage(upPicture)), m_down(loadImage(downPicture)) {
  setText(text);
  // Without a down picture, the up picture is drawn for both states.
  if (m_down.isNull()) m_down = m_up;
  setFocusPolicy(Qt::NoFocus);
}

void PictureButton::setLatched(bool on) {
  // Skips the repaint when the state does not change.
  if (m_latched == on) return;
  m_latched = on;
  update();
}

QSize PictureButton::sizeHint() const {
  // A picture button takes its picture's own size. A text button takes its text's size plus 12 by
  // 8 pixels of padding.
  return m_up.isNull() ? fontMetrics().size(0, text()) + QSize(12, 8) : m_up.size();
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool down = isDown() || m_latched;
  if (!m_up.isNull()) {
    // The picture is stretched to the button's whole rectangle.
    p.drawImage(rect(), down ? m_down : m_up);
    return;
  }
  // No picture: an ordinary push button with its text.
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = text();
  // A press or a latch both draw the button sunken.
  if (down) option.state |= QStyle::State_Sunken;
  style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
}

// --- the pages' tile lists ---

namespace {

// Draws each entry: the background picture (or a palette fill), the label on the left and the
// page's tile picture from `pictureLeft`.
class TileEntryDelegate : public QStyledItemDelegate {
 public:
  TileEntryDelegate(shell::Application& app, int page, QObject* parent)
      : QStyledItemDelegate(parent), m_app(app), m_page(page) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // Every row gets the same size, 24 character widths by 68 pixels; a charWidth of 8 gives 192 ×
    // 68.
    return {24 * m_app.layoutUnit().charWidth, 68};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QImage& back = listBackground(selected);
    if (!back.isNull())
      p->drawImage(r, back);
    else
      p->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
    const int entry = index.row();
    // The highlighted-text colour is used only over the plain highlight fill; over a background
    // picture, the normal text colour is used.
    p->setPen(selected && back.isNull() ? option.palette.highlightedText().color()
                                        : option.palette.text().color());
    const QString label = fromStd(shell::tileListEntryText(entry));
    // 13.5 character widths with integer division: a charWidth of 9 gives 121. The label's box
    // runs from 4 pixels in up to that point.
    const int pictureLeft = 27 * m_app.layoutUnit().charWidth / 2;
    p->drawText(QRect(r.left() + 4, r.top(), pictureLeft - 4, r.height()),
                Qt::AlignVCenter | Qt::AlignLeft, label);
    const shell::Page& page = m_app.page(m_page);
    // The label comes from the row number, not the item's text. A page without tiles shows only
    // labels.
    if (page.tiles) {
      const QImage picture = imageOf(gamedata::tilePicture(*page.tiles, entry));
      if (!picture.isNull()) p->drawImage(r.left() + pictureLeft, r.top() + 2, picture);
    }
  }

 private:
  shell::Application& m_app;
  int m_page;
};

} // namespace

TileListWidget::TileListWidget(shell::Application& app, int page, QWidget* parent)
    : QListWidget(parent), m_app(app), m_page(page) {
  // Page 0 is named "TileList1"; any other page is named "TileList2".
  setObjectName(page == 0 ? QStringLiteral("TileList1") : QStringLiteral("TileList2"));
  setItemDelegate(new TileEntryDelegate(app, page, this));
  // Matches the delegate, whose size hint is the same for every row.
  setUniformItemSizes(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusPolicy(Qt::NoFocus);
}

void TileListWidget::sync() {
  const shell::Page& page = m_app.page(m_page);
  const int pictures = page.tiles ? page.tiles->pictureCount() : 0;
  // Entries are rebuilt only when their count differs from the picture count. With equal counts
  // the items stay, and the repaint below redraws the pictures the delegate reads.
  if (count() != pictures) {
    clear();
    for (int i = 0; i < pictures; ++i) addItem(fromStd(shell::tileListEntryText(i)));
  }
  viewport()->update();
}

// --- the tile palette ---

TilePalette::TilePalette(shell::Application& app, QWidget* mainWindow,
                         std::function<void()> hidden)
    : QWidget(mainWindow, Qt::Tool), m_app(app), m_mainWindow(mainWindow),
      m_hidden(std::move(hidden)) {
  setObjectName(QStringLiteral("Toolbar"));
  setWindowTitle(QStringLiteral("Tiles"));
  const int W = app.layoutUnit().charWidth;
  // A wide font grows the square; it never cuts the eighth column.
  const int side = std::max(W > 8 ? 27 * W + 1 : 0,
                            shell::kPaletteColumns * shell::kPalettePitch + 2);
  setFixedSize(side, side);
  setFocusPolicy(Qt::NoFocus);
}

void TilePalette::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const shell::Page& page = m_app.currentPage();
  if (!page.tiles) return;
  // With Ctrl held the pictures move one pixel and carry their numbers.
  const bool numbered = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
  const int shift = numbered ? 1 : 0;
  for (int row = 0; row < shell::kPaletteRows; ++row)
    for (int column = 0; column < shell::kPaletteColumns; ++column) {
      // Pictures are numbered row by row, and the number drawn is one more than the index.
      const int picture = row * shell::kPaletteColumns + column;
      const gamedata::PixelBlock block = gamedata::tilePicture(*page.tiles, picture);
      // Empty pictures are skipped and leave the window background showing.
      if (block.empty()) continue;
      const int x = 1 + column * shell::kPalettePitch + shift;
      const int y = 1 + row * shell::kPalettePitch + shift;
      p.drawImage(QRect(x, y, shell::kPalettePicture, shell::kPalettePicture), imageOf(block));
      if (numbered) {
        p.setPen(Qt::white);
        p.drawText(x + 8, y + 8 + p.fontMetrics().ascent(), QString::number(picture + 1));
      }
    }
}

void TilePalette::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // The row comes from y less the one-pixel border. The column is worked out by palettePicture
  // from x.
  const int row = (at.y() - 1) / shell::kPalettePitch;
  const int picture = shell::palettePicture(row, at.x());
  const shell::Page& page = m_app.currentPage();
  // Negative results and indices past the page's picture count pick nothing.
  if (picture >= 0 && page.tiles && picture < page.tiles->pictureCount())
    shell::pickTile(m_app, picture);
  // Focus returns to the main window after every left click, including one that picks nothing.
  m_mainWindow->activateWindow();
  m_mainWindow->setFocus();
}

// The keys are the main window's.
void TilePalette::keyPressEvent(QKeyEvent* event) {
  // After forwarding, the palette repaints because Ctrl may have gone down or up.
  QApplication::sendEvent(m_mainWindow, event);
  update(); // Ctrl shows the numbers
}

void TilePalette::keyReleaseEvent(QKeyEvent* event) {
  QApplication::sendEvent(m_mainWindow, event);
  update();
}

void TilePalette::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The callback may be empty.
  if (m_hidden) m_hidden();
}

} // namespace kav::qt
