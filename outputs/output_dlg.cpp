/*
 * Shows a column of cards, one per machine, with its name, addresses and numbered output boxes,
 * and lets the user work the current machine's outputs with the mouse. Painting and hit testing
 * share CardRect and BoxRect, so a change of geometry reaches both. A press stores the output in
 * picked_ and may arm a drag, a move beyond the slack starts it, and the release drops the output
 * on the host's drop target or passes it to the main outputs page. A double click asks for the
 * output to be switched on through UM_ENABLE_OUTPUT. OnSendOutputData sends the outputs of the
 * shown bank to the machine.
 */
#include "outputs/output_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "ui/font_size.h"
#include "ui/gdi_paint.h"
#include "ui/image_utils.h"
#include "ui/page_separator.h"
#include "ui/shell_messages.h"

namespace {

// Box colour for an output whose board record does not have OPBOARDACKED at 1.
constexpr zeb::ColorRef kAbsent = 0x606060;
constexpr unsigned kDragBitmap = 191;

QRect Q(const zeb::Rect& r) { return r.ToQRect(); }

}  // namespace

ZEB_OutputDlg::ZEB_OutputDlg(QWidget* parent) : CHostedPage(IDD, parent, QStringLiteral("Output Setting")) {
  // Qt no longer clears the background before painting, so paintEvent has to cover the whole page
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ZEB_OutputDlg::~ZEB_OutputDlg() = default;

bool ZEB_OutputDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  sendButton_.Create(QStringLiteral("Send Output Data"), {}, this, IDC_SEND_OUTPUT_DATA);
  sendButton_.LoadNormalImage(170);
  sendButton_.SetTextColor(zeb::theme::kLightText);
  sendButton_.hide();
  connect(&sendButton_, &QAbstractButton::clicked, this, [this] { OnSendOutputData(); });
  ImageHolder bmp;
  // If the bitmap cannot be loaded, dragBitmap_ stays null and OutputDragPicture paints a plain
  // tile instead. The pixmap is made before Free lets go of the image.
  if (LoadImageFromResource(kDragBitmap, "BMP", &bmp) && bmp.image) dragBitmap_ = QPixmap::fromImage(*bmp.image);
  bmp.Free();
  return true;
}

void ZEB_OutputDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  update();
}

zeb::LRESULT ZEB_OutputDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  // wParam is the zero-based output and lParam the wanted state, where a double click sends 1. The
  // main outputs page may be missing; the message then only repaints.
  if (msg == UM_ENABLE_OUTPUT) {
    if (zeb::BusOutputs* page = MainOutputs()) page->SwitchOutput(static_cast<int>(wParam), static_cast<int>(lParam));
    update();
    return 0;
  }
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}

// ---- Geometry -------------------------------------------------------------------------

zeb::Rect ZEB_OutputDlg::InnerRect(const zeb::Rect& c) { return {c.left + 4, c.top + 36, c.right - 4, c.bottom - 4}; }

// A fifth of the inner width, but at least 345. At 345 a card is 325 wide and its boxes begin 5
// past the middle; four columns need 5 + 3 * 40 + 30 = 155, which fits in the right half of 163.
int ZEB_OutputDlg::ColumnWidth(const zeb::Rect& c) {
  const int w = InnerRect(c).Width() / 5;
  return w > 345 ? w : 345;
}

// Cards are 100 high with gaps of 10, and k is the machine's position in the list: card 2 starts
// 10 + 220 = 230 below the inner top.
zeb::Rect ZEB_OutputDlg::CardRect(const zeb::Rect& c, int k) {
  const zeb::Rect in = InnerRect(c);
  const int W = ColumnWidth(c);
  const int top = in.top + 10 + 110 * k;
  return {in.right - W + 10, top, in.right - 10, top + 100};
}

