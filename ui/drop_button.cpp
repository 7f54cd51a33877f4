/*
 * Draws a button that opens a list of entries in a popup window and reports the chosen entry to
 * the button's parent. A left click runs ShowDropList; a changed row then goes from CDropList
 * through CListWnd::OnSelChange to CDropButton::HandleMessage, which updates the caption and posts
 * UM_DROP_SELECT to the parent. The list exists only once CreateButton has built the popup, and
 * until then the forwarding methods do nothing or return -1 or 0. Each list row has its DropEntry
 * at the same index in m_entries. Selections made by code run under m_quiet and so notify nobody.
 */
#include "ui/drop_button.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/font_size.h"
#include "ui/self_enabled.h"

namespace {
constexpr zeb::ColorRef kNone = 0xFFFFFFFFu;  // a colour argument of -1
constexpr int kDataRole = Qt::UserRole + 1;
}  // namespace

// Paints the entries of a drop list: its own colours, greyed entries never highlighted.
class DropItemDelegate : public QStyledItemDelegate {
 public:
  explicit DropItemDelegate(CDropList* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The height comes from SetListFont; the width follows the viewport, so it shrinks when the
    // vertical scroll bar appears.
    return QSize(list_->viewport()->width(), list_->m_itemHeight);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    const int i = index.row();
    const DropEntry* e = list_->Entry(i);
    if (!e) return;
    // Grown by a pixel on each side so that the outline, drawn in the list's background colour,
    // falls outside the entry. For an entry 100 by 16 at (0, 0), the outline runs along x = -1 and
    // 100 and y = -1 and 16, and the fill covers exactly the entry.
    QRect r = opt.rect.adjusted(-1, -1, 1, 1);
    zeb::ColorRef back = list_->m_bk, text = e->textColor;
    if (opt.state & QStyle::State_Selected) {
      back = list_->m_sel;
      text = e->selTextColor;
    }
    // Tested after the selection so that grey wins when an entry is both.
    if (e->flags & DROP_ENTRY_GREYED) {
      back = list_->m_bk;
      text = zeb::theme::kMidGrey;
    }
    p->save();
    p->setPen(zeb::ToQColor(list_->m_bk));
    p->setBrush(zeb::ToQColor(back));
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->setFont(list_->m_fontSet ? list_->m_font : list_->font());
    p->setPen(zeb::ToQColor(text));
    QRect tr = r;
    // The left edge is fixed in viewport coordinates, which works because rows start at x = 0. In
    // the 100 pixel example text may run from 4 to 95 and is cut with an ellipsis beyond that.
    tr.setLeft(4);
    tr.setRight(r.right() - 5);
    const QString s = index.data(Qt::DisplayRole).toString();
    p->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                p->fontMetrics().elidedText(s, Qt::ElideRight, tr.width()));
    p->restore();
  }

 private:
  CDropList* list_;
};

// --- CDropList ---------------------------------------------------------------

CDropList::CDropList(QWidget* parent) : QListWidget(parent) {
  setObjectName("dropList");
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setItemDelegate(new DropItemDelegate(this));
  SetBkColor(m_bk);
  connect(this, &QListWidget::currentRowChanged, this, [this](int) {
    if (!m_quiet) emit SelChange();
  });
}

CDropList::~CDropList() = default;

// The pointer goes into the vector, so it must not be kept across Append or ResetContent. An index
// out of range, such as the -1 of an empty selection, gives null.
const DropEntry* CDropList::Entry(int index) const {
  return index >= 0 && index < int(m_entries.size()) ? &m_entries[size_t(index)] : nullptr;
}

// An index out of range clears the selection. The flag is simply set and cleared, not counted, so
// a caller that holds it itself has lost it when this returns.
void CDropList::SetCurSel(int index) {
  m_quiet = true;
  if (index >= 0 && index < count()) setCurrentRow(index);
  else setCurrentRow(-1);
  m_quiet = false;
}

