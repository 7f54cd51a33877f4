/*
 * Edits the edge blending of one output on a private copy. LoadOutput fills copy_ from the
 * previewed main or aux bank, and the controls then change only that copy, at the places chosen by
 * edge_ and table_. The machine state changes in StoreInBothBanks, which runs when Send is pressed
 * or a curve drag ends, just before the command goes out. The curve's two points exist twice, as
 * bytes in copy_ and as pixels in points_; the pixels depend on curve_, so Layout has to run
 * before points are set.
 */
#include "outputs/blending_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "ui/gdi_paint.h"
#include "ui/kitctl_messages.h"
#include "ui/shell_messages.h"

namespace {

// The index into this table is shared by kEditLabels, edits_, editLabels_, the start values in
// CreateControls and the order array in Layout; a change of order has to be made in all of them.
constexpr int kEditIds[4] = {ZEB_BlendingDlg::IDC_HPOS, ZEB_BlendingDlg::IDC_VPOS, ZEB_BlendingDlg::IDC_HACT,
                             ZEB_BlendingDlg::IDC_VACT};
const char* const kEditLabels[4] = {"HPos", "VPos", "HAct", "VAct"};
const char* const kTableLabels[5] = {"Table Off", "Table 1", "Table 2", "Table 3", "Table 4"};
const char* const kEdgeNames[4] = {"H1", "H2", "V1", "V2"};

// Vertical centring is added to whatever alignment is passed; an id of 0 leaves the label without
// a control id.
void SetLabel(QLabel& l, QWidget* parent, const QString& text, int id, Qt::Alignment align) {
  l.setParent(parent);
  l.setText(text);
  l.setAlignment(align | Qt::AlignVCenter);
  QPalette pal = l.palette();
  pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
  l.setPalette(pal);
  if (id) zeb::SetKitCtrlId(&l, id);
}

// Edges 0 and 1 are H1 and H2, 2 and 3 are V1 and V2. The answer decides which pair of edits and
// which direction captions apply.
bool Horizontal(int edge) { return edge < 2; }

}  // namespace

ZEB_BlendingDlg::ZEB_BlendingDlg(QWidget* parent) : MBaseDialog(IDD, parent, 0, 158, false, 0, true) {
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(kWidth, kHeight);
  title_ = g_uiTexts[54];
}

ZEB_BlendingDlg::~ZEB_BlendingDlg() = default;

// The order matters: the controls must exist before they get font and geometry, and SetCurvePoints
// maps through curve_, which Layout computes.
bool ZEB_BlendingDlg::OnInitDialog() {
  MBaseDialog::OnInitDialog();
  CreateControls();
  ApplyChildFont();
  CreateTitleButtons();
  StyleGroupBox(&group_, 2);
  Layout();
  SetCurvePoints(0, 0, 0, 0);
  return true;
}

// An id that matches no other button yields send_, so callers have to pass a valid id.
CGdipButton& ZEB_BlendingDlg::Button(int id) {
  if (id == IDC_ENABLE) return enable_;
  if (id == IDC_DIRECTION_0 || id == IDC_DIRECTION_1) return direction_[static_cast<std::size_t>(id - IDC_DIRECTION_0)];
  if (id >= IDC_TABLE_0 && id < IDC_TABLE_0 + 5) return tables_[static_cast<std::size_t>(id - IDC_TABLE_0)];
  if (id >= IDC_EDGE_0 && id < IDC_EDGE_0 + 4) return edges_[static_cast<std::size_t>(id - IDC_EDGE_0)];
  return send_;
}

// An unknown id falls back to the first edit, HPos, instead of failing.
oRealEdit& ZEB_BlendingDlg::Edit(int id) {
  for (std::size_t i = 0; i < 4; ++i)
    if (kEditIds[i] == id) return edits_[i];
  return edits_[0];
}