// Four boxes to a row in the right half of the card. Box 5 is column 1 of row 1, so it starts at
// mid + 45 and card.top + 65.
zeb::Rect ZEB_OutputDlg::BoxRect(const zeb::Rect& card, int i) {
  const int mid = card.left + card.Width() / 2;
  const int left = mid + 5 + 40 * (i % 4), top = card.top + 25 + 40 * (i / 4);
  return {left, top, left + 30, top + 30};
}

// The shown bank is the opposite of mainProgramBlock: block 0 gives bank 1 and block 1 gives bank
// 0. Other values give -1, which callers must test before they index mainBlocks.
int ZEB_OutputDlg::ShownBank(const MachineState& s) {
  return s.mainProgramBlock == 0 ? 1 : s.mainProgramBlock == 1 ? 0 : -1;
}

// Counts in the same list order as paintEvent, so the result is also the card index for CardRect.
// It is -1 when no machine is current.
int ZEB_OutputDlg::CurrentCard() const {
  int k = 0;
  for (const MachineRecord& m : GetSystemContext().machines) {
    if (m.current) return k;
    ++k;
  }
  return -1;
}

// Only the current machine's card reacts; boxes on other cards are painted but give -1. The box is
// written on a hit only, and a null pointer is accepted.
int ZEB_OutputDlg::BoxAt(QPoint p, zeb::Rect* box) const {
  const int k = CurrentCard();
  if (k < 0) return -1;
  const zeb::Rect card = CardRect(Client(), k);
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    const zeb::Rect r = BoxRect(card, i);
    if (r.Contains({p.x(), p.y()})) {
      if (box) *box = r;
      return i;
    }
  }
  return -1;
}

void ZEB_OutputDlg::RedrawMachineCard(zeb::WPARAM) {
  const int k = CurrentCard();
  if (k >= 0) update(Q(CardRect(Client(), k)));
}

// ---- Painting ---------------------------------------------------------------------------

void ZEB_OutputDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const zeb::Rect client = Client();
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[202], 0);
  FillBackground(&p, true);
  const zeb::Rect in = InnerRect(client);
  const int W = ColumnWidth(client);
  zeb::gdi::LineGdi(&p, in.right - W, in.top, in.right - W, in.bottom, zeb::theme::kMidGrey);
  const QFont font = zeb::gdi::MakeFont(QStringLiteral("Arial"), 16, 700);
  p.setFont(font);
  int k = 0;
  for (const MachineRecord& m : GetSystemContext().machines) {
    const zeb::Rect card = CardRect(client, k++);
    const int mid = card.left + card.Width() / 2;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(zeb::ToQColor(zeb::theme::kClient));
    // The half-pixel shift puts the one-pixel outline on pixel centres, which keeps its straight
    // edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(card.left + 0.5, card.top + 0.5, card.Width() - 1, card.Height() - 1), 10, 10);
    p.setRenderHint(QPainter::Antialiasing, false);
    const zeb::Rect nameR{card.left + 5, card.top + 5, card.left + 155, card.top + 30};
    const zeb::Rect ipR{card.left + 5, card.top + 35, card.left + 155, card.top + 60};
    const zeb::Rect macR{card.left + 5, card.top + 65, card.left + 155, card.top + 90};
    zeb::gdi::DrawTextGdi(&p, nameR, QStringLiteral("Name:") + m.displayName, zeb::gdi::DT_LEFT,
                          zeb::theme::kLightText);
    zeb::gdi::DrawTextGdi(&p, ipR, QStringLiteral("IP:") + QString::fromLatin1(m.ipText), zeb::gdi::DT_LEFT,
                          zeb::theme::kLightText);
    zeb::gdi::DrawTextGdi(&p, macR,
                          QString::asprintf("MAC:%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", m.mac[0], m.mac[1], m.mac[2], m.mac[3],
                                            m.mac[4], m.mac[5]),
                          zeb::gdi::DT_LEFT, zeb::theme::kLightText);
    zeb::gdi::LineGdi(&p, mid, card.top + 1, mid, card.bottom - 1, zeb::theme::kMidGrey);
    zeb::gdi::TextOutLeftGdi(&p, mid + 5, card.top + 2, QStringLiteral("Outputs:"), zeb::theme::kLightText);
    const int bank = ShownBank(m.state);
    // Without a shown bank there are no output states to draw, so the card ends with its text and
    // the "Outputs:" heading.
    if (bank < 0) continue;
    const DisplayBlock& block = m.state.mainBlocks[bank];
    for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
      const zeb::Rect box = BoxRect(card, i);
      zeb::ColorRef fill = block.outputs[i].OUTPUTONOFF != 0 ? zeb::theme::kOrange : zeb::theme::kClient;
      zeb::ColorRef text = block.outputs[i].OUTPUTONOFF != 0 ? zeb::theme::kDarkText : zeb::theme::kLightText;
      if (m.state.boards[i].OPBOARDACKED != 1) fill = kAbsent, text = zeb::theme::kDarkText;  // absence wins
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(QColor(0, 255, 0), 1));
      p.setBrush(zeb::ToQColor(fill));
      p.drawRoundedRect(QRectF(box.left + 0.5, box.top + 0.5, box.Width() - 1, box.Height() - 1), 2.5, 2.5);
      p.setRenderHint(QPainter::Antialiasing, false);
      zeb::gdi::DrawTextGdi(&p, box, QString::number(i + 1), zeb::gdi::DT_CENTER | zeb::gdi::DT_VCENTER | zeb::gdi::DT_SINGLELINE,
                            text);
    }
    if (m.current) {
      p.setPen(Qt::NoPen);
      p.setBrush(zeb::ToQColor(zeb::theme::kOrange));
      p.drawEllipse(QRect(mid - 20, card.top + 2, 16, 16));
    }
  }
}