void CDropList::Append(const QString& text, DropEntry entry) {
  // True when the second entry arrives: the row of the last choice becomes current, which after
  // ResetContent is row 0.
  if (m_count == 1) SetCurSel(m_lastChoice);
  // The entry goes in before the row, so a row the delegate paints already has its colours.
  m_entries.push_back(entry);
  ++m_count;
  m_quiet = true;
  addItem(text);
  m_quiet = false;
}

int CDropList::AddString(const QString& text) {
  Append(text, DropEntry{});
  return count() - 1;
}

int CDropList::InsertItem(const QString& text, int, zeb::ColorRef textColor, zeb::ColorRef selTextColor) {
  // Entries always go to the end.
  DropEntry e;
  e.textColor = textColor;
  e.selTextColor = selTextColor;
  Append(text, e);
  return count() - 1;
}

void CDropList::ResetContent() {
  // Entries, count and last choice are reset together with the rows; clear() also changes the
  // current row, hence the quiet flag around it.
  m_entries.clear();
  m_count = 0;
  m_lastChoice = 0;
  m_quiet = true;
  clear();
  m_quiet = false;
}

void CDropList::SetItemFlags(int flags, int index) {
  if (index >= 0 && index < int(m_entries.size())) m_entries[size_t(index)].flags = flags;
  viewport()->update();
}

void CDropList::SetBkColor(zeb::ColorRef color) {
  m_bk = color;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, zeb::ToQColor(color));
  pal.setColor(QPalette::Window, zeb::ToQColor(color));
  setPalette(pal);
  viewport()->repaint();
}

void CDropList::SetSelColor(zeb::ColorRef color) {
  m_sel = color;
  viewport()->repaint();
}

void CDropList::SetListFont(const QFont* font, bool) {
  // Only the first font counts. CreateButton passes one, so later calls on its list change
  // nothing.
  if (m_fontSet || !font) return;
  m_fontSet = true;
  m_font = *font;
  setFont(m_font);
  // Entries are as high as the font's cell; a font given in points leaves the 16 pixels.
  if (m_font.pixelSize() > 0) m_itemHeight = zeb::CellHeightForPixelSize(m_font.pixelSize());
  // Rows are laid out again because their height may have changed.
  doItemsLayout();
}

void CDropList::focusInEvent(QFocusEvent* e) {
  // Getting the focus never makes a selection of its own.
  m_quiet = true;
  // The base class may make a row current when it gets the focus; the earlier one, or none, is put
  // back before SelChange can be emitted again.
  const int before = currentRow();
  QListWidget::focusInEvent(e);
  if (currentRow() != before) setCurrentRow(before);
  m_quiet = false;
}

void CDropList::focusOutEvent(QFocusEvent* e) {
  QListWidget::focusOutEvent(e);
  if (auto* popup = qobject_cast<CListWnd*>(window())) {
    // Losing the focus closes the popup, except when a popup such as a context menu has taken it.
    if (e->reason() != Qt::PopupFocusReason) popup->HidePopup();
  }
}

// --- CListWnd ----------------------------------------------------------------

CListWnd::CListWnd(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  resize(200, 200);
}

CListWnd::~CListWnd() = default;

bool CListWnd::CreatePopup(CDropButton* owner) {
  if (!owner) return false;
  m_owner = owner;
  m_list = new CDropList(this);
  m_list->setGeometry(rect().adjusted(1, 1, -1, -1));
  connect(m_list, &CDropList::SelChange, this, [this] { OnSelChange(); });
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);  // the one-pixel border
  setPalette(pal);
  setAutoFillBackground(true);
  return true;
}

void CListWnd::HidePopup() { hide(); }

void CListWnd::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The list is made in CreatePopup, after the constructor has already given the window a size.
  if (m_list) {
    m_list->setGeometry(rect().adjusted(1, 1, -1, -1));
    m_list->update();
  }
}

void CListWnd::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (m_owner) m_owner->OnPopupHidden();
}