void ZEB_BlendingDlg::CreateControls() {
  group_.setParent(this);
  group_.setTitle(QStringLiteral("Customize Table"));
  group_.PreSubclassWindow();
  // The box encloses the curve, which the dialog itself draws and drags; without this attribute
  // the box would take the mouse presses meant for the handles.
  group_.setAttribute(Qt::WA_TransparentForMouseEvents);
  zeb::SetKitCtrlId(&group_, IDC_GROUP);
  SetLabel(enableLabel_, this, QStringLiteral("Edge Blending Enable:"), 1322, Qt::AlignLeft);
  SetLabel(gammaLabel_, this, QStringLiteral("Gamma:"), 1323, Qt::AlignRight);
  auto connectButton = [this](CGdipButton& b, int id) {
    // The id is captured by value because the handler runs long after this function has returned.
    connect(&b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
  };
  enable_.Create(QString(), {}, this, IDC_ENABLE);
  enable_.LoadNormalImage(261);
  enable_.LoadCheckedImage(262);
  enable_.SetToggleMode(true);
  connectButton(enable_, IDC_ENABLE);
  for (int i = 0; i < 2; ++i) {
    CGdipButton& b = direction_[static_cast<std::size_t>(i)];
    b.Create(g_uiTexts[55 + i], {}, this, IDC_DIRECTION_0 + i);
    b.LoadNormalImage(169);
    b.LoadCheckedImage(170);
    b.SetRadioMode(true);
    b.SetTextColor(i == 0 ? zeb::theme::kOrange : zeb::theme::kLightText);
    b.SetChecked(i == 0 ? 1 : 0);
    connectButton(b, IDC_DIRECTION_0 + i);
  }
  const QFont listFont = ChildFont();
  gamma_.CreateButton(QString(), QRect(0, 0, 80, 24), this, IDC_GAMMA, zeb::theme::kInnerPanel, zeb::theme::kInnerPanel,
                      zeb::theme::kLightText, 0, &listFont, 0xFFFFFF);
  // The list runs from 1.0 to 5.0, and the item data holds the value in tenths: index 12 shows 2.2
  // and carries 22. The data, not the index, ends up in edgeGamma.
  for (int i = 10; i <= 50; ++i) {
    const int at = gamma_.AddString(QString::asprintf("%0.1f", i / 10.0));
    gamma_.SetItemData(at, static_cast<std::uintptr_t>(i));
  }
  gamma_.SetListBkColor(0x2E2E2E);
  gamma_.SetListSelColor(0x50FFFF);
  gamma_.SetCurSel(0);
  // Both arrays follow kEditIds: the two positions may go down to 0, the two extents only to 64.
  const float initial[4] = {0, 0, 1920, 1080}, minimum[4] = {0, 0, 64, 64};
  for (std::size_t i = 0; i < 4; ++i) {
    edits_[i].setParent(this);
    zeb::SetKitCtrlId(&edits_[i], kEditIds[i]);
    edits_[i].Setup(1, initial[i], minimum[i], 99999, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
    SetLabel(editLabels_[i], this, QString::fromLatin1(kEditLabels[i]), 1208 + static_cast<int>(i), Qt::AlignRight);
  }
  for (int t = 0; t < 5; ++t) {
    CGdipButton& b = tables_[static_cast<std::size_t>(t)];
    b.Create(QString(), {}, this, IDC_TABLE_0 + t);
    b.LoadNormalImage(261);
    b.LoadCheckedImage(262);
    b.SetRadioMode(true);
    b.SetChecked(t == 0 ? 1 : 0);
    connectButton(b, IDC_TABLE_0 + t);
    SetLabel(tableLabels_[static_cast<std::size_t>(t)], this, QString::fromLatin1(kTableLabels[t]), 1324 + t,
             Qt::AlignRight);
  }
  for (int e = 0; e < 4; ++e) {
    CGdipButton& b = edges_[static_cast<std::size_t>(e)];
    b.Create(QString::fromLatin1(kEdgeNames[e]), {}, this, IDC_EDGE_0 + e);
    b.LoadNormalImage(267);
    b.LoadCheckedImage(266);
    b.SetRadioMode(true);
    b.SetChecked(e == 0 ? 1 : 0);
    b.SetTextColor(e == 0 ? zeb::theme::kOrange : zeb::theme::kLightText);
    connectButton(b, IDC_EDGE_0 + e);
  }
  send_.Create(g_uiTexts[34], {}, this, IDC_SEND);
  send_.LoadNormalImage(169);
  send_.SetTextColor(zeb::theme::kLightText);
  connectButton(send_, IDC_SEND);
  // Everything that edits an edge starts disabled, until LoadOutput finds the edge switched on or
  // the user enables it.
  EnableEdgeControls(false);
}

// Places everything from the current window size; curve_ is computed early because the table
// column, the Send button and the edge buttons are all placed relative to it.
void ZEB_BlendingDlg::Layout() {
  const zeb::Rect R{4, 36, width() - 4, height() - 4};
  const zeb::Rect G{R.left + 4, R.top + R.Height() / 2 - 50, R.right - 4, R.bottom - 4};
  group_.setGeometry(G.ToQRect());
  // In an 800 x 600 window R is 4, 36, 796, 596 and G.top is 266, so the curve spans 162 to 666
  // across and 296 to 526 down: 504 x 230 pixels.
  curve_ = {R.left + R.Width() / 5, G.top + 30, R.right - 130, R.bottom - R.Height() / 8};
  // First row: the enable switch, the directions and the gamma list.
  enableLabel_.setGeometry(R.left + 4, R.top + 4, 196, 32);
  enable_.setGeometry(R.left + 204, R.top + 4, 32, 32);
  for (int i = 0; i < 2; ++i) direction_[static_cast<std::size_t>(i)].setGeometry(R.left + 246 + 161 * i, R.top + 4, 156, 32);
  gamma_.setGeometry(R.right - 84, R.top + 4, 80, 24);
  gammaLabel_.setGeometry(R.right - 84 - 4 - 80, R.top + 4, 80, 24);
  // Second row: the band edits, horizontal pair then vertical pair.
  const int rowTop = R.top + 60;
  const int cell = (R.Width() - 8) / 4;
  // Turns screen position into edit index: position 1 gives index 2, which puts HAct beside HPos
  // although VPos comes second in kEditIds.
  const int order[4] = {0, 2, 1, 3};  // HPos, HAct, VPos, VAct
  for (int k = 0; k < 4; ++k) {
    const std::size_t i = static_cast<std::size_t>(order[k]);
    const int left = R.left + 4 + cell * k;
    editLabels_[i].setGeometry(left, rowTop, cell / 3, 28);
    // The edit ends 8 pixels before the next cell. With a cell of 196 the label takes 65, and the
    // edit starts at 69 and is 119 wide.
    edits_[i].setGeometry(left + cell / 3 + 4, rowTop, cell - cell / 3 - 12, 28);
  }
  for (int t = 0; t < 5; ++t) {
    const int top = curve_.top + 37 * t;
    tables_[static_cast<std::size_t>(t)].setGeometry(curve_.left - 15 - 32, top, 32, 32);
    tableLabels_[static_cast<std::size_t>(t)].setGeometry(G.left + 4, top, curve_.left - 15 - 32 - 4 - (G.left + 4), 32);
  }
  // Send takes the sixth row of the table column, at the same step of 37 pixels.
  send_.setGeometry(G.left + 4, curve_.top + 37 * 5, curve_.left - 15 - (G.left + 4), 32);
  // Four buttons and three gaps of 5 stay within the curve's width: for 504 each is 118 wide, 487
  // in all. Their height never drops below 8, however low the window is.
  const int ew = (curve_.Width() - 30) / 4;
  for (int e = 0; e < 4; ++e)
    edges_[static_cast<std::size_t>(e)].setGeometry(curve_.left + (ew + 5) * e, curve_.bottom + 15, ew,
                                                    std::max(G.bottom - 4 - (curve_.bottom + 15), 8));
}

void ZEB_BlendingDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  SetDirectionCaptions();
  send_.SetCaption(g_uiTexts[34]);
  group_.UpdateCaption();
}

// Texts 55 and 56 name the directions of a horizontal edge, 57 and 58 those of a vertical one, so
// this has to run after each change of edge_ or of the language.
void ZEB_BlendingDlg::SetDirectionCaptions() {
  const int first = Horizontal(edge_) ? 55 : 57;
  direction_[0].SetCaption(g_uiTexts[first]);
  direction_[1].SetCaption(g_uiTexts[first + 1]);
}

// Gamma choices and committed edits arrive here as messages and change only copy_. Choices from
// other drop lists are consumed without effect.
zeb::LRESULT ZEB_BlendingDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_DROP_SELECT) {
    if (wParam == IDC_GAMMA) {
      const int index = static_cast<int>(lParam);
      if (index >= 0 && index < gamma_.GetCount())
        Entry().edgeGamma = static_cast<std::uint8_t>(gamma_.GetItemData(index));
    }
    return 0;
  }
  if (msg == UM_NUMEDIT_COMMIT) {
    OnEditCommit(static_cast<int>(wParam));
    return 0;
  }
  return MBaseDialog::HandleMessage(msg, wParam, lParam);
}

