/*
 * Shows a core tools::wac::CheckerWindow as a Qt window: two summary labels, a findings list, a
 * read-only details box, a source box and two buttons. The window becomes the model's listener
 * when built, and each finished check calls checkFinished. That call rewrites the title and
 * labels, resets the list, puts back the model's remembered row and refreshes both boxes. Picking
 * a row passes its index to the model, and showSelected then reads the details and source back
 * from it. Every piece of script text goes through scriptText before it is shown.
 */
#include "qt/wac_check_window.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTreeView>
#include <QVBoxLayout>

#include "qt/qt_platform.h"

namespace kav::qt {

// A stateless decoder reports any bad UTF-8 sequence from this one call; only then are the bytes
// read again as Latin-1, which accepts every byte value.
QString scriptText(std::string_view bytes) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The findings as the list's three columns. Rows are made when they are
// shown, so a script with a million findings opens as fast as one with ten.
class WacFindingsModel : public QAbstractTableModel {
 public:
  explicit WacFindingsModel(const tools::wac::CheckerWindow& model, QObject* parent)
      : QAbstractTableModel(parent), m_model(model) {}

  // Nothing happens between begin and end because the findings stay in the core model; the reset
  // only makes the view ask for rowCount and data again.
  void reload() {
    beginResetModel();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    // The count is capped at INT_MAX because Qt counts rows as int, so findings beyond that are
    // not listed.
    return static_cast<int>(std::min<std::size_t>(m_model.findings().size(), INT_MAX));
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // Each call reads the row's finding from the core model again; the view only asks for rows
    // below rowCount.
    const auto f = m_model.findings()[static_cast<std::size_t>(index.row())];
    // Only the Kind column is coloured, and any kind other than Error or Warning takes the notes
    // colour.
    if (role == Qt::ForegroundRole && index.column() == 1)
      return QColor(QRgb(f.kind == tools::wac::Kind::Error     ? tools::wac::kColourErrors
                         : f.kind == tools::wac::Kind::Warning ? tools::wac::kColourWarnings
                                                               : tools::wac::kColourNotes));
    // A message wider than its column can be read whole over its row.
    if (role == Qt::ToolTipRole && index.column() == 2) return scriptText(f.message);
    // Any other role gets an empty QVariant, so the view uses its default.
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0: return f.line;
    case 1: return QString::fromLatin1(tools::wac::kindName(f.kind).data());
    default: return scriptText(f.message);
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case 0: return QStringLiteral("Line");
    case 1: return QStringLiteral("Kind");
    default: return QStringLiteral("Message");
    }
  }

 private:
  const tools::wac::CheckerWindow& m_model;
};