// Separates a mouse choice from a keyboard move by where the pointer is: inside the popup the row
// goes to the button, elsewhere it is undone. The window's geometry stays valid after hide(), so
// the test can follow it.
void CListWnd::OnSelChange() {
  const int sel = m_list->currentRow();
  const DropEntry* entry = m_list->Entry(sel);
  if (entry && (entry->flags & DROP_ENTRY_GREYED)) return;  // greyed: stays open, nothing chosen
  hide();
  if (geometry().contains(QCursor::pos())) {
    zeb::SendMessage(m_owner, UM_DROP_SELECT, zeb::WPARAM(sel), 0);
  } else {
    // Changed from the keyboard with the pointer elsewhere: back to the last choice.
    m_list->SetCurSel(m_list->GetLastChoice());
  }
}

// --- CDropButton -------------------------------------------------------------

CDropButton::CDropButton(QWidget* parent) : QAbstractButton(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover, true);
  // Without a parent this would be a window of its own; CreateButton gives it one and shows it.
  if (!parent) hide();
}

// The popup is also a Qt child of the button; deleting it here takes it off the child list, so it
// isn't deleted twice.
CDropButton::~CDropButton() { delete m_popup; }

bool CDropButton::CreateButton(const QString& caption, const QRect& rect, QWidget* parent, unsigned id,
                               zeb::ColorRef face, zeb::ColorRef hoverFace, zeb::ColorRef text, zeb::ColorRef spare,
                               const QFont* font, zeb::ColorRef listBk) {
  // A face of -1 selects both default colours, and hoverFace is then ignored.
  if (face == kNone) {
    m_face = 0xCDD9DD;
    m_hoverFace = 0xD9E5E9;
  } else {
    m_face = face;
    m_hoverFace = hoverFace;
  }
  m_disabled = 0x2E2E2E;
  m_frame = 0x1E1E1E;
  if (font) {
    m_font = *font;
  } else {
    // Height 15 is the font's cell height.
    m_font = QFont("Arial");
    m_font.setPixelSize(zeb::PixelSizeForCellHeight(15));
    m_font.setWeight(QFont::Normal);
  }
  m_text = text == kNone ? 0 : text;
  m_spare = spare == kNone ? 0 : spare;
  // Colours and font are already stored at this point, but without a parent there is no popup and
  // m_created is not set.
  if (!parent) return false;
  setParent(parent);
  setText(caption);
  setGeometry(rect);
  setFont(m_font);
  // Needed because setParent hides the widget.
  show();
  m_popupWidth = width();
  m_popup = new CListWnd(this);
  if (!m_popup->CreatePopup(this)) return false;
  m_popup->List()->SetListFont(&m_font, true);
  m_popup->List()->SetBkColor(listBk);
  m_id = id;
  zeb::SetKitCtrlId(this, int(id));
  m_created = true;
  return true;
}

CDropList* CDropButton::GetDropList() const { return m_popup ? m_popup->List() : nullptr; }

int CDropButton::AddString(const QString& text) { return GetDropList() ? GetDropList()->AddString(text) : -1; }

void CDropButton::ResetContent() {
  if (GetDropList()) GetDropList()->ResetContent();
}

void CDropButton::SetItemFlags(int flags, int index) {
  if (GetDropList()) GetDropList()->SetItemFlags(flags, index);
}

// Updates the caption and the list without telling the parent. An index out of range clears the
// list's selection but leaves the caption as it was.
void CDropButton::SetCurSel(int index) {
  CDropList* list = GetDropList();
  if (!list) return;
  if (list->GetCount() > 0 && index >= 0 && index < list->count()) {
    setText(list->item(index)->text());
    repaint();
  }
  list->SetCurSel(index);
}

int CDropButton::GetCurSel() const { return GetDropList() ? GetDropList()->GetCurSel() : -1; }

int CDropButton::GetCount() const { return GetDropList() ? GetDropList()->GetCount() : 0; }

void CDropButton::SetItemData(int index, std::uintptr_t data) {
  CDropList* list = GetDropList();
  if (list && index >= 0 && index < list->count()) list->item(index)->setData(kDataRole, qulonglong(data));
}

