// ZEB_EffectDlg: the user effects (names and pictures), the input list, the
// service mode and the download of effect pictures through the second monitor.
//
// A download: the busy window and the keyboard lock, the picture pane over the
// second monitor, the chosen input full screen on every output, then (after the
// main window's 3 s and 2 s more) the capture request; the machine's capture
// report, or the time-out, gives the input and the outputs back. Every wait is
// a timer, and every end hides the busy window and unlocks the keyboard.
#include <QFileInfo>
#include <QPainter>
#include <cerrno>
#include <cstring>

#include "core/device/command_codes.h"
#include "core/files/path_utils.h"
#include "core/log.h"
#include "core/monitor_utils.h"
#include "core/panel/take.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "platform/file_io.h"
#include "transitions/effect_dlg.h"
#include "transitions/picture_pane.h"
#include "ui/dialog_seams.h"
#include "ui/messages_ids.h"
#include "ui/shell_messages.h"

namespace fx = zeb::transitions;

namespace {

CSystemContext& Ctx() { return GetSystemContext(); }

constexpr int kMaxNameLength = 15;
constexpr unsigned kBuiltInPictureFirst = 2700;  // BMP 2701..2707

}  // namespace

bool ZEB_EffectDlg::DownloadRunning() const { return downloading_; }

void ZEB_EffectDlg::ShowDownloadControls(bool show) {
  toolButtons_[IDC_DOWNLOAD - IDC_ALL_OUTPUT].setVisible(show);
  inputList_->setVisible(show);
  inputLabel_->setVisible(show);
  toolButtons_[IDC_BROWSE - IDC_ALL_OUTPUT].setVisible(show && !serviceMode_);
  toolButtons_[IDC_RENAME - IDC_ALL_OUTPUT].setVisible(show && !serviceMode_);
}

void ZEB_EffectDlg::FillInputSourceList() {
  MachineState* s = Ctx().GetCurrentState();
  if (!s) return;
  inputList_->ResetContent();
  for (const InputRecord& r : s->inputs) {
    if (r.IPBOARDSLOT == 0xFF || r.IPBOARDINDEX == 255) continue;
    const int n = inputList_->AddString(Ctx().GetSourceLabel(r.IPBOARDSLOT, r.IPBOARDINDEX, s, 0));
    inputList_->SetItemData(n, std::uintptr_t(r.IPBOARDSLOT | (r.IPBOARDINDEX << 8)));
  }
  inputList_->SetCurSel(0);
}

// ---- Names and pictures ----------------------------------------------------------------------

void ZEB_EffectDlg::OnBrowse() {
  if (selectedEffect_ != 5 && selectedEffect_ != 6) return;
  const QString path = zeb::CurrentDialogSeams().choosePictureFile(this);
  if (!path.isEmpty()) userImagePaths_[selectedEffect_ - 5] = path;
}

zeb::Rect ZEB_EffectDlg::NameStrip() const {
  const zeb::Rect& t = layout_.tiles[selectedEffect_ % fx::kEffects];
  return zeb::Rect{t.left + 4, t.top + t.Height() * 9 / 15, t.right - 4, t.bottom - 6};
}

void ZEB_EffectDlg::OnRename() {
  if (selectedEffect_ != 5 && selectedEffect_ != 6) return;
  if (!renameEdit_) {
    renameEdit_ = std::make_unique<CMyEdit>(this);
    zeb::SetKitCtrlId(renameEdit_.get(), IDC_RENAME_EDIT);
    renameEdit_->setAlignment(Qt::AlignCenter);
    renameEdit_->setFont(pageFont_);
    renameEdit_->setMaxLength(kMaxNameLength);
  }
  renameEdit_->setText(userEffectNames_[selectedEffect_ - 5]);
  renameEdit_->setGeometry(NameStrip().ToQRect());
  renameEdit_->show();
  renameEdit_->raise();
  renameEdit_->setFocus();
  renameEdit_->selectAll();
}

void ZEB_EffectDlg::OnEditFinish(int key) {
  if (key == 13) {
    CommitRename();
  } else if (key == 27 && renameEdit_) {
    renameEdit_->hide();
    zeb::Rect r = NameStrip();
    r.Inflate(2, 2);
    update(r.ToQRect());
    update(layout_.tiles[selectedEffect_ % fx::kEffects].ToQRect());
  }
}