// ---- Loading and showing ----------------------------------------------------------------

void ZEB_BlendingDlg::LoadOutput(int output, int mode) {
  mode_ = mode;
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  const int bank = mode == 1 ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  // All indices are checked before the state's arrays are read; if one is out of range, output_,
  // copy_ and the controls keep their contents.
  if (s && bank >= 0 && bank < MachineState::kBlocks && output >= 0 && output < DisplayBlock::kOutputs) {
    output_ = output;
    // A copy by value: later edits stay out of the machine state until StoreInBothBanks writes
    // them.
    copy_ = (mode == 1 ? s->auxBlocks[bank] : s->mainBlocks[bank]).blends[output];
    ShowEdgeEntry(0);
    EnableEdgeControls(copy_.edges[0].edgeOn != 0);
  }
  // Outputs count from 0 inside and from 1 in the title: output_ 0 is shown as OutputID:1.
  title_ = g_uiTexts[54] + QString::asprintf(mode == 1 ? "     AUX  OutputID:%d" : "     MAIN  OutputID:%d", output_ + 1);
  update(0, 0, width(), kTitleHeight);
}

// Moves the entry of edge e into the controls. Only the edit pair of that edge's direction is
// filled; the other pair keeps its old numbers.
void ZEB_BlendingDlg::ShowEdgeEntry(int e) {
  const BlendEdge& entry = copy_.edges[e];
  const bool h = Horizontal(e);
  Edit(h ? IDC_HPOS : IDC_VPOS).SetValue(entry.edgeParam1);
  Edit(h ? IDC_HACT : IDC_VACT).SetValue(entry.edgeParam2);
  SelectDropItemByData(&gamma_, entry.edgeGamma);
  enable_.SetChecked(entry.edgeOn ? 1 : 0);
  const bool first = entry.edgeSide == 0;
  direction_[0].SetChecked(first ? 1 : 0);
  direction_[0].SetTextColor(first ? zeb::theme::kOrange : zeb::theme::kLightText);
  direction_[1].SetChecked(first ? 0 : 1);
  direction_[1].SetTextColor(first ? zeb::theme::kLightText : zeb::theme::kOrange);
  // A table number above 4 matches no button and no curve: the buttons, table_ and the points then
  // stay as they were.
  if (entry.edgeTable < 5) {
    for (auto& b : tables_) b.SetChecked(0);
    table_ = entry.edgeTable;
    tables_[static_cast<std::size_t>(table_)].SetChecked(1);
    // The curves start 32 bytes into the record, four bytes per table in the order x1, y1, x2, y2,
    // so table 2 occupies bytes 40 to 43. OnCommand, StoreCurvePoint and paintEvent rely on the
    // same layout, and a change to the record must keep it.
    const std::uint8_t* c = reinterpret_cast<const std::uint8_t*>(&copy_) + 32 + 4 * table_;
    if (table_ != 0) SetCurvePoints(c[0], c[1], c[2], c[3]);
    else SetCurvePoints(0, 0, 0, 0);
  }
  // mousePressEvent lets the handles be dragged only while this is set.
  curveOn_ = entry.edgeOn != 0 && entry.edgeTable != 0;
}