namespace {

using tools::wac::CheckerWindow;

// Six lowercase hex digits, zero-padded, after '#': 0x00FF80 gives "#00ff80".
QString colourName(std::uint32_t rgb) {
  return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

} // namespace

WacCheckWindow::WacCheckWindow(CheckerWindow& model, QWidget* owner)
    : QWidget(owner, Qt::Window), m_model(model) {
  setObjectName(QStringLiteral("WacCheck"));
  // Close deletes the window, so its destructor runs and releases the model's listener.
  setAttribute(Qt::WA_DeleteOnClose);
  QFont ui = font();
  ui.setFamilies({QStringLiteral("Segoe UI"), ui.family()});
  setFont(ui);
  QFont code(QStringLiteral("Consolas"));
  code.setFamilies({QStringLiteral("Consolas"),
                    QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
  code.setStyleHint(QFont::Monospace);

  auto* layout = new QVBoxLayout(this);
  m_first = new QLabel(this);
  m_first->setObjectName(QStringLiteral("summary1"));
  QFont bold = ui;
  bold.setBold(true);
  m_first->setFont(bold);
  m_first->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_second = new QLabel(this);
  m_second->setObjectName(QStringLiteral("summary2"));
  m_second->setWordWrap(true);
  m_second->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_first);
  layout->addWidget(m_second);

  m_rows = new WacFindingsModel(m_model, this);
  m_list = new QTreeView(this);
  m_list->setObjectName(QStringLiteral("findings"));
  m_list->setModel(m_rows);
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAllColumnsShowFocus(true);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  // With stretching off, the three columns keep the core's fixed widths, and the tooltip shows the
  // full text of a long message.
  m_list->header()->setStretchLastSection(false);
  m_list->setColumnWidth(0, CheckerWindow::kLineColumnWidth);
  m_list->setColumnWidth(1, CheckerWindow::kKindColumnWidth);
  m_list->setColumnWidth(2, CheckerWindow::kMessageColumnWidth);
  // The stretch factors 3, 1 and 2 share spare height among the list, details and source in that
  // ratio.
  layout->addWidget(m_list, 3);

  m_details = new QPlainTextEdit(this);
  m_details->setObjectName(QStringLiteral("details"));
  m_details->setReadOnly(true);
  layout->addWidget(m_details, 1);

  m_source = new QPlainTextEdit(this);
  m_source->setObjectName(QStringLiteral("source"));
  m_source->setReadOnly(true);
  m_source->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_source->setFont(code);
  layout->addWidget(m_source, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_again = new QPushButton(QStringLiteral("Check again"), this);
  m_close = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(m_again);
  buttons->addWidget(m_close);
  layout->addLayout(buttons);

  connect(m_again, &QPushButton::clicked, this, [this] { m_model.checkAgain(); });
  connect(m_close, &QPushButton::clicked, this, &QWidget::close);
  connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // When no row is current, the model gets -1.
            m_model.select(current.isValid() ? current.row() : -1);
            showSelected();
          });

  resize(CheckerWindow::kWidth, CheckerWindow::kHeight);
  // The listener is set before the first checkFinished call, so the window shows the model's
  // present state at once and receives later results.
  m_model.setListener(this);
  checkFinished();
}

WacCheckWindow::~WacCheckWindow() {
  // The listener is cleared only if it is still this window, so a window that has since replaced
  // it stays attached.
  if (m_model.listener() == this) m_model.setListener(nullptr);
}

void WacCheckWindow::checkFinished() {
  setWindowTitle(scriptText(m_model.title()));
  m_first->setText(scriptText(m_model.firstLine().text));
  m_first->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(m_model.firstLine().colour)));
  m_second->setText(scriptText(m_model.secondLine()));
  // The row is read before the reset and then set again as the list's current index.
  const int selected = m_model.selected();
  m_rows->reload();
  if (selected >= 0) {
    // Selecting the row tells the model again; it is the same row.
    m_list->setCurrentIndex(m_rows->index(selected, 0));
    m_list->scrollTo(m_rows->index(selected, 0));
  }
  showSelected();
}

void WacCheckWindow::showSelected() {
  // Removing '\r' turns CRLF line ends into single breaks.
  m_details->setPlainText(scriptText(m_model.details()).remove(QLatin1Char('\r')));
  const CheckerWindow::Source source = m_model.source();
  const std::string_view text = source.text;
  // The three pieces are decoded separately so the highlight is measured in decoded characters,
  // not bytes. For example, if "é" comes before a selection that starts at byte 5, the two UTF-8
  // bytes of "é" become one QChar, so before.size() is 4.
  const QString before = scriptText(text.substr(0, source.selectionStart));
  const QString line = scriptText(text.substr(source.selectionStart, source.selectionLength));
  const QString after = scriptText(text.substr(source.selectionStart + source.selectionLength));
  m_source->setPlainText(before + line + after);
  // The cursor is anchored at the selection's start and moved to its end, which highlights it and
  // scrolls it into view. An empty selection leaves the cursor as it is.
  if (source.selectionLength > 0) {
    QTextCursor cursor(m_source->document());
    cursor.setPosition(static_cast<int>(before.size()));
    cursor.setPosition(static_cast<int>(before.size() + line.size()), QTextCursor::KeepAnchor);
    m_source->setTextCursor(cursor);
    m_source->ensureCursorVisible();
  }
}

void registerWacCheckWindow(QtPlatform& platform) {
  // The factory casts the DialogModel to CheckerWindow, so it must only be given models registered
  // under this name. The owner becomes the window's Qt parent.
  platform.registerToolWindow(
      std::string(CheckerWindow::kResourceName),
      [](platform::DialogModel& model, QWidget* owner) -> QWidget* {
        return new WacCheckWindow(static_cast<CheckerWindow&>(model), owner);
      });
}

} // namespace kav::qt
