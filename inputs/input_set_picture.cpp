// ZEB_InputSetDlg: brightness and contrast, the EDID within the pixel clock of
// the input, the VGA adjustment and the HDMI 2.0 / DP 1.2 connector.
#include <cstring>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "inputs/input_set_dlg.h"
#include "ui/shell_messages.h"
#include "ui/dialog_seams.h"

using namespace zeb::inputs;

namespace {

// Guards LoadEdid: for other types, such as VGA, SDI and LINK, the EDID edits keep their contents.
bool HasEdid(int type) {
  return type == kInputTypeDvi || type == kInputTypeHdmi || type == kInputTypeDisplayPort || type == kInputType4K;
}
}  // namespace

EdidEdits ZEB_InputSetDlg::ReadEdidEdits() const {
  // Edit and SliderEdit are not const, hence the cast; the controls are only read here.
  auto value = [this](int id) { return double(const_cast<ZEB_InputSetDlg*>(this)->Edit(id).GetValue()); };
  EdidEdits e;
  e.hAct = value(IDC_EDID_HACT);
  e.vAct = value(IDC_EDID_VACT);
  e.rate = value(IDC_EDID_FPS);
  e.hTotal = value(IDC_EDID_HTOTAL);
  e.vTotal = value(IDC_EDID_VTOTAL);
  e.hSync = value(IDC_EDID_HSYNC);
  e.vSync = value(IDC_EDID_VSYNC);
  e.gamma = double(const_cast<ZEB_InputSetDlg*>(this)->SliderEdit(IDC_GAMMA).GetValue());
  return e;
}

void ZEB_InputSetDlg::ShowEdidEdits(const EdidEdits& e) {
  Edit(IDC_EDID_HACT).SetValue(float(e.hAct));
  Edit(IDC_EDID_VACT).SetValue(float(e.vAct));
  Edit(IDC_EDID_FPS).SetValue(float(e.rate));
  Edit(IDC_EDID_HTOTAL).SetValue(float(e.hTotal));
  Edit(IDC_EDID_VTOTAL).SetValue(float(e.vTotal));
  Edit(IDC_EDID_HSYNC).SetValue(float(e.hSync));
  Edit(IDC_EDID_VSYNC).SetValue(float(e.vSync));
  SliderEdit(IDC_GAMMA).SetValue(float(e.gamma));
}

// The record keeps several EDID sets, and the input type with its 4K port picks one. That is why
// the connector buttons call this again after changing the port.
void ZEB_InputSetDlg::LoadEdid() {
  const InputRecord* in = Edited();
  if (!in || !HasEdid(in->IPBOARDTYPE)) return;
  const int s = EdidSetOf(in->IPBOARDTYPE, in->IPBOARD4KPort);
  EdidEdits e;
  e.hAct = in->IPBOARD_EDIDHACT[s];
  e.vAct = in->IPBOARD_EDIDVACT[s];
  // Frame rate and gamma are stored in hundredths: 6000 shows as 60.0 and a gamma of 220 as 2.2.
  e.rate = in->IPBOARD_EDIDFPS[s] / 100.0;
  e.hTotal = in->IPBOARD_EDIDHTOTAL[s];
  e.vTotal = in->IPBOARD_EDIDVTOTAL[s];
  e.hSync = in->IPBOARD_EDIDHSYNC[s];
  e.vSync = in->IPBOARD_EDIDVSYNC[s];
  e.gamma = in->IPBOARD_EDIDGAMMA[s] / 100.0;
  ShowEdidEdits(e);
}

// Reads all edits, corrects them from the viewpoint of the field just changed, and shows all of
// them again so that changes to other fields appear too. The record is untouched until
// OnEdidConfirm. Fields without a case, VSync among them, stay as typed.
void ZEB_InputSetDlg::OnEdidEdit(int id) {
  const InputRecord* in = Edited();
  if (!in) return;
  const EdidLimits l = EdidLimitsFor(in->IPBOARDTYPE, in->IPBOARD4KPort);
  EdidEdits e = ReadEdidEdits();
  switch (id) {
    case IDC_EDID_HACT: CorrectHAct(e, l); break;
    case IDC_EDID_VACT: CorrectVAct(e, l); break;
    case IDC_EDID_FPS: CorrectFrameRate(e, l); break;
    case IDC_EDID_HTOTAL: CorrectHTotal(e, l); break;
    case IDC_EDID_VTOTAL: CorrectVTotal(e, l); break;
    case IDC_EDID_HSYNC: CorrectHSync(e, l); break;
    default: return;
  }
  ShowEdidEdits(e);
}

