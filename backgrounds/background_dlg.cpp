/*
 * Shows a grid of output rows against background columns and turns the selection in it into save,
 * load, clear, check and reload commands for the machine. The longer operations are chains of
 * one-shot timers: a tool starts one, OnTimer runs the next step, and the machine's answers come
 * in through OnCaptureEvent. Save and Check All cut thumbnails from a preview snapshot file and
 * keep the panel locked until they finish or time out. The edited state is looked up afresh at
 * each step, since machine and block may change in between.
 */
#include "backgrounds/background_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/panel/panel_keys.h"
#include "core/records/machine_state.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "ui/dialog_seams.h"
#include "ui/gdi_paint.h"
#include "ui/image_utils.h"
#include "ui/role_input.h"
#include "ui/shell_messages.h"

using zeb::Rect;
using namespace zeb::backgrounds;
namespace gdi = zeb::gdi;

namespace {

// Part of the snapshot's file name: 8 gives DecodeBmp8.bmp in the module folder, which
// CutThumbnails reads.
constexpr int kSnapshotChannel = 8;

// The edited Main block of the current machine, or null (with block -1).
MachineState* EditedState(int& block) {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  block = c.GetMainPreviewBlock();
  // A non-null result comes with a block from 0 to kBlocks - 1, so callers test the pointer and
  // then index mainBlocks without a range check of their own.
  if (!s || block < 0 || block >= MachineState::kBlocks) {
    block = -1;
    return nullptr;
  }
  return s;
}

bool BoardPresent(const MachineState& s, int o) { return s.boards[o].OPBOARDACKED != 0; }

QString DecodeSnapshotPath() { return GetModuleFolder() + QStringLiteral("DecodeBmp%1.bmp").arg(kSnapshotChannel); }

void Send(const Bytes& d) { GetSystemContext().SendCommand(CMD_BACKGROUND, d.data()); }

void RoundRect(QPainter* p, const Rect& r, zeb::ColorRef fill) {
  // The half-pixel shift puts the one-pixel outline on pixel centres, where antialiasing leaves it
  // sharp. A rect 100 wide is outlined from left + 0.5 to left + 99.5, so the pen stays inside it.
  p->setPen(QPen(zeb::ToQColor(zeb::theme::kOutline), 1));
  p->setBrush(zeb::ToQColor(fill));
  p->drawRoundedRect(QRectF(r.left + 0.5, r.top + 0.5, r.Width() - 1, r.Height() - 1), 5, 5);
}

}  // namespace

ZEB_BackgroundDlg::ZEB_BackgroundDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Background")), timers_(this, [this](unsigned id) { OnTimer(id); }) {
  // Qt does not erase the page before a paint with this set, so paintEvent has to cover the whole
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (int i = 0; i < 6; ++i) {
    CGdipButton& b = tools_[i];
    // Ids run on from IDC_BKG_SAVE in tool order, and ApplyLanguage takes captions 48 to 53 by the
    // same index; the ids, the tools and the texts have to stay in step.
    const int id = IDC_BKG_SAVE + i;
    b.Create(QString(), {}, this, id);
    b.LoadNormalImage(169);
    b.SetTextColor(zeb::theme::kOrange);
    connect(&b, &QAbstractButton::clicked, this, [this, id] { OnToolCommand(id); });
  }
  sourceText_ = new QLabel(QStringLiteral("Background Save From Preview"), this);
  zeb::SetKitCtrlId(sourceText_, IDC_BKG_SOURCE_TEXT);
  QPalette pal = sourceText_->palette();
  pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kOrange));
  sourceText_->setPalette(pal);
  sourceText_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ApplyLanguage();
}

ZEB_BackgroundDlg::~ZEB_BackgroundDlg() = default;

bool ZEB_BackgroundDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  ApplyChildFont();
  LayoutPage();
  return true;
}

void ZEB_BackgroundDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  for (int i = 0; i < 6; ++i) tools_[i].SetCaption(g_uiTexts[48 + i]);
  update();
}

void ZEB_BackgroundDlg::OnDeviceEvent(int id, int value) {
  // A status report: the page shows the backgrounds of the banks now edited
  // (not while the inquiry runs).
  if (id == EVT_STATUS && !GetSystemContext().inquiryRunning) FollowScreenChoice();
  else if (id == EVT_BKG_CAPTURE) OnCaptureEvent(value);
  else if (id == EVT_BKG_SLOTS) RefreshSavedSlots();
  else if (id == EVT_MAIN_OUTPUT_1) RefreshFromMachine();
}

