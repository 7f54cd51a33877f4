/*
 * Fills one page of board rows, fans and version text from state the program already holds, and
 * redraws the part a device event concerns. OnInitDialog must run first: it builds the columns,
 * the fixed set of rows, the fans and the label that the refresh methods write into.
 * RefreshBoardList stores each board's slot as the row's item data, and RefreshBoardStatus later
 * uses that number to find the readings for the row. ShowPanel starts the two slower jobs, the
 * one-time loading of the fan animations and the video board's version query, whose answer returns
 * through SetIpVideoVersion.
 */
#include "machines/machine_info_dlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstring>

#include "core/color.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "link/link.h"
#include "machines/video_board_link.h"
#include "platform/monitors.h"
#include "ui/kitctl_messages.h"

namespace {

constexpr int kTitleText = 242;
// Column c takes its heading from g_uiTexts[kFirstHeading + c], so the seven headings must stay
// consecutive, 243 to 249.
constexpr int kFirstHeading = 243;
// A resource id, not a text index, so it does not clash with the heading text of the same number.
constexpr unsigned kFanGif = 247;
constexpr zeb::ColorRef kOk = 0x00FF00, kError = 0x0000FF;

struct Column {
  int width;
  zeb::ColorRef colour;
};
// In column order: row number, slot, type, version, temperature, electrical state, hardware
// status. The loops over the columns use a literal 7, which must change together with this table.
constexpr Column kColumns[7] = {{100, 0xFFFFFF}, {100, 0xFF00FF}, {150, zeb::theme::kOrange}, {230, 0x00FFFF},
                                {230, 0xFF00FF}, {230, 0x00FF00}, {320, 0x00FF00}};

const QString kHardwareOk = QStringLiteral(" Hardware Status OK");

}  // namespace

const char* const ZEB_MachineInfoDlg::kProgramVersion = "V1.00.00";

ZEB_MachineInfoDlg::ZEB_MachineInfoDlg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 158, false, 0, true, false), videoPort_(zeb::vboard::kPort) {}

ZEB_MachineInfoDlg::~ZEB_MachineInfoDlg() = default;

// The bands are tested from the hottest down, so the first match wins: 72 fails the test for 80
// and gets 0x0A80FF. The wide signed return type keeps -1 distinct from every colour value.
long long ZEB_MachineInfoDlg::TemperatureColour(int t) {
  if (t >= 80) return 0x0000FF;
  if (t >= 70) return 0x0A80FF;
  if (t >= 60) return 0x00FFFF;
  if (t >= 10) return 0x00FF00;
  return -1;
}

bool ZEB_MachineInfoDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateTitleButtons();
  // The list is a member, not a heap object. It is destroyed before the QWidget base and then
  // leaves its parent's child list, so Qt does not delete it a second time.
  list_.setParent(this);
  zeb::SetKitCtrlId(&list_, IDC_BOARD_LIST);
  QPalette pal = list_.palette();
  pal.setColor(QPalette::Base, zeb::ToQColor(zeb::theme::kInnerPanel));
  pal.setColor(QPalette::Window, zeb::ToQColor(zeb::theme::kInnerPanel));
  list_.setPalette(pal);
  list_.SetTextColor(0xFFFFFF);
  list_.SetHeaderBkColor(64, 64, 64, 0);
  list_.SetHeaderTextColor(zeb::theme::kLightText);
  list_.SetFontHW(23, 0);
  list_.SetRowHeight(30);
  list_.SetUnselectedColumn(-1);
  for (int c = 0; c < 7; ++c) {
    list_.InsertColumn(c, g_uiTexts[kFirstHeading + c], LVCFMT_CENTER, kColumns[c].width);
    list_.SetColTextColor(c, kColumns[c].colour);
  }
  // Creates the kRows rows at once; RefreshBoardList and RefreshBoardStatus return early while the
  // list has fewer.
  ClearBoardList();
  list_.show();
  ApplyChildFont();
  for (int k = 0; k < kFans; ++k) {
    auto fan = std::make_unique<CPictureEx>(this);
    zeb::SetKitCtrlId(fan.get(), IDC_FAN_FIRST + k);
    fan->setGeometry(10, 10, 0, 0);
    // The last two fans start hidden and appear only when a board status arrives for model 8.
    fan->setVisible(k < 3);
    fans_[static_cast<std::size_t>(k)] = std::move(fan);
  }
  version_ = new QLabel(this);
  zeb::SetKitCtrlId(version_, IDC_VERSION_TEXT);
  version_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  version_->setFont(ChildFont());
  QPalette vp = version_->palette();
  vp.setColor(QPalette::WindowText, QColor(0xD5, 0xD5, 0xD5));
  version_->setPalette(vp);
  PlaceControls();
  return false;
}

