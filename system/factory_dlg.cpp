/*
 * Drives a panel of sixteen buttons whose clicks arrive in OnFactoryButton, which sends a device
 * command, starts a tool or hands over to the firmware updater. Long steps follow one pattern:
 * Busy shows a text through the page's owner, a timer in m_timers is set, and either an answer or
 * OnTimer takes the busy window down. The updater gets callbacks into this dialog from the
 * constructor and keeps timers of its own. The system context's updateMode decides which controls
 * of the left column show. SetPage has to come before the first busy text, which otherwise goes
 * nowhere.
 */
#include "system/factory_dlg.h"

#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/files/app_paths.h"
#include "core/files/folder_utils.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "platform/drives.h"
#include "platform/profile.h"
#include "platform/program_dir.h"
#include "system/access_codes.h"
#include "system/update_mode.h"
#include "ui/font_size.h"
#include "ui/message_dlg.h"
#include "ui/messages_ids.h"

bool IsKnownCalibrationTool(const QString& program) {
  // Bare names, found on PATH; never a path or a name with arguments.
  static const QStringList kTools = {QStringLiteral("xinput_calibrator"), QStringLiteral("ts_calibrate"),
                                     QStringLiteral("weston-calibrator")};
  return kTools.contains(program);
}

namespace zeb {
namespace {
std::function<std::optional<QString>(bool)>& PromptHook() {
  static std::function<std::optional<QString>(bool)> hook;
  return hook;
}
VideoBoardUpload& UploadHook() {
  static VideoBoardUpload hook;
  return hook;
}
}  // namespace
void SetAccessPromptHook(std::function<std::optional<QString>(bool)> hook) { PromptHook() = std::move(hook); }
void SetVideoBoardUploadHook(VideoBoardUpload hook) { UploadHook() = std::move(hook); }
}  // namespace zeb

namespace {

// The main window's "search machines" message (its value is fixed).
constexpr unsigned kUmSearchMachines = 0x49D;
// No answer ends the T-bar step in this dialog: these ten seconds are its whole length, and
// OnTimer then closes the busy window. The other two times are upper limits that an answer cuts
// short.
constexpr unsigned kTbarAdjustMs = 10000;
constexpr unsigned kKeyboardDetectMs = 320000;
constexpr unsigned kVideoBoardUploadMs = 120000;
// Text numbers by button index, used for creating, translating and fitting the captions. Button
// 13, for example, takes text 98, which its question and busy text use as well.
constexpr int kCaptions[kFactoryButtons] = {121, 123, 122, 126, 124, 127, 125, 113, 129, 128, 130, 131, 84, 98, 295, 120};

zeb::MessageTarget* OwnerOf(const zeb::PageClient* page) { return page ? page->Owner() : nullptr; }

QString Question(int n) { return g_uiTexts[n] + QStringLiteral("?"); }

// The payload is 32 bytes long: first goes into byte 0 and the initialiser sets the other 31 to
// zero.
void SendCode(std::uint16_t code, std::uint8_t first = 0) {
  std::uint8_t payload[32] = {first};
  GetSystemContext().SendCommand(code, payload);
}

constexpr int kButtonWidth = 156, kButtonHeight = 50;

}  // namespace

// Tries cell heights downwards from the child font's until the wrapped caption is at most 46
// pixels high (50 minus 4). The room is 154 pixels wide to force the wrapping and 10000 high so
// that it does not limit the measurement. If no height fits, the loop ends with the font at cell
// height 1.
QFont ZEB_FirmwareUpdateDlg::CaptionFont(const QFont& childFont, int childCellHeight, const QString& caption) {
  // The caption is drawn word-wrapped and centred, one pixel up and left.
  const QRect room(0, 0, kButtonWidth - 2, 10000);
  QFont font = childFont;
  for (int cell = childCellHeight; cell > 0; --cell) {
    font.setPixelSize(zeb::PixelSizeForCellHeight(cell));
    const QFontMetrics fm(font);
    if (fm.boundingRect(room, Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, caption).height() <= kButtonHeight - 4)
      break;
  }
  return font;
}