// Gives 0 both for a bad index and for an entry that never had data set, so 0 can't tell these
// apart.
std::uintptr_t CDropButton::GetItemData(int index) const {
  CDropList* list = GetDropList();
  if (!list || index < 0 || index >= list->count()) return 0;
  return std::uintptr_t(list->item(index)->data(kDataRole).toULongLong());
}

void CDropButton::SetListBkColor(zeb::ColorRef color) {
  if (GetDropList()) GetDropList()->SetBkColor(color);
}

void CDropButton::SetListSelColor(zeb::ColorRef color) {
  if (GetDropList()) GetDropList()->SetSelColor(color);
}

void CDropButton::SetFrameColor(zeb::ColorRef color) {
  m_frame = color;
  repaint();
}

void CDropButton::SetDisabledColor(zeb::ColorRef color) {
  m_disabled = color;
  repaint();
}

void CDropButton::ShowDropList() {
  if (!m_popup) return;
  const QPoint tl = mapToGlobal(QPoint(0, 0));
  const int left = tl.x(), bottom = tl.y() + height();
  int drop = m_maxDropHeight;
  const int n = GetDropList()->GetCount();
  const int h = GetDropList()->GetItemHeight();
  // With a limit of 200 and rows of 16, five entries give a drop of 80, while twenty would need
  // 320 and get 200 with a scroll bar. An empty list opens at the full limit.
  if (n > 0 && n * h < m_maxDropHeight) drop = n * h;
  // The popup overlaps the button's last pixel row; inside its one-pixel border
  // the list starts at the button's bottom edge and is exactly the drop height tall.
  m_popupRect = QRect(QPoint(left, bottom - 1), QPoint(left + m_popupWidth - 1, bottom + drop - 1));
  // The popup is as wide as the button and one pixel taller at each end, so
  // the list inside its border is exactly the drop height tall.
  m_popup->setGeometry(left, bottom - 1, m_popupWidth, drop + 2);
  m_popup->show();
  m_popup->raise();
}

// The incoming message carries the row in wParam; the one posted to the parent carries the
// button's id there and the row in lParam. The choice is then remembered as the row to which a
// keyboard move returns.
zeb::LRESULT CDropButton::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM) {
  if (msg != UM_DROP_SELECT) return 0;
  CDropList* list = GetDropList();
  const int index = int(wParam);
  if (list && index >= 0 && index < list->count()) setText(list->item(index)->text());
  repaint();
  zeb::PostMessage(parentWidget(), UM_DROP_SELECT, zeb::WPARAM(m_id), zeb::LPARAM(index));
  if (list) list->SetLastChoice(index);
  return 1;
}

bool CDropButton::event(QEvent* e) {
  if (zeb::DeliverMessageEvent(this, e)) return true;
  return QAbstractButton::event(e);
}

void CDropButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  zeb::ColorRef brush = m_hover ? m_hoverFace : m_face;
  // Disabled overrides hover, but the text and triangle keep their colour.
  if (!zeb::IsSelfEnabled(this)) brush = m_disabled;
  p.setPen(zeb::ToQColor(m_frame));
  p.setBrush(zeb::ToQColor(brush));
  p.drawRect(r.adjusted(0, 0, -1, -1));

  p.setFont(m_font);
  const QFontMetrics fm(m_font);
  const int m = fm.horizontalAdvance('M');
  const int h = fm.height();
  const int c = fm.height();
  const int offset = (r.height() - c) / 2;
  const QColor tc = zeb::ToQColor(m_text);
  // On a button 100 by 20 with an M 10 wide and a font height of 15, x is 85, offset 2 and y 7, so
  // the triangle has its corners at (85, 7), (94, 7) and (90, 12).
  const int x = r.right() + 1 - m - 5;
  const int y = offset + h / 3;
  const QPoint tri[3] = {{x, y}, {x + m - 1, y}, {x + m / 2, y + m / 2}};
  p.setPen(tc);
  p.setBrush(tc);
  p.drawPolygon(tri, 3);

  // In the same example the caption runs from 5 to 79, five pixels short of the triangle.
  const QRect tr(QPoint(5, 0), QPoint(r.right() + 1 - (m + 10) - 1, r.bottom()));
  p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fm.elidedText(text(), Qt::ElideRight, tr.width()));
}