void ZEB_MachineInfoDlg::LoadFanIcons() {
  for (auto& fan : fans_)
    if (fan->LoadFromResource(kFanGif, "GIF")) fan->Draw();
    else qCWarning(lcUi) << "machine information: fan animation did not load";
}

void ZEB_MachineInfoDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  // The columnCount test lets this run before OnInitDialog has inserted the columns.
  for (int c = 0; c < 7 && c < list_.columnCount(); ++c) list_.SetHeaderText(c, g_uiTexts[kFirstHeading + c]);
  update();
}

void ZEB_MachineInfoDlg::ShowPanel(bool show) {
  MBaseDialog::ShowPanel(show);
  if (!show) return;
  // The fan animations (some 10 MB of frames) are loaded once the page is first up.
  if (!fansLoaded_) {
    // Set before the timer fires, so showing the page again in the meantime does not queue a
    // second load. A failed load is not tried again.
    fansLoaded_ = true;
    // The delay lets the event loop go on before the heavy decoding. With the page as context
    // object, the call is dropped if the page is destroyed first.
    QTimer::singleShot(1, this, [this] { LoadFanIcons(); });
  }
  RefreshVersionText();
  StartVideoVersionQuery();
}

void ZEB_MachineInfoDlg::OnDeviceEvent(int id, int) {
  switch (id) {
    case EVT_DEVICE_INFO: RefreshBoardList(); break;
    case EVT_BOARD_STATUS: RefreshBoardStatus(); break;
    case EVT_FW_VERSION:
    case EVT_USB_FW_VERSION: RefreshVersionText(); break;
    default: break;
  }
}

// --- Board list -------------------------------------------------------------

void ZEB_MachineInfoDlg::ClearBoardList() {
  list_.DeleteAllItems();
  for (int r = 0; r < kRows; ++r) {
    list_.InsertItem(r, QString::number(r));
    list_.SetItemData(r, 0);
  }
}

void ZEB_MachineInfoDlg::RefreshBoardList() {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || list_.GetItemCount() < kRows) return;
  const BoardInfoRecord& cb = st->controlBoardInfo;
  list_.SetItemText(0, 1, QString::number(cb.infoSlot));
  list_.SetItemText(0, 2, QStringLiteral("Control Board"));
  list_.SetItemText(0, 3, QString::asprintf("X%04X", cb.infoVersionA));
  list_.SetItemData(0, cb.infoSlot);
  int r = 1;
  for (const BoardInfoRecord& b : st->outputBoardInfo) {
    // Slot 0xFF marks an absent board. The row number advances only for boards present, so rows
    // close up: output boards in slots 0 and 2 take rows 1 and 2 and show slots 1 and 3.
    if (b.infoSlot == 0xFF) continue;
    list_.SetItemText(r, 1, QString::number(b.infoSlot + 1));
    list_.SetItemText(r, 2, QStringLiteral("Output Board"));
    list_.SetItemText(r, 3, QString::asprintf("A%04X-F%04X-%04X", b.infoVersionA, b.infoVersionF, b.infoVersionExtra));
    // The item data keeps the zero-based slot, unlike the cell text, because RefreshBoardStatus
    // compares it with the record and uses it as an index.
    list_.SetItemData(r++, b.infoSlot);
  }
  for (const BoardInfoRecord& b : st->inputBoardInfo) {
    if (b.infoSlot == 0xFF) continue;
    list_.SetItemText(r, 1, QString::number(b.infoSlot + 1));
    list_.SetItemText(r, 2, QStringLiteral("Input Board"));
    list_.SetItemText(r, 3, QString::asprintf("A%04X-F%04X", b.infoVersionA, b.infoVersionF));
    list_.SetItemData(r++, b.infoSlot);
  }
  list_.viewport()->update();
}