// Reads edge_, so that has to be current. It enables all five tables alike, which is why
// DisableUsedTables must come after it. The enable switch and the edge buttons are left alone, so
// an edge can always be switched back on.
void ZEB_BlendingDlg::EnableEdgeControls(bool on) {
  const bool h = Horizontal(edge_);
  Edit(IDC_HPOS).EnableEdit(h && on);
  Edit(IDC_HACT).EnableEdit(h && on);
  Edit(IDC_VPOS).EnableEdit(!h && on);
  Edit(IDC_VACT).EnableEdit(!h && on);
  for (auto& b : direction_) b.SetEnabled(on);
  for (auto& b : tables_) b.SetEnabled(on);
  gamma_.setEnabled(on);
}

// Keeps tables 1 to 4 to one edge each: with H1 selected and H2 on table 3, table 3 is greyed out.
// Table 0 means off and may be shared. It only disables, so a table that has become free returns
// through EnableEdgeControls.
void ZEB_BlendingDlg::DisableUsedTables() {
  for (int e = 0; e < 4; ++e) {
    const int t = copy_.edges[e].edgeTable;
    if (e != edge_ && t >= 1 && t <= 4) tables_[static_cast<std::size_t>(t)].SetEnabled(false);
  }
}

// ---- Commands ---------------------------------------------------------------------------