// The pointer over or away from the button. The button holds the mouse while
// it is hovered with the popup closed, and while the left button is down on it;
// only then does it see the pointer outside.
void CDropButton::PointerAt(const QPoint& local, bool held) {
  const bool popupVisible = m_popup && m_popup->isVisible();
  if (rect().contains(local)) {
    if (!m_hover && !popupVisible) {
      m_hover = true;
      repaint();
    }
    return;
  }
  // While the popup is open, hover is left alone; a pointer dragged outside both button and popup
  // with the left button down closes it.
  if (popupVisible) {
    if (held && !m_popup->geometry().contains(mapToGlobal(local))) m_popup->hide();
  } else {
    m_hover = false;
    repaint();
  }
}

void CDropButton::mouseMoveEvent(QMouseEvent* e) {
  PointerAt(e->position().toPoint(), e->buttons() & Qt::LeftButton);
  QAbstractButton::mouseMoveEvent(e);
}

void CDropButton::enterEvent(QEnterEvent* e) {
  PointerAt(e->position().toPoint(), false);
  QAbstractButton::enterEvent(e);
}

void CDropButton::leaveEvent(QEvent* e) {
  // The pointer has left: whatever the cursor says, it is outside now.
  QPoint at = mapFromGlobal(QCursor::pos());
  // A point outside is forced, since PointerAt would otherwise keep the hover colour.
  if (rect().contains(at)) at = QPoint(-1, -1);
  PointerAt(at, QApplication::mouseButtons() & Qt::LeftButton);
  QAbstractButton::leaveEvent(e);
}

void CDropButton::mousePressEvent(QMouseEvent* e) {
  m_hover = false;
  if (e->button() == Qt::LeftButton && m_popup) {
    if (m_popup->isVisible()) {
      if (!m_popupRect.contains(e->globalPosition().toPoint())) m_popup->hide();
    } else {
      ShowDropList();
    }
  }
  QAbstractButton::mousePressEvent(e);
  // Comes after ShowDropList because focusInEvent passes the focus on to the list only if the
  // popup is already visible.
  setFocus(Qt::MouseFocusReason);
}

void CDropButton::focusInEvent(QFocusEvent* e) {
  QAbstractButton::focusInEvent(e);
  if (m_popup && m_popup->isVisible()) {
    m_popup->activateWindow();
    GetDropList()->setFocus(Qt::OtherFocusReason);
  }
}

// Keys never open the popup; only a mouse click does.
void CDropButton::keyPressEvent(QKeyEvent* e) { QAbstractButton::keyPressEvent(e); }

void CDropButton::resizeEvent(QResizeEvent* e) {
  QAbstractButton::resizeEvent(e);
  // Takes effect the next time the popup opens.
  m_popupWidth = width();
}

void CDropButton::OnPopupHidden() { repaint(); }

// The first entry with this data wins, and without a match entry 0 is selected. Entries without
// data count as 0.
void SelectDropItemByData(CDropButton* button, std::uint32_t data) {
  if (!button || !button->IsCreated()) return;
  const int n = button->GetDropList()->count();
  for (int i = 0; i < n; ++i) {
    if (button->GetItemData(i) == std::uintptr_t(data)) {
      button->SetCurSel(i);
      return;
    }
  }
  button->SetCurSel(0);
}

// Like SelectDropItemByData but changes nothing; -1 stands for no match as well as for a button
// that is null or not created.
int FindDropItemByData(CDropButton* button, std::uint32_t data) {
  if (!button || !button->IsCreated()) return -1;
  const int n = button->GetDropList()->count();
  for (int i = 0; i < n; ++i)
    if (button->GetItemData(i) == std::uintptr_t(data)) return i;
  return -1;
}