void ZEB_FirmwareUpdateDlg::FitCaptions() {
  // A caption that wraps to more lines than a button holds would lose its first
  // and last lines: it takes the largest smaller cell height whose lines fit.
  const int cell = FontHeightsForScreenWidth(PrimaryScreenWidth()).child;
  for (int i = 0; i < kFactoryButtons; ++i) {
    CGdipButton& b = m_buttons[i];
    if (b.GetDlgCtrlID()) b.setFont(CaptionFont(ChildFont(), cell, g_uiTexts[kCaptions[i]]));
  }
}

ZEB_FirmwareUpdateDlg::ZEB_FirmwareUpdateDlg(QWidget* parent)
    : MBaseDialog(IDD, parent, 0, 158, false, 0, true),
      m_network(this),
      m_timers(this, [this](unsigned id) { OnTimer(id); }) {
  // The busy callback captures this, so the updater must not outlive the dialog; m_updater owns it
  // and is destroyed with the dialog's members.
  zeb::FirmwareUpdatePorts ports;
  ports.sendCommand = [](std::uint16_t code, std::uint8_t first) { SendCode(code, first); };
  ports.sendChunk = [](const std::uint8_t* block, std::uint8_t target) {
    GetSystemContext().SendFirmwareChunk(block, target);
  };
  ports.sendUsbBlock = [](const std::uint8_t* block) {
    // The 32 has to match the block size that the updater fills in SendUsbBlock, because this
    // callback receives no length.
    GetSystemContext().SendUsbKeyboardCommand(CMD_KB_FIRMWARE_BLOCK, block, 32);
  };
  ports.busy = [this](const QString* text) { Busy(text); };
  ports.showMessage = [](const QString& text, int flags) { return ShowMessage(text, nullptr, flags); };
  ports.restartProgram = [] { zeb::RestartProgram(); };
  ports.closeMainWindow = [] { zeb::CloseMainWindow(); };
  ports.startDetached = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
  m_updater = std::make_unique<zeb::FirmwareUpdater>(std::move(ports), this);
}

ZEB_FirmwareUpdateDlg::~ZEB_FirmwareUpdateDlg() = default;

bool ZEB_FirmwareUpdateDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  m_network.Create();
  m_network.hide();
  CreateTitleButtons();
  for (int i = 0; i < kFactoryButtons; ++i) {
    CGdipButton& b = m_buttons[i];
    b.Create(g_uiTexts[kCaptions[i]], zeb::Rect{10, 10, 25, 25}, this, IDC_FACTORY_FIRST + i);
    b.LoadNormalImage(169);
    b.SetTextColor(zeb::theme::kOrange);
    connect(&b, &QAbstractButton::clicked, this, [this, i] { OnFactoryButton(IDC_FACTORY_FIRST + i); });
  }
  ApplyChildFont();
  FitCaptions();
  for (int i = 1; i <= 4; ++i) {
    m_buttons[i].hide();
    m_buttons[i].SetEnabled(false);
  }
  for (int i : {5, 7, 13, 14, 15}) m_buttons[i].hide();
  m_buttons[12].LoadCheckedImage(170);
  m_buttons[12].SetToggleMode(true);
  m_buttons[12].SetChecked(0);
  m_buttons[12].SetTextColor(zeb::theme::kLightText);
  Layout();
  return true;
}

// The version query goes out only on showing, but the update-mode flag is read on hiding too. A
// change of mode therefore takes effect here at the next call: it disables button 0 and brings up
// the labels and buttons 5 and 7.
void ZEB_FirmwareUpdateDlg::ShowPanel(bool show) {
  MBaseDialog::ShowPanel(show);
  if (show) SendCode(CMD_QUERY_VERSIONS);
  const bool update = GetSystemContext().updateMode != 0;
  m_buttons[0].SetEnabled(!update);
  for (int i : {1, 2, 3, 4, 5, 7}) m_buttons[i].setVisible(update);
  // The local bool hides QWidget::update, so the call needs this->.
  this->update();
}