void ZEB_BlendingDlg::OnCommand(int id) {
  // Apart from Send, the branches change only copy_ and the controls; nothing goes to the machine.
  if (id == IDC_ENABLE) {
    const bool on = enable_.IsChecked() != 0;
    EnableEdgeControls(on);
    Entry().edgeOn = on ? 1 : 0;
    DisableUsedTables();
  } else if (id == IDC_DIRECTION_0 || id == IDC_DIRECTION_1) {
    const int d = id - IDC_DIRECTION_0;
    direction_[static_cast<std::size_t>(d)].SetChecked(1);
    direction_[static_cast<std::size_t>(d)].SetTextColor(zeb::theme::kOrange);
    direction_[static_cast<std::size_t>(1 - d)].SetChecked(0);
    direction_[static_cast<std::size_t>(1 - d)].SetTextColor(zeb::theme::kLightText);
    Entry().edgeSide = static_cast<std::uint8_t>(d);
  } else if (id >= IDC_TABLE_0 && id < IDC_TABLE_0 + 5) {
    const int t = id - IDC_TABLE_0;
    for (int k = 0; k < 5; ++k) tables_[static_cast<std::size_t>(k)].SetChecked(k == t ? 1 : 0);
    curveOn_ = t != 0;
    Entry().edgeTable = static_cast<std::uint8_t>(t);
    // table_ has to follow edgeTable: StoreCurvePoint uses it to choose the bytes it writes, and a
    // stale value would put a drag into another table's curve.
    table_ = t;
    const std::uint8_t* c = reinterpret_cast<const std::uint8_t*>(&copy_) + 32 + 4 * t;
    SetCurvePoints(c[0], c[1], c[2], c[3]);
  } else if (id >= IDC_EDGE_0 && id < IDC_EDGE_0 + 4) {
    const int e = id - IDC_EDGE_0;
    for (int k = 0; k < 4; ++k) {
      edges_[static_cast<std::size_t>(k)].SetChecked(k == e ? 1 : 0);
      edges_[static_cast<std::size_t>(k)].SetTextColor(k == e ? zeb::theme::kOrange : zeb::theme::kLightText);
    }
    // Set before the calls below, because the captions, the choice of enabled edits and the test
    // for used tables all depend on it.
    edge_ = e;
    SetDirectionCaptions();
    ShowEdgeEntry(e);
    if (copy_.edges[e].edgeOn == 1) EnableEdgeControls(true);
    else if (copy_.edges[e].edgeOn == 0) EnableEdgeControls(false);
    DisableUsedTables();
  } else if (id == IDC_SEND) {
    SendBlendData();
  }
}

// Limits one of position and extent so that both together fit the output: with size 1920 and other
// 1800, a value of 200 becomes 120, while 100 stays.
int ZEB_BlendingDlg::FitBand(int value, int other, int size) {
  // A band wider than the output would leave a negative start: it stops at 0.
  if (value + other > size) value = std::max(size - other, 0);
  return value;
}