zeb::LRESULT ZEB_BackgroundDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_BACKGROUND_KEY) {
    OnBackgroundKey(static_cast<int>(wParam));
    return 0;
  }
  // The key that ended the edit comes in wParam: Enter (13) commits the name, Escape (27) drops
  // it.
  if (msg == UM_EDIT_FINISH && static_cast<int>(lParam) == IDC_BKG_NAME_EDIT) {
    if (wParam == 13) {
      CommitRename();
      return 1;
    }
    if (wParam == 27) {
      if (nameEdit_) nameEdit_->hide();
      // The repaint comes before the reset, because HeaderRect indexes the cells with
      // renameColumn_ and -1 is no column.
      if (renameColumn_ >= 0) RepaintHeader(renameColumn_, 2);
      renameColumn_ = -1;
      return 1;
    }
    return 0;  // focus loss: the edit stays open
  }
  if (msg == WM_COMMAND && wParam >= zeb::WPARAM(IDC_BKG_SAVE) && wParam <= zeb::WPARAM(IDC_BKG_RENAME)) {
    OnToolCommand(static_cast<int>(wParam));
    return 0;
  }
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}

void ZEB_BackgroundDlg::Busy(bool on, const QString& text) {
  // The text travels as an address in lParam, so it must live until the owner has read it.
  // PostBusyOff carries no address and can therefore be posted.
  zeb::SendMessage(Owner(), UM_BUSY, on ? 1 : 0, on ? reinterpret_cast<zeb::LPARAM>(&text) : 0);
}

void ZEB_BackgroundDlg::PostBusyOff() { zeb::PostMessage(parentWidget(), UM_BUSY, 0, 0); }

// ---- Layout and painting ---------------------------------------------------------------------------

void ZEB_BackgroundDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  LayoutPage();
}

void ZEB_BackgroundDlg::LayoutPage() {
  const Rect c{4, 36, width() - 4, height() - 4};
  // A ninth of the width left after margins and gaps is the cell width, and 16:9 less 4 pixels its
  // height: a page 1012 wide gives c 1004, a = (1004 - 104) / 9 = 100 and cellHeight = 56 - 4 =
  // 52. On a very narrow page a stops at 0 and cellHeight becomes -4, which is why the tools'
  // height is clamped again below.
  const int a = std::max((c.Width() - 104) / 9, 0);
  const int cellHeight = a * 9 / 16 - 4;
  headerStrip_ = Rect{c.left, c.top, c.right - 3, c.top + 50};
  Rect label{c.left + 4, c.top + 54, c.left + 4 + a, c.top + 50 + a * 9 / 16};
  for (int o = 0; o < kRows; ++o) {
    labelRects_[o] = label;
    int left = label.right + 12;
    for (int k = 0; k < kColumns; ++k) {
      rows_[o].cells[k] = Rect{left, label.top, left + a, label.bottom};
      left += a + 12;
    }
    label.Offset(0, label.Height() + 10);
  }
  // The tools take the place of a ninth row, kept inside the page.
  const int left = headerStrip_.left + 4;
  // After the loop label stands one row below the last one. If a row there would cross the bottom
  // edge, the tools move up to end 5 pixels above it.
  int top = label.top;
  if (top + cellHeight > c.bottom) top = c.bottom - 5 - cellHeight;
  const Rect text{left + 32, top, left + 2 * a, top + 24};
  // Shifts the 24-pixel text down by half the spare height, 14 for a cellHeight of 52, so it is
  // level with the middle of the buttons.
  sourceText_->setGeometry(text.ToQRect().adjusted(0, std::max(cellHeight - 24, 0) / 2, 0, std::max(cellHeight - 24, 0) / 2));
  int x = text.right + 20;
  for (CGdipButton& b : tools_) {
    b.setGeometry(x, top, a, std::max(cellHeight, 0));
    x += a + 12;
  }
  // An open name edit follows its header when the page is resized.
  if (nameEdit_ && nameEdit_->isVisible() && renameColumn_ >= 0) {
    Rect r = HeaderRect(renameColumn_);
    r.Inflate(-4, -4);
    nameEdit_->setGeometry(r.ToQRect());
  }
  update();
}

Rect ZEB_BackgroundDlg::HeaderRect(int column) const {
  // LayoutPage gives a column the same left and right edges in all rows, present or not, so row 0
  // can stand for the column.
  const Rect& cell = rows_[0].cells[column];
  return Rect{cell.left, headerStrip_.top + 5, cell.right, headerStrip_.bottom - 5};
}

QString ZEB_BackgroundDlg::ColumnCaption(int k) const {
  // A given name wins over the built text. Memory slots are numbered from 1, so column 0 ends in
  // "-1"; the colour slot ends in a text of its own instead.
  if (!columnNames_[k].isEmpty()) return columnNames_[k];
  if (k < kColourSlot) return QStringLiteral("%1 %2-%3").arg(g_uiTexts[241], g_uiTexts[261]).arg(k + 1);
  return QStringLiteral("%1 %2 %3").arg(g_uiTexts[241], g_uiTexts[261], g_uiTexts[262]);
}