void ZEB_FirmwareUpdateDlg::ApplyLanguage() {
  m_network.ApplyLanguage();
  for (int i = 0; i < kFactoryButtons; ++i) m_buttons[i].SetCaption(g_uiTexts[kCaptions[i]]);
  FitCaptions();
}

void ZEB_FirmwareUpdateDlg::RefreshUpdateFiles() {
  m_updater->Refresh(GetSystemContext().updateDrive);
  update();
  Busy(nullptr);
}

void ZEB_FirmwareUpdateDlg::SetPage(const zeb::PageClient* page) {
  m_page = page;
  m_network.SetPage(page);
}

// The message carries the address of the text, not a copy, so callers pass entries of g_uiTexts;
// null closes the busy window. Without a page, or when the page has no owner, nothing is sent.
void ZEB_FirmwareUpdateDlg::Busy(const QString* text) {
  if (zeb::MessageTarget* owner = OwnerOf(m_page))
    zeb::SendMessage(owner, UM_BUSY, text ? 1 : 0, reinterpret_cast<zeb::LPARAM>(text));
}

// An empty optional means that the prompt was cancelled, and callers then leave without a message;
// an empty text after OK still goes to the code check. An installed hook takes precedence, and the
// plain box ignores showHint.
std::optional<QString> ZEB_FirmwareUpdateDlg::AskCode(bool showHint) {
  if (zeb::PromptHook()) return zeb::PromptHook()(showHint);
  bool ok = false;
  const QString text =
      QInputDialog::getText(this, g_uiTexts[100], QString(), QLineEdit::Password, QString(), &ok);
  if (!ok) return std::nullopt;
  return text;
}

// Undoes the hiding done by case 11 of OnFactoryButton. Buttons 13 to 15 come back only while
// toggle button 12 is checked, so the state from before the network panel is kept.
void ZEB_FirmwareUpdateDlg::ShowRightButtons() {
  for (int i = 8; i <= 12; ++i) m_buttons[i].show();
  const bool advance = m_buttons[12].IsChecked() != 0;
  for (int i = 13; i <= 15; ++i) m_buttons[i].setVisible(advance);
}