void ZEB_EffectDlg::CommitRename() {
  if (!renameEdit_ || !renameEdit_->isVisible() || (selectedEffect_ != 5 && selectedEffect_ != 6)) return;
  renameEdit_->hide();
  userEffectNames_[selectedEffect_ - 5] = renameEdit_->text();
  update();
}

void ZEB_EffectDlg::OnServicePress() {
  ++servicePresses_;
  if (servicePresses_ == 8) {
    serviceMode_ = 1;
    servicePresses_ = 0;
    ShowDownloadControls(true);
  } else {
    serviceMode_ = 0;
    ShowDownloadControls(false);
  }
}

// The built-in picture of a slot is written into the program folder from the
// program's own artwork when the file is not there.
QString ZEB_EffectDlg::PicturePathFor(unsigned slot) const {
  if (serviceMode_) {
    const QString path = QStringLiteral("%1%2%3.bmp").arg(GetModuleFolder(), QStringLiteral("EffImage")).arg(slot);
    ImageHolder builtIn;
    if (!QFileInfo::exists(path) && slot >= 1 && slot <= 7 && LoadImageFromResource(kBuiltInPictureFirst + slot, "BMP", &builtIn)) {
      // Written whole or not at all: a picture cut short would never be written again.
      const char* why = "";
      if (!zeb::ReplaceFileContent(path, builtIn.memory, &why)) {
        const int err = errno;
        qCWarning(lcFiles).noquote() << "effect picture not written:" << path + QLatin1Char(':')
                                     << zeb::ReasonText(why, err);
      }
    }
    return path;
  }
  return slot == 5 || slot == 6 ? userImagePaths_[slot - 5] : QString();
}

// ---- The download ----------------------------------------------------------------------------

void ZEB_EffectDlg::StartDownload() {
  if (downloading_) return;
  zeb::DialogSeams& seams = zeb::CurrentDialogSeams();
  if (!EnumMonitors()) {
    seams.showMessage(g_uiTexts[43], 0);
    return;
  }
  // Only a user effect has a picture and a slot of its own.
  if (!serviceMode_ && selectedEffect_ != 5 && selectedEffect_ != 6) return;
  // Without an input the outputs would be cleared and nothing captured.
  if (inputList_->GetCount() == 0 || inputList_->GetCurSel() < 0) {
    seams.showMessage(inputLabel_->text(), 0);
    return;
  }
  downloading_ = true;
  Busy(true, 76);
  timers_.Set(IDT_EFFECT_DOWNLOAD, 200);
}

void ZEB_EffectDlg::OnDownloadTimer() {
  timers_.Kill(IDT_EFFECT_DOWNLOAD);
  CSystemContext& c = Ctx();
  c.SetPanelLocked(true);
  if (c.transitionToggle) {
    c.SetTransitionToggle(false);
    // The download's own take carries no take flags.
    zeb::SendTake(zeb::TakeMode::TransitionToggle, c.transitionToggle, zeb::TakeFlags::None);
  }
  EnumMonitors();
  picturePane_->setGeometry(MonitorRects[1].ToQRect());
  picturePane_->show();
  picturePane_->raise();
  imageSlot_ = serviceMode_ ? 1 : selectedEffect_;
  picturePane_->LoadImage(PicturePathFor(imageSlot_));
  const int sel = inputList_->GetCurSel();
  const zeb::LPARAM input = sel >= 0 ? zeb::LPARAM(inputList_->GetItemData(sel)) : 0;
  // The main window lays the input over every output and sends it; its own 3 s and the
  // 2 s the picture needs to settle pass before the capture request.
  zeb::SendMessage(Owner(), UM_PROJECT_OP, PRJOP_WINDOW_PER_OUTPUT, input);
  timers_.Set(IDT_EFFECT_CAPTURE_REQUEST, 5000);
}