void ZEB_BackgroundDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[259], 0);
  FillBackground(&p, true);
  // The selection picture (a large one) and the saved-slot mark are decoded when the grid is first drawn.
  if (!picturesLoaded_) {
    // Set before loading, so a picture that cannot be loaded is not tried again at each paint; its
    // image stays null, and the drawing below tests for that.
    picturesLoaded_ = true;
    for (auto [id, image] : {std::pair{211u, &selectedImage_}, std::pair{300u, &savedImage_}}) {
      QImage* img = nullptr;
      if (CreateImageFromResource(id, "PNG", &img) && img) *image = *img;
      delete img;
    }
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setFont(gdi::MakeFont(QStringLiteral("Arial"), 17, 700));
  const unsigned centred = gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE;
  RoundRect(&p, headerStrip_, zeb::theme::kTitleBar);
  int block = -1;
  const MachineState* s = EditedState(block);
  for (int k = 0; k < kColumns; ++k) {
    const Rect h = HeaderRect(k);
    RoundRect(&p, h, zeb::theme::kEditBack);
    gdi::DrawTextGdi(&p, h, ColumnCaption(k), centred, zeb::theme::kOrange);
  }
  for (int o = 0; o < kRows; ++o) {
    const BackgroundRow& row = rows_[o];
    if (!row.present) continue;
    RoundRect(&p, labelRects_[o], zeb::theme::kEditBack);
    gdi::DrawTextGdi(&p, labelRects_[o], QStringLiteral("OUTPUT-%1").arg(o + 1), centred, zeb::theme::kOrange);
    // The cells' straight lines and pictures are drawn without antialiasing; it comes back on for
    // the next row's rounded label.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < kColumns; ++k) {
      const Rect& cell = row.cells[k];
      Rect inner = cell;
      inner.Inflate(-4, -4);
      // A thumbnail wins over the saved mark, which stands for a slot that is stored but has no
      // picture here yet. Bit k of savedMask belongs to column k: a mask of 5 marks columns 0 and
      // 2.
      if (!row.thumbnails[k].isNull()) {
        p.drawImage(inner.ToQRect(), row.thumbnails[k], row.crop[k].ToQRect());
      } else if (k < kColourSlot && (row.savedMask & (1u << k)) && !savedImage_.isNull()) {
        // The mark keeps its own size and sits in the middle, 30 pixels in for a mark 40 wide in a
        // cell of 100; a larger one is squeezed to the cell.
        const int w = std::min(savedImage_.width(), cell.Width()), h = std::min(savedImage_.height(), cell.Height());
        const QRect at(cell.left + (cell.Width() - w) / 2, cell.top + (cell.Height() - h) / 2, w, h);
        p.drawImage(at, savedImage_);
      }
      if (row.selected[k] && !selectedImage_.isNull()) {
        p.drawImage(cell.ToQRect(), selectedImage_);
      } else {
        gdi::RectangleGdi(&p, cell, zeb::theme::kEditBack);
        gdi::LineGdi(&p, cell.left, cell.top, cell.right, cell.top, zeb::theme::kOutline);
        gdi::LineGdi(&p, cell.left, cell.bottom - 1, cell.right, cell.bottom - 1, zeb::theme::kOutline);
      }
      if (k == kColourSlot && s) {
        const OutputRecord& out = s->mainBlocks[block].outputs[o];
        // Drawn last, so the colour slot shows the output's present colour even where a snapshot
        // was cut for it, while the 4-pixel rim keeps the selection visible. Red is the low byte:
        // 255, 128, 0 gives 0x0080FF.
        gdi::FillRectGdi(&p, inner, zeb::ColorRef(out.OPBKG_R | (out.OPBKG_G << 8) | (out.OPBKG_B << 16)));
      }
    }
    p.setRenderHint(QPainter::Antialiasing, true);
  }
}

void ZEB_BackgroundDlg::RepaintCell(int o, int column) {
  Rect r = rows_[o].cells[column];
  r.Inflate(2, 2);
  update(r.ToQRect());
}

void ZEB_BackgroundDlg::RepaintHeader(int column, int inflate) {
  Rect r = HeaderRect(column);
  r.Inflate(inflate, inflate);
  update(r.ToQRect());
}

// ---- Selection -------------------------------------------------------------------------------------

void ZEB_BackgroundDlg::SelectInRow(int o, int column) {
  BackgroundRow& row = rows_[o];
  // Leaves just the given column selected and repaints the cells whose flag changes, normally the
  // one left and the one entered; a click on the selected cell repaints nothing.
  for (int k = 0; k < kColumns; ++k)
    if (row.selected[k] != (k == column)) {
      row.selected[k] = k == column;
      RepaintCell(o, k);
    }
}

void ZEB_BackgroundDlg::SelectColumnEverywhere(int column) {
  // Rows without a board take the selection too, so SelectedSlots reports the column for them as
  // well.
  for (int o = 0; o < kRows; ++o) SelectInRow(o, column);
}

SlotBytes ZEB_BackgroundDlg::SelectedSlots() const {
  SlotBytes slotBytes{};
  for (int o = 0; o < kRows; ++o) slotBytes[o] = SlotOfRow(rows_[o].selected);
  return slotBytes;
}

