/*
 * Paints a table of text rows and its column header by hand, with fonts, colours and alignment
 * taken from values stored in the two widgets. CListCtrlCl keeps the row settings and colour
 * overrides, and ReportCellDelegate reads them back from the list for each cell it paints. Titles
 * and alignment live in CHeaderCtrlCl, where the delegate looks up the alignment too, so cells and
 * headings line up. InsertColumn appends one title and one alignment per call, so columns are to
 * be inserted from left to right.
 */
#include "ui/report_list.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/font_size.h"

namespace {

// Bold Arial of a cell height (the heights the pages give are cell heights).
QFont BoldArial(int height) {
  QFont f("Arial");
  // A height of zero or less is raised to 1 before the conversion, as QFont does not accept such
  // pixel sizes.
  f.setPixelSize(zeb::PixelSizeForCellHeight(std::max(1, height)));
  f.setBold(true);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

// A column without an entry, or with a character other than '0' and '2', is centred.
Qt::Alignment AlignOf(const QString& chars, int column) {
  const QChar c = column >= 0 && column < chars.size() ? chars.at(column) : QChar('1');
  if (c == '0') return Qt::AlignLeft;
  if (c == '2') return Qt::AlignRight;
  return Qt::AlignHCenter;
}

// Fills r one pixel row at a time from the start colour, less step per row.
void FillGradient(QPainter& p, const QRect& r, const CHeaderCtrlCl& h) {
  // QRect::bottom() is the last row inside the rectangle, hence <=. The step count n starts at the
  // rectangle's own top, so each filled rectangle begins with the start colour.
  for (int y = r.top(), n = 0; y <= r.bottom(); ++y, ++n) {
    const zeb::ColorRef c = CHeaderCtrlCl::GradientRow(h.m_red, h.m_green, h.m_blue, h.m_gradient, n);
    p.fillRect(QRect(r.left(), y, r.width(), 1), zeb::ToQColor(c));
  }
}

}  // namespace

// Draws the cells of a report list the way the dark pages show them.
class ReportCellDelegate : public QStyledItemDelegate {
 public:
  // The list is also the QObject parent and deletes the delegate, so list_ stays valid as long as
  // the delegate is in use.
  explicit ReportCellDelegate(CListCtrlCl* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    const int row = index.row(), col = index.column();
    const bool selected = list_->selectionModel()->isRowSelected(row, QModelIndex());
    QRect r = opt.rect;
    // The view paints its other cells with the same painter, so the font and pen set here must be
    // undone at the end.
    p->save();
    zeb::ColorRef text = list_->TextColor();
    zeb::ColorRef c;
    // The later match wins: the list's colour gives way to the column's, and that to the cell's.
    if (list_->GetColTextColor(col, &c)) text = c;
    if (list_->GetItemTextColor(col, row, &c)) text = c;
    // Selection overrides the custom text colours as well. The column named by UnselectedColumn
    // keeps its normal look in a selected row; the default -1 matches no column.
    if (selected && col != list_->UnselectedColumn()) {
      p->fillRect(r, zeb::ToQColor(CListCtrlCl::kSelBack));
      text = zeb::theme::kLightText;
    } else {
      p->fillRect(r, list_->palette().color(QPalette::Base));
    }
    // The vertical place follows the height of the default GUI font, not the row font.
    const int h = QFontMetrics(QApplication::font()).height();
    // The background is filled before this shift, so only the text moves: in a row of 24 with a
    // font height of 16 it starts 4 pixels down.
    r.translate(0, (r.height() - h) / 2);
    p->setFont(BoldArial(list_->FontHeight()));
    p->setPen(zeb::ToQColor(text));
    p->drawText(r, AlignOf(list_->Header()->m_align, col) | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    p->restore();
  }

 private:
  CListCtrlCl* list_;
};

// --- CHeaderCtrlCl -------------------------------------------------------------

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
}

zeb::ColorRef CHeaderCtrlCl::GradientRow(int red, int green, int blue, int step, int row) {
  // Each channel stops at 0 by itself: from (171, 199, 235) with step 8, row 22 takes off 176 and
  // gives (0, 23, 59).
  auto down = [&](int v) { return std::max(0, v - step * row); };
  return zeb::Rgb(down(red), down(green), down(blue));
}

// The default title height of 18 gives 18 + 2 * 3 = 24 pixels.
QSize CHeaderCtrlCl::sizeHint() const {
  // The titles painted are this header's own, not the model's: measuring the
  // model's header texts (as the base class does at every column inserted)
  // would size nothing that shows.
  return QSize(length(), std::max(1, m_fontHeight) + 2 * kTitlePad);
}

void CHeaderCtrlCl::SetColumnTitle(int column, const QString& text) {
  if (column >= 0 && column < m_titles.size()) m_titles[column] = text;
}

void CHeaderCtrlCl::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const int n = count();
  int lastRight = -1, top = 0, bottom = viewport()->height() - 1;
  const QFont font = BoldArial(m_fontHeight);
  const int fh = QFontMetrics(font).height();
  for (int v = 0; v < n; ++v) {
    // Sections are walked in the order shown, while titles and alignment are looked up by logical
    // index, so they stay with their column if sections are moved.
    const int i = logicalIndex(v);
    if (isSectionHidden(i)) continue;
    const int x = sectionViewportPosition(i);
    const QRect item(x, top, sectionSize(i), bottom - top + 1);
    lastRight = std::max(lastRight, item.right());
    // A one-pixel column at each left edge stays unpainted and separates the columns.
    FillGradient(p, item.adjusted(1, 0, 0, 0), *this);
    QRect tr = item;
    const Qt::Alignment a = AlignOf(m_align, i);
    if (a == Qt::AlignLeft) tr.adjust(3, 0, 0, 0);
    if (a == Qt::AlignRight) tr.adjust(0, 0, -3, 0);
    tr.translate(0, (item.height() - fh) / 2);
    if (i < m_titles.size()) {
      p.setFont(font);
      p.setPen(zeb::ToQColor(m_textColor));
      p.drawText(tr, a | Qt::AlignTop, m_titles.at(i));
    }
  }
  // The rest of the header beyond the last column gets the gradient too, again leaving one pixel
  // as a separator: with the last column ending at 199 in a 300 pixel viewport, 201..299 is
  // filled.
  if (lastRight + 1 < viewport()->width())
    FillGradient(p, QRect(QPoint(lastRight + 2, top), QPoint(viewport()->width() - 1, bottom)), *this);
}