void ZEB_FirmwareUpdateDlg::OnFactoryButton(int id) {
  const QString updateTitle = g_uiTexts[105];
  switch (id - IDC_FACTORY_FIRST) {
    case 0:
      if (ShowMessage(g_uiTexts[104], &updateTitle, 0x31) != 1) return;
      if (ShowMessage(g_uiTexts[106], &updateTitle, 0x31) != 1) return;
      zeb::EnterUpdateMode();
      return;
    case 5:
      if (ShowMessage(Question(92), nullptr, 0x31) != 1) return;
      // StartNextUpdate returns false only when no file is selected. A file that was refused has
      // already been reported by the updater and counts as true, so no second message appears
      // here.
      if (!m_updater->StartNextUpdate()) ShowMessage(g_uiTexts[114], nullptr, 0);
      return;
    case 6: {
      const auto drives = zeb::ListRemovableDrives();
      if (drives.empty()) {
        Busy(nullptr);
        ShowMessage(g_uiTexts[112], nullptr, 0);
        return;
      }
      StartVideoBoardUpload(drives.front().root);
      return;
    }
    case 7:
      if (ShowMessage(Question(113), nullptr, 0x31) != 1) return;
      zeb::RestartProgram();
      return;
    case 8:
      if (ShowMessage(g_uiTexts[118], nullptr, 0x31) != 1) return;
      SendCode(CMD_FACTORY_RESET);
      ShowMessage(g_uiTexts[119], nullptr, 0);
      return;
    case 9:
    case 13: {
      // Both actions share the question and the code check, which come before any command is sent;
      // the texts, the command and the timer differ.
      const bool tbar = id - IDC_FACTORY_FIRST == 9;
      if (ShowMessage(tbar ? g_uiTexts[115] : Question(98), nullptr, 0x31) != 1) return;
      const auto typed = AskCode(true);
      if (!typed) return;
      if (!zeb::CheckFactoryAccessCode(*typed)) {
        qCInfo(lcUi) << "factory menu: access code refused";
        ShowMessage(g_uiTexts[117], nullptr, 0);
        return;
      }
      if (tbar) {
        Busy(&g_uiTexts[116]);
        SendCode(CMD_TBAR_CALIBRATE);
        m_timers.Set(zeb::IDT_TBAR_ADJUST, kTbarAdjustMs);
      } else {
        Busy(&g_uiTexts[98]);
        SendCode(CMD_KEYBOARD_DETECT);
        m_timers.Set(zeb::IDT_KEYBOARD_DETECT_TIMEOUT, kKeyboardDetectMs);
      }
      return;
    }
    case 10: {
      const QString command =
          zeb::GetPrivateProfileString("Factory", "TouchCalibration", QString(), 260, g_strInfoIni).trimmed();
      const QString program = command.isEmpty() ? QStringLiteral("xinput_calibrator") : command;
      if (!IsKnownCalibrationTool(program)) {
        // The settings file may have been written from outside: only a known tool runs.
        qCWarning(lcUi) << "factory menu: touch-screen calibration" << program << "is not a known calibration tool";
        return;
      }
      if (!QProcess::startDetached(program, {}))
        qCInfo(lcUi) << "factory menu: touch-screen calibration" << program << "did not start";
      return;
    }
    case 11:
      for (int i = 8; i <= 15; ++i) m_buttons[i].hide();
      m_network.ShowPanel(true);
      m_network.raise();
      return;
    case 12: {
      const bool on = m_buttons[12].IsChecked() != 0;
      for (int i = 13; i <= 15; ++i) m_buttons[i].setVisible(on);
      m_buttons[12].SetTextColor(on ? zeb::theme::kOrange : zeb::theme::kLightText);
      return;
    }
    case 14:
      ExportDump();
      return;
    case 15: {
      if (ShowMessage(g_uiTexts[120], nullptr, 1) != 1) return;
      const auto typed = AskCode(false);
      if (!typed) return;
      if (!zeb::CheckExitPassword(*typed)) {
        qCInfo(lcUi) << "factory menu: exit password refused";
        ShowMessage(g_uiTexts[117], nullptr, 0);
        return;
      }
      zeb::CloseMainWindow();
      return;
    }
    default:
      return;  // the labels 1..4 never act
  }
}

// driveRoot is joined to the file name without a separator, so it must end in one. The checks run
// before the busy window and the timer start, so a missing file or a declined question leaves
// nothing to undo.
void ZEB_FirmwareUpdateDlg::StartVideoBoardUpload(const QString& driveRoot) {
  if (m_uploadRunning) {
    // The running upload keeps its file and connection; a second one waits for its end.
    qCInfo(lcUi) << "factory menu: an IP video board upload is still running";
    return;
  }
  const QString path = driveRoot + QStringLiteral("vb_venc.tar.gz");
  if (!QFileInfo(path).isFile()) {
    qCInfo(lcFiles) << "IP video board update: no" << path;
    ShowMessage(g_uiTexts[111], nullptr, 0);
    return;
  }
  if (ShowMessage(g_uiTexts[109], nullptr, 0x31) != 1) return;
  Busy(&g_uiTexts[110]);
  // The timer is set before the hook is called: an upload that does not start gives no callback,
  // and then this timer is what closes the busy window after 120 seconds.
  m_timers.Set(zeb::IDT_UPDATE_TIMEOUT, kVideoBoardUploadMs);
  if (!zeb::UploadHook()) {
    qCWarning(lcUi) << "factory menu: no IP video board upload is available";
    return;
  }
  // Nothing started (no current machine, unreadable file): the time-out reports it.
  m_uploadRunning = zeb::UploadHook()(this, path, [this](const QString& text) { FinishVideoBoardUpload(text); });
}