void ZEB_InputSetDlg::OnEdidConfirm() {
  InputRecord* in = Edited();
  if (!in) return;
  ShowBusy(141);
  const int s = EdidSetOf(in->IPBOARDTYPE, in->IPBOARD4KPort);
  const EdidEdits e = ReadEdidEdits();
  // Stored before SendEdid, which builds its payload from the record and not from the edits. The
  // casts drop fractions: 1920.7 becomes 1920.
  in->IPBOARD_EDIDHACT[s] = std::uint16_t(e.hAct);
  in->IPBOARD_EDIDVACT[s] = std::uint16_t(e.vAct);
  in->IPBOARD_EDIDFPS[s] = Hundredths(e.rate);
  in->IPBOARD_EDIDHTOTAL[s] = std::uint16_t(e.hTotal);
  in->IPBOARD_EDIDVTOTAL[s] = std::uint16_t(e.vTotal);
  in->IPBOARD_EDIDHSYNC[s] = std::uint16_t(e.hSync);
  in->IPBOARD_EDIDVSYNC[s] = std::uint16_t(e.vSync);
  in->IPBOARD_EDIDGAMMA[s] = Hundredths(e.gamma);
  SendEdid();
}

void ZEB_InputSetDlg::OnEdidReset() {
  InputRecord* in = Edited();
  if (!in) return;
  ShowBusy(141);
  const int s = EdidSetOf(in->IPBOARDTYPE, in->IPBOARD4KPort);
  // The default is 1920 x 1080 at 60 Hz with totals of 2200 x 1125, which makes a pixel clock of
  // 2200 * 1125 * 60 = 148.5 MHz.
  in->IPBOARD_EDIDHACT[s] = 1920;
  in->IPBOARD_EDIDVACT[s] = 1080;
  in->IPBOARD_EDIDFPS[s] = 6000;
  in->IPBOARD_EDIDHTOTAL[s] = 2200;
  in->IPBOARD_EDIDVTOTAL[s] = 1125;
  in->IPBOARD_EDIDHSYNC[s] = 88;
  in->IPBOARD_EDIDVSYNC[s] = 5;
  in->IPBOARD_EDIDGAMMA[s] = 220;
  // The edits are filled from the defaults of EdidEdits, not from the record, so those defaults
  // and the constants above must agree.
  ShowEdidEdits(EdidEdits{});
  SendEdid();
  // Closed after sending: SendEdid looks at this button, so if Advance was on, the totals and
  // syncs set above go out without DeriveTiming.
  CGdipButton& advance = Button(IDC_ADVANCE);
  if (advance.IsChecked()) {
    advance.SetChecked(0);
    advance.SetTextColor(zeb::theme::kLightText);
    ShowAdvanceGroup(false);
  }
}

void ZEB_InputSetDlg::OnAdvanceButton() {
  const bool on = Button(IDC_ADVANCE).IsChecked() != 0;
  ShowAdvanceGroup(on);
  Button(IDC_ADVANCE).SetTextColor(on ? zeb::theme::kOrange : zeb::theme::kLightText);
}

void ZEB_InputSetDlg::SendEdid() {
  InputRecord* in = Edited();
  if (!in) return;
  const int s = EdidSetOf(in->IPBOARDTYPE, in->IPBOARD4KPort);
  // With Advance off, DeriveTiming runs on the record before the payload is built. With it on, the
  // stored totals and syncs are sent as entered.
  if (!Button(IDC_ADVANCE).IsChecked()) DeriveTiming(*in, s);
  std::uint8_t data[32] = {};
  const auto p = EdidPayload(*in, s);
  // The payload must not exceed 32 bytes; the rest of the buffer stays zero.
  std::memcpy(data, p.data(), p.size());
  GetSystemContext().SendCommand(CMD_INPUT_EDID, data);
}

void ZEB_InputSetDlg::OnPictureReset() {
  InputRecord* in = Edited();
  if (!in) return;
  // The record comes first because SendInputImage is given just a mode and no values.
  in->IPBOARDBRIGHTNESS = in->IPBOARDCONTRAST = 128;
  SliderEdit(IDC_BRIGHTNESS).SetValue(128);
  SliderEdit(IDC_CONTRAST).SetValue(128);
  SendInputImage(2);
}