void ZEB_BlendingDlg::OnEditCommit(int id) {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  const int bank = c.GetMainPreviewBlock();
  if (!s || bank < 0 || bank >= MachineState::kBlocks) return;
  const OutputRecord& r = s->mainBlocks[bank].outputs[output_];
  const bool h = Horizontal(edge_);
  const bool start = id == IDC_HPOS || id == IDC_VPOS;
  // Drops ids that are none of the four edits and those of the other direction: with H1 selected,
  // a commit from VPos changes nothing.
  if ((id == IDC_HPOS || id == IDC_HACT) != h || (!start && id != IDC_HACT && id != IDC_VACT)) return;
  const int size = h ? r.OPPANELHACT : r.OPPANELVACT;
  BlendEdge& e = Entry();
  oRealEdit& edit = Edit(id);
  const int value = static_cast<int>(edit.GetValue());
  // FitBand runs before the narrowing to 16 bits: 99999 with the other value 0 and a size of 1920
  // is stored as 1920, not as a wrapped number.
  if (start) e.edgeParam1 = static_cast<std::uint16_t>(FitBand(value, e.edgeParam2, size));
  else e.edgeParam2 = static_cast<std::uint16_t>(FitBand(value, e.edgeParam1, size));
  // Writes the limited value back, so the edit shows what was stored.
  edit.SetValue(start ? e.edgeParam1 : e.edgeParam2);
}

// The previewed bank serves only as a check that there is one; the copy goes into banks 0 and 1
// alike. On false nothing was written, and the callers send nothing.
bool ZEB_BlendingDlg::StoreInBothBanks() {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  const int bank = mode_ == 1 ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  if (!s || bank < 0 || bank >= MachineState::kBlocks) return false;
  DisplayBlock* blocks = mode_ == 1 ? s->auxBlocks : s->mainBlocks;
  blocks[0].blends[output_] = copy_;
  blocks[1].blends[output_] = copy_;
  return true;
}

void ZEB_BlendingDlg::SendBlendData() {
  if (!StoreInBothBanks()) return;
  // The data names just the output and the kind of bank, 1 for aux and 0 for main. The blend
  // values are not in it, but they are already in the machine state by now.
  std::uint8_t data[32] = {};
  data[0] = static_cast<std::uint8_t>(output_);
  data[1] = static_cast<std::uint8_t>(mode_ == 1 ? 1 : 0);
  GetSystemContext().SendCommand(CMD_EDGE_BLEND, data);
}

// Same data as SendBlendData under the curve's own command; mouseReleaseEvent calls it once per
// drag.
void ZEB_BlendingDlg::SendCurve() {
  if (!StoreInBothBanks()) return;
  std::uint8_t data[32] = {};
  data[0] = static_cast<std::uint8_t>(output_);
  data[1] = static_cast<std::uint8_t>(mode_ == 1 ? 1 : 0);
  GetSystemContext().SendCommand(CMD_EDGE_BLEND_CURVE, data);
}

// ---- The curve --------------------------------------------------------------------------

zeb::Point ZEB_BlendingDlg::CurvePixel(const zeb::Rect& a, int x, int y) {
  // Maps 0 to 255 onto the frame, with y counted upwards from the bottom. With left 162 and width
  // 504, x = 128 gives 162 + 252 = 414.
  return {a.left + static_cast<int>(x * static_cast<double>(a.Width()) / 255.0),
          a.bottom - static_cast<int>(y * static_cast<double>(a.Height()) / 255.0)};
}

// The inverse of CurvePixel, but both truncate: pixel 414 from the example there comes back as
// 127, not 128. Only StoreCurvePoint uses it to write, so showing a table does not alter its
// bytes. A frame without width or height gives 0.
void ZEB_BlendingDlg::CurveValue(const zeb::Rect& a, zeb::Point p, int* x, int* y) {
  *x = a.Width() > 0 ? (p.x - a.left) * 255 / a.Width() : 0;
  *y = a.Height() > 0 ? static_cast<int>((a.bottom - p.y) * 255.0 / a.Height()) : 0;
}

// The 24 pixel square around a point serves both as the drag target and as the extent of the drawn
// cross.
zeb::Rect ZEB_BlendingDlg::HandleRect(int point) const {
  const zeb::Point c = points_[static_cast<std::size_t>(point)];
  return {c.x - 12, c.y - 12, c.x + 12, c.y + 12};
}

void ZEB_BlendingDlg::RedrawCurve() {
  // The handles reach 12 pixels beyond the frame when a point lies on its border, so the area is
  // wider than curve_.
  zeb::Rect r{curve_.left - 14, curve_.top - 14, curve_.right + 70, curve_.bottom + 14};
  update(r.ToQRect());
}