void ZEB_FirmwareUpdateDlg::FinishVideoBoardUpload(const QString& resultText) {
  m_uploadRunning = false;
  m_timers.Kill(zeb::IDT_UPDATE_TIMEOUT);
  Busy(nullptr);
  const QString title = g_uiTexts[96];
  ShowMessage(resultText, &title, 0);
}

// Copies the DInfo folder and then the program file to the first removable drive listed. The steps
// are chained through ok: a failure with the folder skips the program file, and both cases end in
// the same message.
void ZEB_FirmwareUpdateDlg::ExportDump() {
  const auto drives = zeb::ListRemovableDrives();
  if (drives.empty()) {
    Busy(nullptr);
    ShowMessage(g_uiTexts[112], nullptr, 0);
    return;
  }
  const QString source = zeb::ProgramFolder() + QStringLiteral("DInfo");
  if (!QFileInfo(source).isDir()) {
    qCInfo(lcFiles) << "dump export: the program folder holds no DInfo folder";
    ShowMessage(g_uiTexts[313], nullptr, 0);
    return;
  }
  const QString target = drives.front().root + QStringLiteral("DInfo");
  bool ok = QDir().mkpath(target) && CopyFolder(source + u'/', target + u'/') == 1;
  const QString program = zeb::ProgramFilePath();
  const QString copy = target + u'/' + QFileInfo(program).fileName();
  if (ok) {
    // QFile::copy refuses to overwrite, so the program file of an earlier export has to go first.
    QFile::remove(copy);
    ok = QFile::copy(program, copy);
  }
  if (!ok) {
    qCWarning(lcFiles) << "dump export: copying to" << target << "failed";
    ShowMessage(g_uiTexts[301], nullptr, 0);
    return;
  }
  ShowMessage(g_uiTexts[296], nullptr, 0);
}

void ZEB_FirmwareUpdateDlg::OnTimer(unsigned id) {
  m_timers.Kill(id);
  if (id == zeb::IDT_TBAR_ADJUST) {
    Busy(nullptr);
    ShowMessage(g_uiTexts[102], nullptr, 0);
  } else if (id == zeb::IDT_KEYBOARD_DETECT_TIMEOUT) {
    Busy(nullptr);
    ShowMessage(g_uiTexts[103], nullptr, 0);
  } else if (id == zeb::IDT_UPDATE_TIMEOUT) {
    // In this dialog the id belongs to the video board upload; the updater uses the same id on its
    // own timer object. m_uploadRunning stays set, so a new upload is refused until
    // FinishVideoBoardUpload has run.
    Busy(nullptr);
    ShowMessage(g_uiTexts[101], nullptr, 0);
  }
}

void ZEB_FirmwareUpdateDlg::OnKeyboardDetectionDone() { OnKeyboardDetectionError(0); }

// Flag 0 means success, which is why OnKeyboardDetectionDone passes it. Only then do the LED masks
// go out and is the main window asked to search for machines, both after the message has returned.
void ZEB_FirmwareUpdateDlg::OnKeyboardDetectionError(std::uint8_t flag) {
  m_timers.Kill(zeb::IDT_KEYBOARD_DETECT_TIMEOUT);
  const QString title = g_uiTexts[98];
  if (flag != 0) {
    Busy(nullptr);
    ShowMessage(g_uiTexts[99], &title, 0);
    return;
  }
  ShowMessage(g_uiTexts[97], &title, 0);
  Busy(nullptr);
  GetSystemContext().SendPanelLedMasks();
  if (zeb::MessageTarget* owner = OwnerOf(m_page)) zeb::SendMessage(owner, kUmSearchMachines, 0, 0);
}