void ZEB_InputSetDlg::LoadVgaAdjust() {
  const InputRecord* in = Edited();
  if (!in || in->IPBOARDTYPE != kInputTypeVga) return;
  // vgaAdjust is a raw byte block: 16-bit HPos at 2 and VPos at 4, 32-bit phase at 8 and clock at
  // 12. Copying with memcpy avoids reading through misaligned pointers. SendVgaAdjust relies on
  // the same offsets.
  std::int16_t h, v;
  std::int32_t phase, clock;
  std::memcpy(&h, &in->vgaAdjust[2], 2);
  std::memcpy(&v, &in->vgaAdjust[4], 2);
  std::memcpy(&phase, &in->vgaAdjust[8], 4);
  std::memcpy(&clock, &in->vgaAdjust[12], 4);
  Edit(IDC_VGA_HPOS).SetValue(h);
  Edit(IDC_VGA_VPOS).SetValue(v);
  Edit(IDC_VGA_PHASE).SetValue(float(phase));
  Edit(IDC_VGA_CLOCK).SetValue(float(clock));
}

void ZEB_InputSetDlg::SendVgaAdjust(bool automatic) {
  const InputRecord* in = Edited();
  if (!in) return;
  std::uint8_t data[32] = {};
  data[0] = in->IPBOARDSLOT;
  data[1] = in->IPBOARDINDEX;
  data[2] = automatic ? 1 : 0;
  // This flag is the difference between an automatic adjustment and sending the stored values,
  // which travel along in both cases. The packet is narrower than the record: the phase must fit 8
  // bits and the clock 16.
  data[3] = in->vgaAdjust[8];                         // low byte of the phase
  std::memcpy(&data[4], &in->vgaAdjust[12], 2);       // low 16 bits of the clock
  std::memcpy(&data[6], &in->vgaAdjust[2], 2);        // HPos
  std::memcpy(&data[8], &in->vgaAdjust[4], 2);        // VPos
  GetSystemContext().SendCommand(CMD_VGA_ADJUST, data);
}

void ZEB_InputSetDlg::SendVgaCalibrate() {
  const InputRecord* in = Edited();
  if (!in) return;
  std::uint8_t data[32] = {};
  data[0] = in->IPBOARDSLOT;
  data[1] = in->IPBOARDINDEX;
  GetSystemContext().SendCommand(CMD_VGA_CALIBRATE, data);
}

void ZEB_InputSetDlg::OnVgaAutoAdjust() {
  ShowBusy(142);
  SendVgaAdjust(true);
}

void ZEB_InputSetDlg::OnAdcCalibrate() {
  // In Win32 message box terms 0x31 is OK and Cancel with a warning icon, and 1 is OK. Any other
  // answer leaves before the busy notice.
  if (zeb::CurrentDialogSeams().showMessage(g_uiTexts[143], 0x31) != 1) return;
  ShowBusy(144);
  SendVgaCalibrate();
}

void ZEB_InputSetDlg::OnDp12Button() {
  InputRecord* in = Edited();
  if (!in || in->IPBOARDTYPE != kInputType4K) return;
  // The two connector buttons act as a radio pair. A click on the active one may have unchecked
  // it, so it is checked again and nothing else happens.
  if (in->IPBOARD4KPort != 0) {
    Button(IDC_DP12).SetChecked(1);
    return;
  }
  // The port must change before LoadEdid, which uses it to choose the EDID set to show.
  in->IPBOARD4KPort = 1;
  SetChecked(Button(IDC_DP12), true);
  SetChecked(Button(IDC_HDMI20), false);
  TellConnectorChanged();
  LoadEdid();
}

void ZEB_InputSetDlg::OnHdmi20Button() {
  InputRecord* in = Edited();
  if (!in || in->IPBOARDTYPE != kInputType4K) return;
  // Mirror of OnDp12Button: port 0 is HDMI 2.0 and port 1 is DP 1.2.
  if (in->IPBOARD4KPort != 1) {
    Button(IDC_HDMI20).SetChecked(1);
    return;
  }
  in->IPBOARD4KPort = 0;
  SetChecked(Button(IDC_HDMI20), true);
  SetChecked(Button(IDC_DP12), false);
  TellConnectorChanged();
  LoadEdid();
}
