/*
 * Keeps the input cells in m_pages and their rectangles in m_geometry, and draws and hit-tests
 * both by the same cell index. The geometry is derived from the window size and the inputs per
 * page, so a change to either must go through Relayout before cells are looked up again. Choosing
 * an input and dropping one both end in PutInto, which converts the input, stores the cell,
 * repaints and sends the page to the parent. The setters called from outside change the cells or
 * layout without sending.
 */
#include "outputs/multiviewer_input_page.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "core/color.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "platform/messages.h"
#include "ui/dialog_seams.h"
#include "ui/gdi_paint.h"
#include "ui/image_utils.h"
#include "ui/message_dlg.h"

namespace {


// corner is a diameter, so 10 gives a radius of 5. Width and height shrink by one to keep the one
// pixel outline inside r.
void RoundFill(QPainter& p, const zeb::Rect& r, int corner, zeb::ColorRef fill) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(zeb::ToQColor(fill));
  p.drawRoundedRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1), corner / 2.0, corner / 2.0);
}

}  // namespace

ZEB_InputSetOSDDlg::ZEB_InputSetOSDDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 158, false, 0, true, false) {}

ZEB_InputSetOSDDlg::~ZEB_InputSetOSDDlg() = default;

bool ZEB_InputSetOSDDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  m_reset.Create(QStringLiteral("Reset"), zeb::Rect{0, 0, 64, 24}, this, IDC_RESET);
  m_reset.LoadNormalImage(172);
  m_reset.SetTextColor(zeb::theme::kLightText);
  connect(&m_reset, &QAbstractButton::clicked, this, [this] { OnReset(); });
  ApplyChildFont();
  ResetCells();
  return false;
}

void ZEB_InputSetOSDDlg::ApplyLanguage() { ApplyDialogLanguage(this, IDD); }

void ZEB_InputSetOSDDlg::SetInputsPerPage(std::uint32_t n) {
  // Zero keeps the previous page size and geometry.
  if (n == 0) return;
  m_pages.SetPerPage(n);
  Relayout();
}

void ZEB_InputSetOSDDlg::Relayout() { m_geometry = zeb::outputs::LayoutPages(zeb::Rect{0, 0, width(), height()}, m_pages.PerPage()); }

void ZEB_InputSetOSDDlg::SetPageCells(const std::array<zeb::outputs::Cell, zeb::outputs::kInputWindows>& items) {
  m_pages.SetPageCells(items);
  update();
}

// Neither repaints nor sends, so OnReset does both afterwards. Without a current machine state the
// cells stay as they are.
void ZEB_InputSetOSDDlg::ResetCells() {
  CSystemContext& c = GetSystemContext();
  const MachineState* s = c.GetCurrentState();
  if (!s) return;
  m_pages.DefaultFill(*s, c.numberedInputCount);
}

// Takes client coordinates. Cells that are not live are passed over even if their rectangle
// contains the point.
int ZEB_InputSetOSDDlg::CellAt(zeb::Point p) const {
  for (int i = 0; i < zeb::outputs::kCells; ++i)
    if (m_pages.IsLiveCell(i) && m_geometry.cells[static_cast<std::size_t>(i)].Contains(p)) return i;
  return -1;
}

void ZEB_InputSetOSDDlg::SendPage() {
  // The message carries pointers into these two members, and the next send refills them, so a
  // receiver that needs the values later has to copy them.
  m_pages.PageEntries(m_keys, m_subs);
  if (auto* owner = dynamic_cast<zeb::MessageTarget*>(parentWidget()))
    zeb::SendMessage(owner, UM_OSD_INPUT_PAGE, reinterpret_cast<zeb::WPARAM>(m_keys.data()),
                     reinterpret_cast<zeb::LPARAM>(m_subs.data()));
}

// A quarter or part of -1 means that division is not used. Input 255 and a cell out of range are
// dropped silently, while an input that cannot be converted is logged and leaves the cell
// unchanged.
void ZEB_InputSetOSDDlg::PutInto(int cell, int input, int quarter, int part) {
  if (input == 255 || cell < 0 || cell >= zeb::outputs::kCells) return;
  const MachineState* s = GetSystemContext().GetCurrentState();
  if (!s) return;
  const auto c = zeb::outputs::CellForInput(*s, input, quarter, part);
  if (!c) {
    qCWarning(lcUi) << "multiviewer input page: input" << input << "ignored";
    return;
  }
  m_pages.At(cell) = *c;
  update();
  // What goes out is the selected page, even if the changed cell lies on another one.
  SendPage();
}

void ZEB_InputSetOSDDlg::PutInput(int input) { PutInto(m_pages.SelectedCell(), input, -1, -1); }
void ZEB_InputSetOSDDlg::PutInputQuad(const zeb::InputPiece& p) { PutInto(m_pages.SelectedCell(), p.input, p.part, -1); }
void ZEB_InputSetOSDDlg::PutInputSplit(const zeb::InputPiece& p) { PutInto(m_pages.SelectedCell(), p.input, -1, p.part); }