void ZEB_BackgroundDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus();
  const zeb::Point pt{e->pos().x(), e->pos().y()};
  for (int o = 0; o < kRows; ++o)
    for (int k = 0; k < kColumns; ++k)
      if (rows_[o].present && rows_[o].cells[k].Contains(pt)) {
        SelectInRow(o, k);
        return;
      }
  // Headers are tried after the cells. The clicked header is remembered as the column OpenRename
  // edits; a click on a cell leaves it alone.
  for (int k = 0; k < kColumns; ++k)
    if (HeaderRect(k).Contains(pt)) {
      SelectColumnEverywhere(k);
      lastColumn_ = k;
      return;
    }
}

void ZEB_BackgroundDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const zeb::Point pt{e->pos().x(), e->pos().y()};
  // Qt delivers a plain press before the double click, so the row's colour slot is already
  // selected when the picker opens.
  for (int o = 0; o < kRows; ++o)
    if (rows_[o].present && rows_[o].cells[kColourSlot].Contains(pt)) {
      PickColour(o);
      return;
    }
}

void ZEB_BackgroundDlg::PickColour(int o) {
  int block = -1;
  MachineState* s = EditedState(block);
  if (!s) return;
  OutputRecord& out = s->mainBlocks[block].outputs[o];
  const zeb::ColorRef initial = out.OPBKG_R | (out.OPBKG_G << 8) | (out.OPBKG_B << 16);
  const std::optional<zeb::ColorRef> picked = zeb::CurrentDialogSeams().chooseColor(this, initial);
  if (!picked) return;
  // The machine may have gone while the picker was open.
  s = EditedState(block);
  if (!s) return;
  // The block is looked up anew as well, so the colour goes to the block edited now, even if
  // another one was edited when the picker opened. The reference out must not be used after the
  // picker.
  OutputRecord& now = s->mainBlocks[block].outputs[o];
  now.OPBKG_R = *picked & 0xFF;
  now.OPBKG_G = (*picked >> 8) & 0xFF;
  now.OPBKG_B = (*picked >> 16) & 0xFF;
  Send(ColourCommand(o, block, now.OPBKG_R, now.OPBKG_G, now.OPBKG_B));
  RepaintCell(o, kColourSlot);
}

// ---- What the main window calls -----------------------------------------------------------------

void ZEB_BackgroundDlg::RefreshFromMachine() {
  int block = -1;
  MachineState* s = EditedState(block);
  if (!s) return;
  for (int i = 0; i < kRows; ++i) {
    BackgroundRow& row = rows_[i];
    row.present = BoardPresent(*s, i);
    row.selected.fill(false);
  }
  ReadColumnNames();
  for (int o = 0; o < kRows; ++o) {
    if (!rows_[o].present) continue;
    const int v = BackgroundSlotOf(s->mainBlocks[block].outputs[o].OPLOGOINFO);
    // A slot number outside the grid, such as -1, selects column 0, so a present row ends with
    // exactly one column selected; a row without a board keeps none.
    rows_[o].selected[v >= 0 && v < kColumns ? v : 0] = true;
  }
  update();
}

void ZEB_BackgroundDlg::RefreshSavedSlots() {
  int block = -1;
  MachineState* s = EditedState(block);
  if (!s) return;
  for (int o = 0; o < kRows; ++o) {
    BackgroundRow& row = rows_[o];
    // The machine's mask replaces the page's own, and a picture goes when its slot is no longer
    // stored: a mask of 5 keeps the thumbnails of slots 0 and 2 and drops those of the other
    // memory slots.
    row.savedMask = s->bkgSlotMasks[o];
    for (int k = 0; k < kMemorySlots; ++k)
      if (!(row.savedMask & (1u << k))) row.thumbnails[k] = QImage();
    for (int k = 0; k < kColumns; ++k) RepaintCell(o, k);
  }
}

void ZEB_BackgroundDlg::ResetPage() {
  for (BackgroundRow& row : rows_) {
    row.selected.fill(false);
    for (int k = 0; k < kMemorySlots; ++k) row.thumbnails[k] = QImage();
    row.savedMask = 0;
    // Rows count as present until RefreshFromMachine reads the boards, so a reset page draws the
    // full grid.
    row.present = true;
  }
  keyCursor_ = 0;
}

void ZEB_BackgroundDlg::ReadColumnNames() {
  for (int i = 0; i < kRows; ++i) columnNames_[i] = ReadBackgroundName(i);
}

void ZEB_BackgroundDlg::OnProjectReset() {
  ReadColumnNames();
  SelectColourSlots();
  update();
}

void ZEB_BackgroundDlg::SelectColourSlots() {
  int block = -1;
  if (!EditedState(block)) return;
  for (BackgroundRow& row : rows_) {
    row.selected.fill(false);
    row.selected[kColourSlot] = true;
  }
}

// Goes through the page's messages: HandleMessage passes the key on to OnBackgroundKey.
void ZEB_BackgroundDlg::PostPanelKey(int key) { zeb::PostMessage(this, UM_BACKGROUND_KEY, static_cast<zeb::WPARAM>(key), 0); }