void ZEB_EffectDlg::OnCaptureRequest() {
  timers_.Kill(IDT_EFFECT_CAPTURE_REQUEST);
  std::uint8_t p[32] = {};
  p[0] = std::uint8_t(imageSlot_);
  Ctx().SendCommand(CMD_CAPTURE_EFFECT_IMAGE, p);
  timers_.Set(IDT_EFFECT_DOWNLOAD_TIMEOUT, DownloadTimeoutMs());
}

void ZEB_EffectDlg::OnImageCaptured(unsigned value) {
  timers_.Kill(IDT_EFFECT_DOWNLOAD_TIMEOUT);
  imageSlot_ = value + 1;
  if (imageSlot_ <= 7 && serviceMode_) {
    timers_.Set(IDT_EFFECT_DOWNLOAD_TIMEOUT, DownloadTimeoutMs());
    picturePane_->LoadImage(PicturePathFor(imageSlot_));
    timers_.Set(IDT_EFFECT_CAPTURE_REQUEST, 2000);
    return;
  }
  timers_.Kill(IDT_EFFECT_CAPTURE_REQUEST);
  RestoreAfterDownload(false);
}

void ZEB_EffectDlg::OnDownloadTimeout() {
  timers_.Kill(IDT_EFFECT_DOWNLOAD_TIMEOUT);
  timers_.Kill(IDT_EFFECT_CAPTURE_REQUEST);
  RestoreAfterDownload(true);
}

void ZEB_EffectDlg::RestoreAfterDownload(bool timedOut) {
  picturePane_->hide();
  CSystemContext& c = Ctx();
  MachineState* s = c.GetCurrentState();
  if (!s) {
    EndDownload();  // the machine is gone: still hide the busy window and unlock
    return;
  }
  // The input's own crop and picture values, then Main block 0's keys and layers.
  const int sel = inputList_->GetCurSel();
  if (sel >= 0) {
    const std::uintptr_t data = inputList_->GetItemData(sel);
    int at = 0;
    if (c.FindInputIndex(std::uint8_t(data & 0xFF), std::uint8_t((data >> 8) & 0xFF), at) && at >= 0 &&
        at < MachineState::kInputs) {
      const InputRecord& r = s->inputs[at];
      std::uint8_t p[32];
      std::memset(p, 0x55, sizeof p);
      auto put16 = [&](int i, std::uint16_t v) { p[i] = std::uint8_t(v & 0xFF), p[i + 1] = std::uint8_t(v >> 8); };
      p[0] = r.IPBOARDSLOT;
      p[1] = r.IPBOARDINDEX;
      p[2] = 0;
      put16(3, r.IPBOARDCAPHS);
      put16(5, r.IPBOARDCAPVS);
      put16(7, r.IPBOARDCAPHACT);
      put16(9, r.IPBOARDCAPVACT);
      put16(11, r.IPBOARDCAPHACTORG);
      put16(13, r.IPBOARDCAPVACTORG);
      put16(15, r.IPBOARDBRIGHTNESS);
      put16(17, r.IPBOARDCONTRAST);
      p[22] = r.IPBOARDCAPONOFF;
      c.SendCommand(CMD_INPUT_IMAGE, p);
    }
  }
  c.SendSection(SEC_MAIN_KEYS_0, *s, nullptr);
  c.SendSection(SEC_MAIN_BLOCK_0, *s, nullptr);
  restoreBlock1_ = timedOut;
  timers_.Set(IDT_EFFECT_RESTORE_TAIL, 1000);
}

void ZEB_EffectDlg::FinishRestore() {
  timers_.Kill(IDT_EFFECT_RESTORE_TAIL);
  CSystemContext& c = Ctx();
  if (MachineState* s = c.GetCurrentState()) {
    if (restoreBlock1_) c.SendSection(SEC_MAIN_BLOCK_1, *s, nullptr);
    for (std::uint8_t block : {0, 1}) {
      std::uint8_t p[32] = {};
      p[0] = block;
      c.SendCommand(CMD_OUTPUT_COLORS, p);
    }
  }
  EndDownload();
}

void ZEB_EffectDlg::EndDownload() {
  Busy(false, 0);
  Ctx().SetPanelLocked(false);
  downloading_ = false;
  if (serviceMode_) {
    serviceMode_ = 0;
    SetToggle(IDC_SERVICE, false);
    ShowDownloadControls(false);
  }
}