// Changes only the pixels; the bytes in copy_ are left to StoreCurvePoint.
void ZEB_BlendingDlg::SetCurvePoints(int x1, int y1, int x2, int y2) {
  points_[0] = CurvePixel(curve_, x1, y1);
  points_[1] = CurvePixel(curve_, x2, y2);
  RedrawCurve();
}

void ZEB_BlendingDlg::StoreCurvePoint(int point) {
  int x = 0, y = 0;
  CurveValue(curve_, points_[static_cast<std::size_t>(point)], &x, &y);
  // Point 1 of table 2 goes to bytes 42 and 43. The clamp keeps a value outside 0 to 255 from
  // wrapping in the byte.
  std::uint8_t* c = reinterpret_cast<std::uint8_t*>(&copy_) + 32 + 4 * table_;
  c[2 * point] = static_cast<std::uint8_t>(std::clamp(x, 0, 255));
  c[2 * point + 1] = static_cast<std::uint8_t>(std::clamp(y, 0, 255));
}

void ZEB_BlendingDlg::MovePointTo(QPoint p) {
  // The mouse may leave the frame during a drag, but the point stops at its border.
  const int x = std::clamp(p.x(), curve_.left, curve_.right);
  const int y = std::clamp(p.y(), curve_.top, curve_.bottom);
  points_[static_cast<std::size_t>(dragPoint_)] = {x, y};
  StoreCurvePoint(dragPoint_);
}

void ZEB_BlendingDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && curveOn_) {
    const QPoint p = e->position().toPoint();
    bool hit = false;
    // Both handles are tested and the later hit wins, so where they overlap the second one is
    // dragged.
    for (int k = 0; k < 2; ++k)
      if (HandleRect(k).Contains({p.x(), p.y()})) dragPoint_ = k, hit = true;
    if (hit) {
      dragging_ = true;
      return;
    }
  }
  MBaseDialog::mousePressEvent(e);
}

void ZEB_BlendingDlg::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return MBaseDialog::mouseMoveEvent(e);
  // Each move updates copy_ and the picture only; the command waits for the release.
  MovePointTo(e->position().toPoint());
  RedrawCurve();
}

void ZEB_BlendingDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_ || e->button() != Qt::LeftButton) return MBaseDialog::mouseReleaseEvent(e);
  // The release position is stored before SendCurve, so the curve sent ends where the button was
  // let go.
  MovePointTo(e->position().toPoint());
  SendCurve();
  RedrawCurve();
  dragging_ = false;
}

void ZEB_BlendingDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, title_, 0);
  FillBackground(&p, true);
  zeb::gdi::FillRectGdi(&p, curve_, 0x2E2E2E);
  zeb::gdi::RectangleGdi(&p, curve_, zeb::theme::kLightText);
  p.setRenderHint(QPainter::Antialiasing, true);
  // A cubic Bezier curve from the bottom left to the top right corner, with the two handles as its
  // control points; it need not pass through them.
  QPainterPath path(QPointF(curve_.left, curve_.bottom));
  path.cubicTo(QPointF(points_[0].x, points_[0].y), QPointF(points_[1].x, points_[1].y), QPointF(curve_.right, curve_.top));
  p.setPen(QPen(zeb::ToQColor(zeb::theme::kOrange), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(ChildFont());
  // The labels show the stored bytes rather than values worked back from the pixels, which could
  // be one lower.
  const std::uint8_t* c = reinterpret_cast<const std::uint8_t*>(&copy_) + 32 + 4 * table_;
  for (int k = 0; k < 2; ++k) {
    const zeb::Rect h = HandleRect(k);
    const zeb::Point m = points_[static_cast<std::size_t>(k)];
    p.setPen(QPen(QColor(255, 0, 0), 3));
    p.drawLine(h.left, m.y, h.right, m.y);
    p.drawLine(m.x, h.top, m.x, h.bottom);
    const zeb::Rect label{h.right, h.top, h.right + 70, h.top + 20};
    zeb::gdi::DrawTextGdi(&p, label, QString::asprintf("(%d,%d)", c[2 * k], c[2 * k + 1]), zeb::gdi::DT_LEFT,
                          zeb::theme::kLightText);
  }
}