void ZEB_BackgroundDlg::OnBackgroundKey(int key) {
  if (key == zeb::kKeyFirstBackground) {
    std::array<std::uint8_t, kRows> masks{};
    for (int o = 0; o < kRows; ++o) masks[o] = rows_[o].savedMask;
    // The cursor stands one past the slot loaded last, so repeated presses step on through the
    // stored slots, and a search that finds none is repeated from 0. With slots 1 and 4 stored the
    // presses load 1, 4 and 1 again. With nothing stored the key does nothing.
    int l = NextStoredSlot(masks, keyCursor_);
    if (l < 0) l = NextStoredSlot(masks, 0);
    if (l < 0) return;
    SelectColumnEverywhere(l);
    keyCursor_ = l + 1 >= kMemorySlots ? 0 : l + 1;
    OnToolCommand(IDC_BKG_LOAD);
  } else if (key == zeb::kKeyLastBackground) {
    SelectColumnEverywhere(kColourSlot);
    // The next press of the other key starts again at the first stored slot.
    keyCursor_ = 0;
    OnToolCommand(IDC_BKG_LOAD);
  }
}

// ---- Rename ----------------------------------------------------------------------------------------

void ZEB_BackgroundDlg::OpenRename() {
  if (lastColumn_ < 0 || lastColumn_ >= kColumns) return;
  renameColumn_ = lastColumn_;
  if (!nameEdit_) {
    // Made at the first rename and then reused. The unique_ptr deletes it before the QWidget base
    // goes, and a deleted child leaves its parent's list, so it is not deleted twice.
    nameEdit_ = std::make_unique<CMyEdit>(this);
    zeb::SetKitCtrlId(nameEdit_.get(), IDC_BKG_NAME_EDIT);
    nameEdit_->setAlignment(Qt::AlignCenter);
    nameEdit_->setMaxLength(15);
    nameEdit_->setFont(ChildFont());
  }
  Rect r = HeaderRect(renameColumn_);
  r.Inflate(-4, -4);
  nameEdit_->setGeometry(r.ToQRect());
  // Takes the stored name and not ColumnCaption, so a column without a name opens empty;
  // committing an empty text brings the built caption back.
  nameEdit_->setText(columnNames_[renameColumn_]);
  nameEdit_->show();
  nameEdit_->setFocus();
  nameEdit_->selectAll();
}

void ZEB_BackgroundDlg::CommitRename() {
  if (!nameEdit_ || !nameEdit_->isVisible() || renameColumn_ < 0) return;
  int block = -1;
  // Without an edited state nothing is written and the edit stays open with its text.
  if (!EditedState(block)) return;
  // The names file is chosen by the machine's MAC text, so the names belong to that machine.
  const QString mac = GetSystemContext().GetCurrentMacText();
  nameEdit_->hide();
  columnNames_[renameColumn_] = nameEdit_->text();
  IniWrite(GetBackgroundNamesFilePath(mac), QStringLiteral("BKGREMARKENAME"),
           FormatIndexedKey(QStringLiteral("BKGRENAMEREMARKS"), renameColumn_), columnNames_[renameColumn_]);
  RepaintHeader(renameColumn_, 4);
  renameColumn_ = -1;
}

// ---- Tools -----------------------------------------------------------------------------------------

void ZEB_BackgroundDlg::OnToolCommand(int id) {
  // Button clicks, WM_COMMAND and the panel keys meet here, so a tool acts alike whichever way it
  // is called.
  switch (id) {
    case IDC_BKG_SAVE: StartSave(); return;
    case IDC_BKG_LOAD: Load(); return;
    case IDC_BKG_CLEAR_ALL: ClearAll(); return;
    case IDC_BKG_CHECK_ALL: StartCheck(); return;
    case IDC_BKG_RELOAD_ALL: ReloadAll(); return;
    case IDC_BKG_RENAME: OpenRename(); return;
    default: return;
  }
}