// ---- Mouse ------------------------------------------------------------------------------

void ZEB_OutputDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return CHostedPage::mousePressEvent(e);
  zeb::Rect box;
  // Every left press belongs to the page, so that its release comes here too.
  e->accept();
  const int i = BoxAt(e->position().toPoint(), &box);
  if (i < 0) return;
  MachineRecord* m = GetSystemContext().GetCurrentRecord();
  if (!m) return;
  // Stored before the tests below, so that an output which cannot be dragged is still known to the
  // release handler.
  picked_[0] = m->number, picked_[1] = i;
  const int bank = ShownBank(m->state);
  const bool enabled = bank >= 0 && m->state.mainBlocks[bank].outputs[i].OUTPUTONOFF != 0;
  // Only an output that is off in the shown bank and whose board has a nonzero OPBOARDACKED can be
  // dragged. With no shown bank the output counts as off.
  if (enabled || m->state.boards[i].OPBOARDACKED == 0) return;
  armed_ = true;
  pressPoint_ = e->position().toPoint();
  pressedBox_ = box;
}

QPixmap ZEB_OutputDlg::OutputDragPicture(const QPixmap& bitmap, int output) {
  // The copy is a pixmap of its own, so painting the caption does not alter the shared
  // dragBitmap_.
  QPixmap picture = bitmap.isNull() ? QPixmap(128, 69) : bitmap.copy(0, 0, 128, 69);
  // A new QPixmap has undefined content and must be filled before use.
  if (bitmap.isNull()) picture.fill(zeb::ToQColor(zeb::theme::kOrange));
  // The shared drag bitmap carries an input's caption; the band below its
  // picture names the output instead, on the tile's own colour.
  const QRect band(8, 48, 112, 18);
  // The tile colour is read one pixel inside the band, and this has to happen before the band is
  // painted over.
  const QColor tile = bitmap.isNull() ? zeb::ToQColor(zeb::theme::kOrange)
                                      : picture.toImage().pixelColor(band.left() + 1, band.top() + 1);
  QPainter p(&picture);
  p.fillRect(band, tile);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(zeb::PixelSizeForCellHeight(13));
  f.setBold(true);
  p.setFont(f);
  p.setPen(zeb::ToQColor(zeb::theme::kLightText));
  p.drawText(band.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OUTPUT %1").arg(output + 1));
  return picture;
}

void ZEB_OutputDlg::BeginOutputDrag(QPoint screen) {
  const QPixmap picture = OutputDragPicture(dragBitmap_, picked_[1]);
  setCursor(Qt::ArrowCursor);
  // Called for each move beyond the slack, so the drag begins only if none is active yet.
  if (!drag_.IsActive()) drag_.Begin(picture, QPoint(50, 50), screen);
  started_ = true;
}

void ZEB_OutputDlg::mouseMoveEvent(QMouseEvent* e) {
  if (!armed_) return CHostedPage::mouseMoveEvent(e);
  const QPoint d = e->position().toPoint() - pressPoint_;
  // The drag starts once either axis passes the slack; smaller movement still counts as a click.
  if (std::abs(d.x()) <= kDragSlack && std::abs(d.y()) <= kDragSlack) return;
  const QPoint screen = e->globalPosition().toPoint();
  BeginOutputDrag(screen);
  drag_.Move(screen);
  drag_.Show(false);
  drag_.Show(true);
}

void ZEB_OutputDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return CHostedPage::mouseReleaseEvent(e);
  if (armed_) {
    armed_ = false;
    // The press was armed but never moved far enough, so nothing is dropped and no output is
    // picked.
    if (!started_) return;
    started_ = false;
    // Both flags are reset and the drag is over before the target is called, so the page is ready
    // for a new press whatever the target does.
    drag_.End();
    const QPoint screen = e->globalPosition().toPoint();
    dropPoint_[0] = screen.x(), dropPoint_[1] = screen.y();
    // The target gets the machine number and zero-based output along with the point in screen
    // coordinates. Without a host or target the drop has no effect.
    if (zeb::OutputDropTarget* target = Host() ? Host()->Find<zeb::OutputDropTarget>() : nullptr)
      target->DropOutput(picked_, {dropPoint_[0], dropPoint_[1]});
    update(Q(pressedBox_));
    return;
  }
  // Reached when no drag was armed, for instance after a press on an output that is already on.
  // picked_ then holds the last output pressed or double-clicked.
  if (zeb::BusOutputs* page = MainOutputs()) page->PickOutput(picked_[1]);
}

