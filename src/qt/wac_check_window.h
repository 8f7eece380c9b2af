#pragma once
// The WAC checker window: the summary lines, the findings list, the details and
// source boxes, "Check again" and "Close". Everything it shows comes from the
// core's tools::wac::CheckerWindow; it stays open beside the editor.

#include <QWidget>

#include "tools/wac_checker.h"

class QLabel;
class QPlainTextEdit;
class QTreeView;
class QPushButton;

namespace kav::qt {

class QtPlatform;
class WacFindingsModel;

class WacCheckWindow : public QWidget, public tools::wac::CheckerWindow::Listener {
  Q_OBJECT
 public:
  WacCheckWindow(tools::wac::CheckerWindow& model, QWidget* owner);
  ~WacCheckWindow() override;

  // tools::wac::CheckerWindow::Listener
  void checkFinished() override;

  QLabel* firstLine() const { return m_first; }
  QLabel* secondLine() const { return m_second; }
  QTreeView* list() const { return m_list; }
  QPlainTextEdit* details() const { return m_details; }
  QPlainTextEdit* source() const { return m_source; }
  QPushButton* checkAgainButton() const { return m_again; }
  QPushButton* closeButton() const { return m_close; }

 private:
  void showSelected();

  tools::wac::CheckerWindow& m_model;
  QLabel* m_first = nullptr;
  QLabel* m_second = nullptr;
  QTreeView* m_list = nullptr;
  WacFindingsModel* m_rows = nullptr;
  QPlainTextEdit* m_details = nullptr;
  QPlainTextEdit* m_source = nullptr;
  QPushButton* m_again = nullptr;
  QPushButton* m_close = nullptr;
};

// Registers the window with the editor's platform under the model's name.
void registerWacCheckWindow(QtPlatform& platform);

// A script's bytes as text: UTF-8 when they are, else Windows Latin-1.
QString scriptText(std::string_view bytes);

} // namespace kav::qt