void ZEB_BackgroundDlg::OnTimer(unsigned id) {
  // Killed first, which makes the timers one-shot; a step that needs another wait sets its timer
  // itself.
  timers_.Kill(id);
  switch (id) {
    // A confirmed save sends its command after 200 ms, asks for the snapshot 500 ms later and cuts
    // it 1000 ms after that, about 1700 ms in all. FinishSave leaves these timers running, so an
    // early answer still gets its thumbnails.
    case IDT_BKG_SAVE: SendSave(); return;
    case IDT_BKG_SAVE_SNAPSHOT:
      // Without a running preview the save itself goes on, but no thumbnails are cut.
      if (!GetSystemContext().previewOn) return;
      if (zeb::InputPanelTiles* panel = zeb::InputPanelOf(Host())) panel->SetPreviewSnapshot(true);
      timers_.Set(IDT_BKG_SAVE_CUT, 1000);
      return;
    case IDT_BKG_SAVE_CUT: {
      int block = -1;
      MachineState* s = EditedState(block);
      if (!s) return;
      const DisplayBlock& b = s->mainBlocks[block];
      std::array<int, kRows> targets{};
      for (int o = 0; o < kRows; ++o) {
        const std::uint8_t slot = SlotOfRow(rows_[o].selected);
        // Minus one makes CutThumbnails skip a row with no slot. An output that is off loses the
        // old picture of its selected slot below, which would otherwise stay as if it showed the
        // new save.
        targets[o] = slot == kNoSlot ? -1 : slot;
        if (b.outputs[o].OUTPUTONOFF) continue;
        for (int k = 0; k < kColumns; ++k)
          if (rows_[o].selected[k]) {
            rows_[o].thumbnails[k] = QImage();
            RepaintCell(o, k);
          }
      }
      CutThumbnails(b, targets);
      return;
    }
    case IDT_BKG_SAVE_TIMEOUT: SaveTimedOut(); return;
    case IDT_BUSY_DEFER: PostBusyOff(); return;
    case IDT_BKG_CHECK_ALL: BeginCheck(); return;
    case IDT_BKG_CHECK_LOAD: {
      int block = -1;
      if (!EditedState(block) || !checking_) return;
      SendCheckLoad();
      return;
    }
    case IDT_BKG_CHECK_SNAPSHOT:
      if (!checking_) return;
      if (zeb::InputPanelTiles* panel = zeb::InputPanelOf(Host())) panel->SetPreviewSnapshot(true);
      timers_.Set(IDT_BKG_CHECK_CUT, 2000);
      return;
    case IDT_BKG_CHECK_CUT: CutCheckThumbnails(); return;
    case IDT_BKG_CHECK_TIMEOUT:
      qCWarning(lcUi, "background check: the machine did not answer in time");
      // Restores the machine's own layout and unlocks the panel as at a normal end; the thumbnails
      // cut so far stay.
      EndCheck();
      return;
    case IDT_BKG_RELOAD_TIMEOUT:
      qCWarning(lcUi, "background reload: the machine did not answer in time");
      Busy(false);
      return;
    default: return;
  }
}

void ZEB_BackgroundDlg::StartSave() {
  if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[44] + QStringLiteral("?"), 1) != 1) return;
  Busy(true, g_uiTexts[44] + QStringLiteral("..."));
  timers_.Set(IDT_BKG_SAVE, 200);
  // Counted from the confirmation, before anything is sent, so the busy window also closes when
  // SendSave finds no state.
  timers_.Set(IDT_BKG_SAVE_TIMEOUT, zeb::CurrentSeams().backgroundTimeoutMs);
}

void ZEB_BackgroundDlg::SendSave() {
  int block = -1;
  if (!EditedState(block)) return;  // the time-out ends the operation
  CSystemContext& c = GetSystemContext();
  // The lock lasts until FinishSave or SaveTimedOut, which both release it.
  c.SetPanelLocked(true);
  Send(SlotCommand(Op::Save, block, SelectedSlots()));
  timers_.Set(IDT_BKG_SAVE_SNAPSHOT, 500);
}

void ZEB_BackgroundDlg::FinishSave() {
  timers_.Kill(IDT_BKG_SAVE_TIMEOUT);
  GetSystemContext().SetPanelLocked(false);
  int block = -1;
  MachineState* s = EditedState(block);
  if (s) {
    // Brings the page and the state in line with what the machine has stored. The slots are taken
    // from the selection again, so it must still be the one SendSave sent. Slot 3 sets bit 3 of
    // the mask, the value 8; the colour slot has no bit and is passed over.
    for (int o = 0; o < kRows; ++o) {
      if (!BoardPresent(*s, o)) continue;
      for (int k = 0; k < kMemorySlots; ++k) {
        if (!rows_[o].selected[k]) continue;
        OutputRecord& out = s->mainBlocks[block].outputs[o];
        out.OPLOGOINFO = WithBackgroundSlot(out.OPLOGOINFO, k);
        rows_[o].savedMask |= std::uint8_t(1u << k);
        RepaintCell(o, k);
      }
    }
  }
  Busy(false);
}

void ZEB_BackgroundDlg::SaveTimedOut() {
  timers_.Kill(IDT_BKG_SAVE);
  timers_.Kill(IDT_BKG_SAVE_SNAPSHOT);
  // The busy window's end and the unlocking come before the message, which may not return until
  // the user answers it.
  PostBusyOff();
  GetSystemContext().SetPanelLocked(false);
  zeb::CurrentDialogSeams().showMessage(g_uiTexts[40], 0);
}

void ZEB_BackgroundDlg::SendSelectionsLoad(MachineState& s, int block) {
  const SlotBytes slotBytes = SelectedSlots();
  // The state takes the new slots before the command goes out, so both agree. A row with kNoSlot
  // keeps the background it has in the state.
  for (int o = 0; o < kRows; ++o)
    if (slotBytes[o] != kNoSlot) {
      OutputRecord& out = s.mainBlocks[block].outputs[o];
      out.OPLOGOINFO = WithBackgroundSlot(out.OPLOGOINFO, slotBytes[o]);
    }
  Send(SlotCommand(Op::Load, block, slotBytes));
}