// --- CListCtrlCl -----------------------------------------------------------------

CListCtrlCl::CListCtrlCl(QWidget* parent) : QTableWidget(parent), m_header(new CHeaderCtrlCl(this)) {
  setHorizontalHeader(m_header);
  verticalHeader()->hide();
  setShowGrid(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  // setItemDelegate does not take ownership; the delegate is freed as a child of the list.
  setItemDelegate(new ReportCellDelegate(this));
  // Kept before any page changes the height, so that SetRowHeight(0) can return to it.
  m_defaultRowHeight = verticalHeader()->defaultSectionSize();
}

CListCtrlCl::~CListCtrlCl() { ClearColours(); }

int CListCtrlCl::InsertColumn(int column, const QString& heading, int format, int width, int) {
  m_header->m_titles.append(heading);
  // The stored digits are not the LVCFMT values: LVCFMT_RIGHT is 1 but is stored as '2', and '1'
  // means centred.
  m_header->m_align.append(format == LVCFMT_LEFT ? '0' : format == LVCFMT_RIGHT ? '2' : '1');
  // The index is limited to the existing range, so the result can differ from the argument: asking
  // for 5 with two columns returns 2. A negative width leaves the view's default.
  const int at = std::clamp(column, 0, columnCount());
  insertColumn(at);
  if (width >= 0) setColumnWidth(at, width);
  return at;
}

void CListCtrlCl::SetHeaderBkColor(int red, int green, int blue, int gradient) {
  m_header->m_red = red;
  m_header->m_green = green;
  m_header->m_blue = blue;
  m_header->m_gradient = gradient;
}

void CListCtrlCl::SetHeaderTextColor(zeb::ColorRef color) { m_header->m_textColor = color; }

void CListCtrlCl::SetHeaderText(int column, const QString& text) { m_header->SetColumnTitle(column, text); }

bool CListCtrlCl::SetTextColor(zeb::ColorRef color) {
  m_textColor = color;
  return true;
}

// Applies to the rows only; the header has a font height of its own.
void CListCtrlCl::SetFontHW(int height, int width) {
  m_fontHeight = height;
  m_fontWidth = width;
}

void CListCtrlCl::SetRowHeight(int pixels) {
  m_rowHeight = pixels;
  // Rows are measured again; 0 leaves the list's own height.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(pixels > 0 ? pixels : m_defaultRowHeight);
  // Rows already present are resized one by one, because InsertItem may have given them an
  // explicit height.
  for (int r = 0; r < rowCount(); ++r) setRowHeight(r, verticalHeader()->defaultSectionSize());
}

void CListCtrlCl::SetColTextColor(int column, zeb::ColorRef color) { m_colColours.push_back({0, column, color}); }

void CListCtrlCl::SetItemTextColor(int column, int row, zeb::ColorRef color) {
  // An existing entry is overwritten, which keeps one entry per cell. Entries go by row number,
  // not by item, and stay until ClearColours.
  for (CellColour& c : m_cellColours) {
    if (c.row == row && c.column == column) {
      c.colour = color;
      return;
    }
  }
  m_cellColours.push_back({row, column, color});
}

bool CListCtrlCl::GetColTextColor(int column, zeb::ColorRef* color) const {
  for (const CellColour& c : m_colColours) {
    if (c.column == column) {
      *color = c.colour;
      return true;
    }
  }
  // On false the output is left untouched, so the caller must test the result before using the
  // colour.
  return false;
}

bool CListCtrlCl::GetItemTextColor(int column, int row, zeb::ColorRef* color) const {
  for (const CellColour& c : m_cellColours) {
    if (c.row == row && c.column == column) {
      *color = c.colour;
      return true;
    }
  }
  return false;
}

void CListCtrlCl::ClearColours() {
  m_colColours.clear();
  m_cellColours.clear();
}

int CListCtrlCl::InsertItem(int row, const QString& text) {
  const int at = std::clamp(row, 0, rowCount());
  insertRow(at);
  if (m_rowHeight > 0) setRowHeight(at, m_rowHeight);
  // Only column 0 gets an item here; SetItemText creates the others when they are first written.
  // SetItemData depends on this first item.
  setItem(at, 0, new QTableWidgetItem(text));
  return at;
}

bool CListCtrlCl::SetItemText(int row, int column, const QString& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
  if (QTableWidgetItem* it = item(row, column)) it->setText(text);
  else setItem(row, column, new QTableWidgetItem(text));
  return true;
}

QString CListCtrlCl::GetItemText(int row, int column) const {
  const QTableWidgetItem* it = item(row, column);
  return it ? it->text() : QString();
}

bool CListCtrlCl::DeleteItem(int row) {
  if (row < 0 || row >= rowCount()) return false;
  removeRow(row);
  return true;
}

bool CListCtrlCl::DeleteAllItems() {
  // Removes the rows and their items but keeps the columns and the header.
  setRowCount(0);
  return true;
}

int CListCtrlCl::GetSelectedItem() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  // The order of selectedRows is not relied on, so the lowest row is searched for.
  int best = -1;
  for (const QModelIndex& i : rows)
    if (best < 0 || i.row() < best) best = i.row();
  return best;
}

