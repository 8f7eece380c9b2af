#pragma once
// The widgets of the information panels and the Tile Tool: the centre panel,
// the item panel over the left tab panel, the Tile Tool's picture buttons,
// the pages' tile lists and the floating tile palette. What they show comes
// from shell/info_panels.h and the pages' tile managers; they only draw it
// and pass the clicks on.

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

#include "gamedata/picture.h"
#include "shell/layout.h"

namespace kav::shell {
class Application;
}

namespace kav::qt {

// A picture block as an image (a copy: the block may go away).
QImage imageOf(const gamedata::PixelBlock& picture);

class CenterInfoPanel : public QFrame {
 public:
  CenterInfoPanel(shell::Application& app, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  shell::Application& m_app;
};

class ItemInfoPanel : public QFrame {
 public:
  // `currentTab` tells which tab of the left panel is showing.
  ItemInfoPanel(shell::Application& app, std::function<int()> currentTab, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  shell::Application& m_app;
  std::function<int()> m_currentTab;
  // A tall item (a model with its dimensions, on a small screen) has more
  // lines than the panel shows: the rest is reached with this bar or the wheel.
  QScrollBar* m_scroll = nullptr;
};

// A button drawn with its up and down pictures from the game files; an
// ordinary text button when the up picture cannot be read.
class PictureButton : public QAbstractButton {
 public:
  PictureButton(const QString& text, const char* upPicture, const char* downPicture,
                QWidget* parent);
  bool hasPictures() const { return !m_up.isNull(); }
  // Shown pressed whatever the mouse does (the "Floater" while the palette shows).
  void setLatched(bool on);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_up, m_down;
  bool m_latched = false;
};

// A page's tile list: one 68-pixel entry per tile picture over the
// background pictures, "Tile (NN) " and the picture to its right.
class TileListWidget : public QListWidget {
 public:
  TileListWidget(shell::Application& app, int page, QWidget* parent);
  // Brings the entries into line with the page's tile pictures.
  void sync();

 private:
  shell::Application& m_app;
  int m_page;
};

// The floating tile palette ("Toolbar"): 8 rows of 8 pictures at 32 × 32.
class TilePalette : public QWidget {
 public:
  // `hidden` runs when the palette is hidden (its close box too).
  TilePalette(shell::Application& app, QWidget* mainWindow, std::function<void()> hidden);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  shell::Application& m_app;
  QWidget* m_mainWindow;
  std::function<void()> m_hidden;
};

} // namespace kav::qt