void ZEB_BackgroundDlg::Load() {
  // Capture answer 3 moves a check forward while this flag is set; with it cleared, the answer to
  // a plain load is not taken for a check step.
  checkPending_ = false;
  int block = -1;
  MachineState* s = EditedState(block);
  if (!s) return;
  Busy(true, QStringLiteral("Loading Background..."));
  // No answer is waited for: the busy window goes after half a second.
  timers_.Set(IDT_BUSY_DEFER, 500);
  SendSelectionsLoad(*s, block);
}

void ZEB_BackgroundDlg::ClearAll() {
  if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[41], 1) != 1) return;
  Send(PlainCommand(Op::ClearAll));
  // The page does not wait for an answer either: masks and pictures go at once, and the rows fall
  // back to the colour slot, which needs no stored picture.
  for (int o = 0; o < kRows; ++o) {
    BackgroundRow& row = rows_[o];
    row.savedMask = 0;
    row.selected.fill(false);
    for (QImage& t : row.thumbnails) t = QImage();
    row.selected[kColourSlot] = true;
  }
  update();
}

void ZEB_BackgroundDlg::ReloadAll() {
  if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[46] + QStringLiteral("?"), 0x31) != 1) return;
  Busy(true, g_uiTexts[46] + QStringLiteral("..."));
  Send(PlainCommand(Op::ReloadAll));
  // The machine's answer hides the busy window; without one the page gives up.
  timers_.Set(IDT_BKG_RELOAD_TIMEOUT, zeb::CurrentSeams().backgroundTimeoutMs);
}

// ---- Check All ---------------------------------------------------------------------------------------

void ZEB_BackgroundDlg::StartCheck() {
  // The thumbnails are cut from the preview's snapshot, so there is nothing to check without a
  // running preview.
  if (!GetSystemContext().previewOn) {
    zeb::CurrentDialogSeams().showMessage(g_uiTexts[47], 0x31);
    return;
  }
  if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[45] + QStringLiteral("?"), 0x31) != 1) return;
  Busy(true, g_uiTexts[45] + QStringLiteral("..."));
  timers_.Set(IDT_BKG_CHECK_ALL, 200);
}

void ZEB_BackgroundDlg::BeginCheck() {
  int block = -1;
  MachineState* s = EditedState(block);
  std::array<std::uint8_t, kRows> masks{};
  for (int o = 0; o < kRows; ++o) masks[o] = rows_[o].savedMask;
  const int first = s ? NextStoredSlot(masks, 0) : -1;
  // No state or no stored slot: the busy window closes, and the panel has not been locked yet.
  if (first < 0) {
    Busy(false);
    return;
  }
  CSystemContext& c = GetSystemContext();
  checkSlot_ = first;
  // Kept for the whole run, so later loads and cuts use the block the test layout was made for,
  // even if another block is edited meanwhile.
  checkBlock_ = block;
  checking_ = true;
  c.SetPanelLocked(true);
  c.SendCommand(block == 0 ? CMD_MAIN_CLEAR_0 : CMD_MAIN_CLEAR_1, nullptr);
  // The test layout: every present output side by side at full size, all
  // layers off, so the snapshot shows each output's stored picture. It is a
  // copy of the default state: that state is the template of new machines.
  testLayout_ = std::make_unique<MachineState>(c.defaultState);
  DisplayBlock& t = testLayout_->mainBlocks[block];
  const DisplayBlock& cur = s->mainBlocks[block];
  for (int l = 0; l < DisplayBlock::kLayers; ++l) {
    t.layers[l] = cur.layers[l];
    t.layers[l].VSONOFF = 0;
  }
  for (int o = 0; o < kRows; ++o) {
    if (!BoardPresent(*s, o)) continue;
    OutputRecord& out = t.outputs[o];
    out = cur.outputs[o];
    // Four outputs to a row of 1920 by 1080 each: output 5 starts at (5 % 4) * 1920 = 1920 across
    // and 1080 down.
    out.OUTPUTHS = (o % 4) * 1920;
    out.OUTPUTVS = o < 4 ? 0 : 1080;
    out.OUTPUTHACT = 1920;
    out.OUTPUTVACT = 1080;
    out.OUTPUTONOFF = 1;
  }
  checkPending_ = true;
  c.SendSection(block == 0 ? SEC_MAIN_BLOCK_0 : SEC_MAIN_BLOCK_1, *testLayout_, nullptr);
  // The first slot is loaded a second after the layout is sent; SendCheckLoad then starts the
  // time-out afresh.
  timers_.Set(IDT_BKG_CHECK_LOAD, 1000);
  timers_.Set(IDT_BKG_CHECK_TIMEOUT, zeb::CurrentSeams().backgroundTimeoutMs);
}

void ZEB_BackgroundDlg::CheckSlotLoaded() {
  int block = -1;
  if (!EditedState(block)) return;
  // One picture at a time: a repeated answer while this slot is being cut is not a new slot.
  if (timers_.IsSet(IDT_BKG_CHECK_SNAPSHOT) || timers_.IsSet(IDT_BKG_CHECK_CUT)) return;
  // The machine has answered, so its time-out rests while the page spends 2000 ms before the
  // snapshot and 2000 ms more before the cut. The next SendCheckLoad sets it again.
  timers_.Kill(IDT_BKG_CHECK_TIMEOUT);
  timers_.Set(IDT_BKG_CHECK_SNAPSHOT, 2000);
}