void CListCtrlCl::SelectItem(int row) {
  // Any row outside the list clears the selection, so -1 can be passed to deselect.
  if (row < 0 || row >= rowCount()) clearSelection();
  else selectRow(row);
}

namespace {
constexpr int kItemDataRole = Qt::UserRole + 1;
}

bool CListCtrlCl::SetItemData(int row, std::uintptr_t data) {
  QTableWidgetItem* it = item(row, 0);
  if (!it) return false;
  // Stored on the item of column 0 under a role of its own, so the value leaves the text alone and
  // moves with its row when rows above are inserted or removed.
  it->setData(kItemDataRole, qulonglong(data));
  return true;
}

std::uintptr_t CListCtrlCl::GetItemData(int row) const {
  const QTableWidgetItem* it = item(row, 0);
  // 0 is returned for a missing item and also for one whose data was never set.
  return it ? std::uintptr_t(it->data(kItemDataRole).toULongLong()) : 0;
}

void CListCtrlCl::mousePressEvent(QMouseEvent* e) {
  // The base class runs first, so the selection is already updated when a ListClick handler calls
  // GetSelectedItem.
  QTableWidget::mousePressEvent(e);
  const QModelIndex i = indexAt(e->position().toPoint());
  if (e->button() == Qt::LeftButton) emit ListClick(i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1);
}

void CListCtrlCl::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt delivers the first press of a double click as an ordinary press, so ListClick comes before
  // ListDblClick.
  QTableWidget::mouseDoubleClickEvent(e);
  const QModelIndex i = indexAt(e->position().toPoint());
  if (e->button() == Qt::LeftButton) emit ListDblClick(i.isValid() ? i.row() : -1, i.isValid() ? i.column() : -1);
}