zeb::LRESULT ZEB_FirmwareUpdateDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_PANEL_CLOSED) {
    if (wParam == ZEB_NetworkSetDLg::IDD) ShowRightButtons();
    return 0;
  }
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

// A box includes its left and top edges but not its right and bottom ones, so the edge shared by
// boxes 0 and 1 belongs to box 1 alone. ToggleSelection ignores a slot without a file.
void ZEB_FirmwareUpdateDlg::OnFileBoxClick(QPoint p) {
  if (!GetSystemContext().updateMode) return;
  for (int slot = 0; slot < zeb::kUpdateSlots; ++slot) {
    const zeb::Rect& r = m_boxes[slot];
    if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom) m_updater->ToggleSelection(slot);
  }
  update();
}

void ZEB_FirmwareUpdateDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnFileBoxClick(e->position().toPoint());
  MBaseDialog::mousePressEvent(e);
}

void ZEB_FirmwareUpdateDlg::resizeEvent(QResizeEvent* e) {
  MBaseDialog::resizeEvent(e);
  Layout();
}

void ZEB_FirmwareUpdateDlg::Layout() {
  const int left = 4, top = 36, right = width() - 4, bottom = height() - 4;
  const int half = left + (right - left) / 2;
  for (int i = 0; i < 8; ++i) {
    const zeb::Rect cell{left + 20, top + 20 + 70 * i, left + 20 + 156, top + 20 + 70 * i + 50};
    if (m_buttons[i].GetDlgCtrlID()) m_buttons[i].setGeometry(cell.left, cell.top, kButtonWidth, kButtonHeight);
    const int bx = cell.right + 5;
    // Slots 0 and 1 share the height of button 1, which starts at 36 + 20 + 70 = 126 and ends at
    // 176: they take 126 to 151 and 151 to 176. Slots 2 to 4 each have the full height beside the
    // button of the same index.
    if (i == 1) {
      m_boxes[0] = zeb::Rect{bx, cell.top, bx + 300, cell.top + 25};
      m_boxes[1] = zeb::Rect{bx, cell.top + 25, bx + 300, cell.bottom};
    } else if (i >= 2 && i <= 4) {
      m_boxes[i] = zeb::Rect{bx, cell.top, bx + 300, cell.bottom};
    }
  }
  for (int i = 8; i < kFactoryButtons; ++i) {
    const int col = (i - 8) % 4, row = (i - 8) / 4;
    const int x = half + 20 + col * (156 + 20), y = top + 20 + row * (50 + 50);
    if (m_buttons[i].GetDlgCtrlID()) m_buttons[i].setGeometry(x, y, kButtonWidth, kButtonHeight);
  }
  if (m_network.IsInitialised()) m_network.setGeometry(half, top, right - half, bottom - top);
}

void ZEB_FirmwareUpdateDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[100], 0);
  FillBackground(&p, true);
  if (GetSystemContext().updateMode) {
    p.setFont(ChildFont());
    for (int slot = 0; slot < zeb::kUpdateSlots; ++slot) {
      const QString& path = m_updater->Path(slot);
      if (path.isEmpty()) continue;
      const zeb::Rect& r = m_boxes[slot];
      const QRect q(r.left, r.top, r.right - r.left, r.bottom - r.top);
      p.setPen(zeb::ToQColor(zeb::theme::kOrange));
      p.drawText(q, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, QFileInfo(path).fileName());
      if (m_updater->Selected(slot)) {
        p.setPen(QColor(255, 0, 0));
        // drawRect paints its outline one pixel beyond the given width and height, so the frame is
        // shrunk to stay inside the box.
        p.drawRect(q.adjusted(0, 0, -1, -1));
      }
    }
  }
  // Must give the same middle as Layout: a width of 1008 puts the line at 4 + 1000 / 2 = 504,
  // where the right-hand part begins.
  const int half = 4 + (width() - 8) / 2;
  p.setPen(zeb::ToQColor(zeb::theme::kMidGrey));
  p.drawLine(half, 36, half, height() - 4);
}