void ZEB_BackgroundDlg::CutCheckThumbnails() {
  int block = -1;
  if (!checking_ || !checkPending_ || !EditedState(block) || !testLayout_) return;
  std::array<int, kRows> targets;
  // SendCheckLoad asked for the same slot on all outputs, so the pictures go into one column. They
  // are cropped by the test layout, which is what the machine shows now.
  targets.fill(checkSlot_);
  CutThumbnails(testLayout_->mainBlocks[checkBlock_], targets);
  std::array<std::uint8_t, kRows> masks{};
  for (int o = 0; o < kRows; ++o) masks[o] = rows_[o].savedMask;
  // This closes the loop of load, answer, snapshot and cut. With slots 0 and 3 stored, the search
  // from 1 finds 3, and the one from 4 finds none and ends the check.
  const int next = NextStoredSlot(masks, checkSlot_ + 1);
  if (next < 0) {
    EndCheck();
    return;
  }
  checkSlot_ = next;
  SendCheckLoad();
}

void ZEB_BackgroundDlg::SendCheckLoad() {
  SlotBytes all;
  all.fill(static_cast<std::uint8_t>(checkSlot_));
  Send(SlotCommand(Op::Load, checkBlock_, all));
  // From here the page waits for the machine, and for no longer than the time-out.
  timers_.Set(IDT_BKG_CHECK_TIMEOUT, zeb::CurrentSeams().backgroundTimeoutMs);
}

void ZEB_BackgroundDlg::EndCheck() {
  for (unsigned id : {IDT_BKG_CHECK_LOAD, IDT_BKG_CHECK_SNAPSHOT, IDT_BKG_CHECK_CUT, IDT_BKG_CHECK_TIMEOUT})
    timers_.Kill(id);
  CSystemContext& c = GetSystemContext();
  int block = -1;
  MachineState* s = EditedState(block);
  // Without a state there is no layout to restore, but the flags, the busy window and the panel
  // lock are still cleared below.
  if (s) {
    // The machine shows its own layout again with each output's own background.
    c.SendCommand(block == 0 ? CMD_MAIN_CLEAR_0 : CMD_MAIN_CLEAR_1, nullptr);
    c.SendSection(block == 0 ? SEC_MAIN_KEYS_0 : SEC_MAIN_KEYS_1, *s, nullptr);
    c.SendSection(block == 0 ? SEC_MAIN_BLOCK_0 : SEC_MAIN_BLOCK_1, *s, nullptr);
    // Cleared before the load is sent, so its answer does not start another check step.
    checkPending_ = false;
    SendSelectionsLoad(*s, block);
  }
  checkPending_ = false;
  checking_ = false;
  testLayout_.reset();
  Busy(false);
  c.SetPanelLocked(false);
}

void ZEB_BackgroundDlg::CutThumbnails(const DisplayBlock& block, const std::array<int, kRows>& targets) {
  const Crops crops = ThumbnailCrops(block);
  // Read at this moment, once for every row: the decode thread has written the
  // newest picture by now. A snapshot is one video frame at most.
  QImage picture;
  QByteArray bytes;
  // If the file cannot be read, picture stays null: the target cells then lose their old thumbnail
  // and show the saved mark where the slot is stored.
  if (ReadPictureFile(DecodeSnapshotPath(), kMaxFramePictureBytes, &bytes)) DecodeImageBytes(bytes, &picture);
  bytes = QByteArray();
  for (int o = 0; o < kRows; ++o) {
    const int target = targets[o];
    if (!crops.valid[o] || target < 0 || target >= kColumns) continue;
    // QImage shares its pixels, so the rows hold one picture between them and differ in their
    // crop, which paintEvent applies when it draws.
    rows_[o].thumbnails[target] = picture;
    rows_[o].crop[target] = crops.rect[o];
    RepaintCell(o, target);
  }
}

// ---- The machine's answers -------------------------------------------------------------------------

void ZEB_BackgroundDlg::OnCaptureEvent(int value) {
  switch (value) {
    case 2: FinishSave(); return;
    case 3:
      if (checkPending_) CheckSlotLoaded();
      return;
    // Answers 4 and 5 both end the wait ReloadAll began. After 4, CMD_OUTPUT_COLORS also goes out
    // for blocks 0 and 1, with the block number in the first byte and zeros after it.
    case 4: {
      timers_.Kill(IDT_BKG_RELOAD_TIMEOUT);
      CSystemContext& c = GetSystemContext();
      for (std::uint8_t b = 0; b < 2; ++b) {
        std::uint8_t d[32] = {b};
        c.SendCommand(CMD_OUTPUT_COLORS, d);
      }
      Busy(false);
      return;
    }
    case 5:
      timers_.Kill(IDT_BKG_RELOAD_TIMEOUT);
      Busy(false);
      return;
    default: return;  // 0 and 1 belong to a capture this program never starts
  }
}