void ZEB_MachineInfoDlg::RefreshBoardStatus() {
  MachineState* st = GetSystemContext().GetCurrentState();
  if (!st || list_.GetItemCount() < kRows) return;
  const BoardStatus& bs = st->boardStatus;
  auto temperature = [this](int row, const QString& text, int t) {
    list_.SetItemText(row, 4, text);
    if (const long long c = TemperatureColour(t); c >= 0) list_.SetItemTextColor(4, row, static_cast<zeb::ColorRef>(c));
  };
  auto electrical = [this](int row, std::uint8_t state) {
    list_.SetItemText(row, 5, state ? QStringLiteral("Electrical State ERR") : QStringLiteral("Electrical State OK"));
    list_.SetItemTextColor(5, row, state ? kError : kOk);
  };
  // The cell shows both control board readings, but the hotter one picks the colour: 58 and 71
  // give the colour for 71.
  temperature(0, QStringLiteral("%1 \u2103,%2 \u2103").arg(int(bs.controlTemperature[0])).arg(int(bs.controlTemperature[1])),
              std::max(bs.controlTemperature[0], bs.controlTemperature[1]));
  electrical(0, bs.controlElectricalError);
  list_.SetItemText(0, 6, kHardwareOk);

  // Rows and boards are walked together: a step whose record is absent or
  // belongs to another slot moves on to the next record, not the next row.
  const int rows = list_.GetItemCount();
  // Row 0 is the control board, so the walk starts at row 1. Records 0 to 5 are output boards and
  // 6 to 15 input boards, the order in which RefreshBoardList filled the rows; the two must stay
  // alike. With boards in records 0 and 2, record 0 fills row 1, record 1 is skipped and record 2
  // fills row 2. A row that matches no remaining record holds the walk, leaving the rows after it
  // unchanged.
  for (int i = 1, j = 0; i < rows && j < rows && j < 16; ++j) {
    const std::uintptr_t s = list_.GetItemData(i);
    const BoardInfoRecord& b = j < 6 ? st->outputBoardInfo[j] : st->inputBoardInfo[j - 6];
    // The limit on s also keeps the slot within 0 to 15 before it indexes the status arrays below.
    if (b.infoSlot == 0xFF || b.infoSlot != s || s >= 16) continue;
    temperature(i, QStringLiteral("%1 \u2103").arg(int(bs.slotTemperature[s])), bs.slotTemperature[s]);
    electrical(i, bs.slotElectricalError[s]);
    QString hw;
    // 0xFF means no error in that entry. Both entries can name the same slot, and then both texts
    // are joined in one cell.
    if (bs.errorSlotA != 0xFF || bs.errorSlotB != 0xFF) {
      if (bs.errorSlotA == s) hw += QStringLiteral(" Hardware Status Err-Index:%1").arg(int(bs.errorIndexA));
      if (bs.errorSlotB == s) hw += QStringLiteral(" Hardware Status Err-Index:%1").arg(int(bs.errorIndexB));
    }
    list_.SetItemText(i, 6, hw.isEmpty() ? kHardwareOk : hw);
    list_.SetItemTextColor(6, i, hw.isEmpty() ? kOk : kError);
    ++i;
  }
  list_.viewport()->update();

  // The top hex digit of a four-digit version is the model: 0x8123 gives 8. Models 5 and 6 hide
  // fans 3 and 4, model 8 shows them, and other models leave their visibility as it was.
  const int model = st->controlBoardInfo.infoVersionA >> 12;
  for (int k = 0; k < kFans; ++k) {
    CPictureEx& fan = Fan(k);
    if ((model == 5 || model == 6) && k >= 3) {
      if (fan.isVisible()) fan.hide();
      continue;
    }
    if (model == 8 && k >= 3 && fan.isHidden()) fan.show();
    // The playing state is checked first, so repeated status events neither restart a running
    // animation nor stop a halted one again.
    if (bs.fanStopped[k] == 0) {
      if (!fan.IsPlaying()) fan.Draw();
    } else if (fan.IsPlaying()) {
      fan.Stop();
    }
  }
}