// Qt sends this event in place of the second press, so armed_ stays false and the release that
// follows goes on to PickOutput with the output stored here.
void ZEB_OutputDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return CHostedPage::mouseDoubleClickEvent(e);
  MachineRecord* m = GetSystemContext().GetCurrentRecord();
  const int k = CurrentCard();
  if (!m || k < 0) return;
  const zeb::Rect card = CardRect(Client(), k);
  const QPoint p = e->position().toPoint();
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    const zeb::Rect box = BoxRect(card, i);
    if (!box.Contains({p.x(), p.y()}) || m->state.boards[i].OPBOARDACKED == 0) continue;
    picked_[0] = m->number, picked_[1] = i;
    // Goes through HandleMessage like a request from elsewhere; output 3 is sent as wParam 2, and
    // 1 asks for it to be on.
    zeb::SendMessage(this, UM_ENABLE_OUTPUT, static_cast<zeb::WPARAM>(i), 1);
    update(Q(box));
    return;
  }
}

// ---- Send Output Data ---------------------------------------------------------------

void ZEB_OutputDlg::OnSendOutputData() {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s) return;
  // Command and section are both chosen from the same bank, so they have to change together. An
  // unknown bank sends nothing.
  const int b = ShownBank(*s);
  if (b < 0) return;
  const std::uint8_t zero[32] = {};
  // The clear goes out ahead of the output section; in the other order it would come after the
  // data just sent.
  c.SendCommand(b == 0 ? CMD_MAIN_CLEAR_0 : CMD_MAIN_CLEAR_1, zero);
  c.SendStateSection(b == 0 ? SEC_MAIN_OUTPUTS_0 : SEC_MAIN_OUTPUTS_1);
}