void ZEB_InputSetOSDDlg::DragOver(int input, int quarter, int part, zeb::Point screen) {
  if (!isVisible()) return;
  const QPoint local = mapFromGlobal(QPoint(screen.x, screen.y));
  const bool inWindow = rect().contains(local);
  const int cell = inWindow ? CellAt(zeb::Point{local.x(), local.y()}) : -1;
  // A negative input is a hover: it is handled before the window test so that leaving the window
  // also shows the forbidden cursor. Any other value is a drop, which outside the window does
  // nothing.
  if (input < 0) {
    setCursor(cell >= 0 ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    return;
  }
  if (!inWindow) return;
  if (cell < 0) {
    setCursor(Qt::ForbiddenCursor);
    return;
  }
  setCursor(Qt::ArrowCursor);
  PutInto(cell, input, quarter, part);
}

void ZEB_InputSetOSDDlg::DragInputOver(int input, zeb::Point screen) { DragOver(input, -1, -1, screen); }
void ZEB_InputSetOSDDlg::DragInputQuadOver(const zeb::InputPiece& p, zeb::Point screen) { DragOver(p.input, p.part, -1, screen); }
void ZEB_InputSetOSDDlg::DragInputSplitOver(const zeb::InputPiece& p, zeb::Point screen) { DragOver(p.input, -1, p.part, screen); }

void ZEB_InputSetOSDDlg::StepPageSelection(bool forward) {
  if (!m_pages.StepPage(forward)) return;
  update();
  SendPage();
}

void ZEB_InputSetOSDDlg::OnReset() {
  // 1 is the OK button; any other answer keeps the cells.
  if (zeb::CurrentDialogSeams().showMessage(SIDS_150, MB_OKCANCEL_FLAG) != 1) return;
  ResetCells();
  SendPage();
  update();
}

void ZEB_InputSetOSDDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return MBaseDialog::mousePressEvent(e);
  const zeb::Point p{e->position().toPoint().x(), e->position().toPoint().y()};
  for (int k = 0; k < m_pages.Pages(); ++k) {
    if (!m_geometry.pages[static_cast<std::size_t>(k)].Contains(p)) continue;
    if (m_pages.SelectPage(k)) {
      update();
      SendPage();
    }
    // Leaves only the loop: the cell test below still runs, so one click can change both page and
    // cell.
    break;
  }
  const int cell = CellAt(p);
  // Selecting a cell only sets the target for the next chosen input, so nothing is sent.
  if (cell >= 0 && cell != m_pages.SelectedCell()) {
    m_pages.SelectCell(cell);
    update();
  }
  MBaseDialog::mousePressEvent(e);
}

void ZEB_InputSetOSDDlg::resizeEvent(QResizeEvent* e) {
  // At a width of 800 the button spans x 668 to 732, leaving 68 pixels free to its right.
  m_reset.setGeometry(width() - 4 - 128, 4 + 1, 64, 24);
  Relayout();
  MBaseDialog::resizeEvent(e);
}

void ZEB_InputSetOSDDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, SIDS_149, 0);
  FillBackground(&p, true);
  // The selection picture (720 x 270) is decoded when the page is first drawn.
  if (!m_highlightLoaded) {
    // Set before decoding, so a picture that fails to load is not tried again on every paint; the
    // page is then drawn without highlights.
    m_highlightLoaded = true;
    QImage* img = nullptr;
    if (CreateImageFromResource(211, "PNG", &img) && img && !img->isNull()) m_highlight.reset(img);
    else delete img;
  }
  p.setFont(TitleFont());
  const int n = static_cast<int>(m_pages.PerPage());
  for (int k = 0; k < m_pages.Pages(); ++k) {
    const zeb::Rect& page = m_geometry.pages[static_cast<std::size_t>(k)];
    RoundFill(p, page, 10, zeb::theme::kEditBack);
    const zeb::Rect& nb = m_geometry.numberBoxes[static_cast<std::size_t>(k)];
    RoundFill(p, nb, 8, zeb::theme::kInnerPanel);
    zeb::gdi::DrawTextGdi(&p, nb, QString::number(k + 1), zeb::gdi::DT_CENTER | zeb::gdi::DT_VCENTER | zeb::gdi::DT_SINGLELINE,
                          0x00EB00);
    for (int j = 0; j < n; ++j) {
      const int c = k * n + j;
      // Stops a last page that is only partly filled: with n = 12, page index 3 starts at cell 36
      // and ends after four cells.
      if (c >= zeb::outputs::kCells) break;
      const zeb::Rect& cell = m_geometry.cells[static_cast<std::size_t>(c)];
      RoundFill(p, cell, 8, zeb::theme::kTitleBar);
      zeb::gdi::DrawTextGdi(&p, cell, zeb::outputs::CellCaptionText(m_pages.At(c).caption),
                            zeb::gdi::DT_CENTER | zeb::gdi::DT_VCENTER | zeb::gdi::DT_SINGLELINE,
                            zeb::theme::kLightText);
      if (c == m_pages.SelectedCell() && m_highlight) DrawImageStretched(m_highlight.get(), &p, &cell);
    }
    // Drawn after the page's cells so that it lies over them.
    if (k == m_pages.SelectedPage() && m_highlight) DrawImageStretched(m_highlight.get(), &p, &page);
  }
  for (int h = 0; h < 4; ++h) {
    const zeb::Rect& r = m_geometry.headers[static_cast<std::size_t>(h)];
    if (r.IsEmpty()) continue;
    RoundFill(p, r, 8, h % 2 == 0 ? zeb::theme::kInnerPanel : zeb::theme::kTitleBar);
    zeb::gdi::DrawTextGdi(&p, r, h % 2 == 0 ? SIDS_151 : SIDS_152,
                          zeb::gdi::DT_CENTER | zeb::gdi::DT_VCENTER | zeb::gdi::DT_SINGLELINE, zeb::theme::kLightText);
  }
}