// --- Versions -----------------------------------------------------------------

void ZEB_MachineInfoDlg::RefreshVersionText() {
  CSystemContext& c = GetSystemContext();
  const QString bankMain = c.GetMainPreviewBlock() == 0 ? QStringLiteral("A") : QStringLiteral("B");
  const QString bankAux = c.GetAuxPreviewBlock() == 0 ? QStringLiteral("A") : QStringLiteral("B");
  QString text = QString::asprintf("System Version:%s\n\nOled Ver.:%04X\nKeyBoard Ver.:%04X\nUsbKeyBoard Ver:%04X\n",
                                   kProgramVersion, unsigned(c.firmwareVersions[0]), unsigned(c.firmwareVersions[2]),
                                   unsigned(c.usbKeyboardVersion));
  // The video line appears only once an Ethernet board has been seen, whether or not its version
  // has been answered yet.
  if (c.ethBoardSeen) text += QStringLiteral("Ip Video Ver:%1\n").arg(ipVideoVersion_);
  text += QStringLiteral("\nMAIN_PREV:%1\nAUX_PREV:%2").arg(bankMain, bankAux);
  // The label does not exist until OnInitDialog, and a version can be reported before that.
  if (version_) {
    version_->setText(text);
    version_->update();
  }
}

void ZEB_MachineInfoDlg::SetIpVideoVersion(const QString& version) {
  ipVideoVersion_ = version;
  RefreshVersionText();
}

void ZEB_MachineInfoDlg::StartVideoVersionQuery() {
  MachineRecord m;
  if (!GetSystemContext().GetCurrentMachine(m)) return;
  // The worker gets its own copy of the address; the answer comes back on the UI thread.
  const QString ip =
      QString::fromUtf8(m.videoBoardIpText, static_cast<int>(strnlen(m.videoBoardIpText, sizeof m.videoBoardIpText)));
  zeb::vboard::StartVersionQuery(this, ip, [this](const QString& v) { SetIpVideoVersion(v); }, videoPort_);
}

// --- Layout and painting ----------------------------------------------------

void ZEB_MachineInfoDlg::PlaceControls() {
  // A window larger than the screen is not laid out (it is being resized through it).
  QSize screen;
  if (const auto env = zeb::MonitorsFromEnvironment(); env && !env->empty())
    screen = QSize(env->front().right - env->front().left, env->front().bottom - env->front().top);
  else if (const QScreen* s = QGuiApplication::primaryScreen())
    screen = s->geometry().size();
  if (screen.isValid() && (width() > screen.width() || height() > screen.height())) return;
  const zeb::Rect P{4, 36, width() - 4, height() - 4};
  const int H = P.Height();
  // The bottom fifth is left for fans and versions. In a 1208 by 740 window P is 4, 36, 1204, 736,
  // so H is 700 and the list ends at 596.
  const zeb::Rect listRect{P.left + 4, P.top + 4, P.right - 4, P.bottom - H / 5};
  // A resize can arrive before OnInitDialog has made the controls.
  if (!IsInitialised() || !version_) return;
  list_.setGeometry(listRect.ToQRect());
  zeb::Rect r{P.left + 4, listRect.bottom + 20, P.left + 4 + 200, listRect.bottom + 20 + listRect.Height()};
  for (auto& fan : fans_) {
    if (!fan) continue;
    fan->setGeometry(r.ToQRect());
    // Each fan is 200 wide with a gap of 20, so lefts run 8, 228, 448 and so on. Hidden fans keep
    // their place, and showing them needs no new layout.
    r.Offset(r.Width() + 20, 0);
  }
  r = zeb::Rect{P.right - 200 - 2, r.top, P.right - 2, r.bottom};
  version_->setGeometry(r.ToQRect());
}

void ZEB_MachineInfoDlg::resizeEvent(QResizeEvent* e) {
  PlaceControls();
  MBaseDialog::resizeEvent(e);
}

void ZEB_MachineInfoDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[kTitleText], 0);
  FillBackground(&p, true);
}
