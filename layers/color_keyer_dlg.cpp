/*
 * Edits the two colour key ranges of one layer and writes each accepted change straight to the
 * layer record and the device. The chosen layer is kept in selected_ by its number, VSKEY, and
 * looked up among the 16 positions when needed, because stacking can put any number at any
 * position. Loading goes from the record through a ColorKeyEntry to the controls; storing goes
 * from the controls back to the record and then sends a command. A store writes whatever the
 * controls show, so they must show the selected layer's values first.
 */
#include "layers/color_keyer_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "core/text/ui_texts.h"
#include "layers/keyable_layers.h"
#include "ui/shell_messages.h"
#include "ui/dialog_seams.h"
#include "ui/gdi_paint.h"

namespace {


// A 1 px pen draws along the edge of the path, so the path is one pixel smaller each way to keep
// the outline inside r.
void FillRounded(QPainter* p, const zeb::Rect& r, zeb::ColorRef fill, zeb::ColorRef pen) {
  p->setPen(QPen(zeb::ToQColor(pen), 1));
  p->setBrush(zeb::ToQColor(fill));
  p->drawRoundedRect(QRectF(r.left, r.top, r.Width() - 1, r.Height() - 1), 5, 5);
}

}  // namespace

ZEB_ColorKeyerDlg::ZEB_ColorKeyerDlg(QWidget* parent)
    : CHostedPage(IDD, parent, QStringLiteral("Color Keyer")),
      paramGroup_(QStringLiteral("Parameters"), this),
      keyer1Group_(QStringLiteral("Keyer 1"), this),
      keyer2Group_(QStringLiteral("Keyer 2"), this) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  zeb::SetKitCtrlId(&paramGroup_, IDC_PARAM_GROUP);
  zeb::SetKitCtrlId(&keyer1Group_, IDC_KEYER1_GROUP);
  zeb::SetKitCtrlId(&keyer2Group_, IDC_KEYER2_GROUP);
  // The groups are siblings of the controls drawn within them, not their parents, so they must let
  // mouse events through.
  for (CSxGroupBox* g : {&paramGroup_, &keyer1Group_, &keyer2Group_}) g->setAttribute(Qt::WA_TransparentForMouseEvents);
  const char* const rows[3] = {"Red:", "Green:", "Blue:"};
  // Edits 0 to 5 belong to keyer 1 and 6 to 11 to keyer 2, in the order red, green, blue with the
  // lower bound at the even index and the upper at the odd one. Labels 0 to 5 name the rows, and 6
  // to 11 are the tildes between the bounds.
  for (int i = 0; i < 12; ++i) {
    const bool tilde = i >= 6;
    auto* label = new QLabel(tilde ? QStringLiteral("~") : QString::fromLatin1(rows[i % 3]), this);
    label->setAlignment(tilde ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
    label->setPalette(pal);
    zeb::SetKitCtrlId(label, tilde ? 1309 + (i - 6) : 1301 + i);
    labels_[i] = label;
    edits_[i].setParent(this);
    zeb::SetKitCtrlId(&edits_[i], IDC_RANGE_FIRST + i);
    edits_[i].Setup(true, i % 2 == 0 ? 0.f : 255.f, 0, 255, 2, zeb::theme::kOrange, zeb::theme::kEditBack, "%d");
  }
  for (CGdipButton* b : {&keyer1Button_, &keyer2Button_}) {
    b->Create(QString(), {}, this, b == &keyer1Button_ ? IDC_KEYER1 : IDC_KEYER2);
    b->LoadNormalImage(196);
    b->LoadCheckedImage(197);
    b->SetToggleMode(true);
  }
  resetButton_.Create(QStringLiteral("Reset"), {}, this, IDC_RESET);
  resetButton_.LoadNormalImage(171);
  resetButton_.SetTextColor(zeb::theme::kLightText);
  resetButton_.hide();
  for (int k = 0; k < 2; ++k) {
    colorButtons_[k].Create(QString(), {}, this, IDC_COLOR_FIRST + k);
    colorButtons_[k].LoadNormalImage(257);
    connect(&colorButtons_[k], &QAbstractButton::clicked, this, [this, k] { OnPickKeyColor(k); });
  }
  for (int n = 0; n < 16; ++n) {
    keyButtons_[n].Create(QString(), {}, this, IDC_KEY_FIRST + n);
    keyButtons_[n].LoadNormalImage(196);
    keyButtons_[n].LoadCheckedImage(197);
    keyButtons_[n].SetToggleMode(true);
    connect(&keyButtons_[n], &QAbstractButton::clicked, this, [this, n] { OnLayerKeyButton(n); });
  }
  connect(&keyer1Button_, &QAbstractButton::clicked, this, [this] { OnKeyer1Toggle(); });
  connect(&keyer2Button_, &QAbstractButton::clicked, this, [this] { OnKeyer2Toggle(); });
  textFont_ = zeb::gdi::MakeFont(QStringLiteral("Arial"), 17, 700);
  // Keyer 1's fields and, through them, keyer 2's stay disabled until ShowEntry shows a layer with
  // keyer 1 on.
  EnableKeyer1Controls(false);
}

ZEB_ColorKeyerDlg::~ZEB_ColorKeyerDlg() = default;

bool ZEB_ColorKeyerDlg::OnInitDialog() {
  CHostedPage::OnInitDialog();
  StyleGroupBox(&paramGroup_, 2);
  StyleGroupBox(&keyer1Group_, 2);
  StyleGroupBox(&keyer2Group_, 2);
  ApplyChildFont();
  return true;
}

void ZEB_ColorKeyerDlg::ApplyLanguage() {
  ApplyDialogLanguage(this, IDD);
  paramGroup_.UpdateCaption();
  keyer1Group_.UpdateCaption();
  keyer2Group_.UpdateCaption();
}

// Undoes the margin OnPickKeyColor adds: a picked 200 is stored as 168 to 232, and 232 - 32 gives
// 200 again. Upper bounds below 32 show as 0.
zeb::ColorRef ZEB_ColorKeyerDlg::SwatchFromUpper(int r, int g, int b) {
  return zeb::Rgb(std::max(r - 32, 0), std::max(g - 32, 0), std::max(b - 32, 0));
}

// Returns null without a current state or with a block number out of range; index is written only
// on success.
DisplayBlock* ZEB_ColorKeyerDlg::EditedBlock(int* index) {
  CSystemContext& c = GetSystemContext();
  MachineState* s = c.GetCurrentState();
  if (!s) return nullptr;
  const int b = c.GetMainPreviewBlock();
  if (b < 0 || b >= MachineState::kBlocks) return nullptr;
  if (index) *index = b;
  return &s->mainBlocks[b];
}

// ---- Keyable layers and loading ------------------------------------------------------------

void ZEB_ColorKeyerDlg::RefreshKeyableLayers() {
  DisplayBlock* block = EditedBlock();
  if (!block) return;
  keyable_ = zeb::layers::KeyableLayers(*GetSystemContext().GetCurrentState(), *block);
  // All buttons are cleared first, so a layer that is no longer keyable does not keep an old check
  // mark.
  for (int n = 0; n < 16; ++n) keyButtons_[n].SetChecked(0);
  for (const LayerRecord& l : block->layers)
    if (l.VSKEY < 16 && keyable_[l.VSKEY] && l.VSCOLORKEYONOFF != 0) keyButtons_[l.VSKEY].SetChecked(1);
  update();
}

void ZEB_ColorKeyerDlg::EnableKeyer1Controls(bool on) {
  for (int i = 0; i < 6; ++i) edits_[i].EnableEdit(on);
  colorButtons_[0].SetEnabled(on);
  // Keyer 2 can be edited only while keyer 1 is on too, so its button must have its new state
  // before this method runs, as ShowEntry arranges.
  EnableKeyer2Controls(on && keyer2Button_.IsChecked());
}

void ZEB_ColorKeyerDlg::EnableKeyer2Controls(bool on) {
  for (int i = 6; i < 12; ++i) edits_[i].EnableEdit(on);
  colorButtons_[1].SetEnabled(on);
}

void ZEB_ColorKeyerDlg::ShowEntry(const ColorKeyEntry& e) {
  const bool k1 = e.keyer1On != 0;
  keyer1Button_.SetChecked(k1 ? 1 : 0);
  keyer2Button_.SetChecked(e.keyer2On != 0 ? 1 : 0);
  keyer2Button_.SetEnabled(k1);
  EnableKeyer1Controls(k1);
  keyColors_[0] = SwatchFromUpper(e.keyer1RMax, e.keyer1GMax, e.keyer1BMax);
  keyColors_[1] = SwatchFromUpper(e.keyer2RMax, e.keyer2GMax, e.keyer2BMax);
  // The entry is packed, so it can be read as bytes: 0 and 7 are the switches, 1 to 6 keyer 1's
  // bounds and 8 to 13 keyer 2's, in the same order as the edits.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&e);
  for (int i = 0; i < 6; ++i) {
    edits_[i].SetValue(b[1 + i]);
    edits_[6 + i].SetValue(b[8 + i]);
  }
  update();
}

// Takes a position in the block but stores the number found there: if position 3 holds layer
// number 7, selected_ becomes 7.
void ZEB_ColorKeyerDlg::LoadKeyerOfLayer(int position) {
  if (position < 0 || position > 15) return;
  DisplayBlock* block = EditedBlock();
  if (!block) return;
  const LayerRecord& l = block->layers[position];
  // A layer number the page has no box for takes no part.
  if (l.VSKEY > 15) return;
  selected_ = l.VSKEY;
  ShowEntry(zeb::layers::KeyEntryOf(l));
}

// ---- Writing and sending ---------------------------------------------------------------------

void ZEB_ColorKeyerDlg::StoreKeyerAndSend() {
  int index = 0;
  DisplayBlock* block = EditedBlock(&index);
  if (!block || selected_ == kNone) return;
  // Does not stop at the first match: each position that carries the selected number is written
  // and gets its own command. The command holds just the position, so the record has to be
  // complete before it is sent.
  for (int p = 0; p < 16; ++p) {
    LayerRecord& l = block->layers[p];
    if (l.VSKEY != selected_) continue;
    l.VSCOLORKEYONOFF = keyer1Button_.IsChecked() ? 1 : 0;
    l.VSCOLORKEY1ONOFF = keyer2Button_.IsChecked() ? 1 : 0;
    // Six consecutive bytes are written from each of these fields on, so the record's bounds must
    // stay adjacent and in the order of the edits.
    uint8_t* k1 = &l.VSRMIN;
    uint8_t* k2 = &l.VSR1MIN;
    for (int i = 0; i < 6; ++i) {
      k1[i] = uint8_t(int(edits_[i].GetValue()));
      k2[i] = uint8_t(int(edits_[6 + i].GetValue()));
    }
    uint8_t data[32] = {};
    data[0] = uint8_t(p);
    GetSystemContext().SendCommand(index == 0 ? CMD_MAIN_LAYER_KEY_0 : CMD_MAIN_LAYER_KEY_1, data);
  }
}

bool ZEB_ColorKeyerDlg::RefuseCrossedBounds(int edit) {
  // Edits 2k and 2k + 1 are a channel's lower and upper bound.
  const int lower = edit & ~1, upper = edit | 1;
  // For edit 5 the pair is 4 and 5. Equal bounds pass, as a range of a single value.
  if (edits_[lower].GetValue() <= edits_[upper].GetValue()) return false;
  // The value the field had: the selected layer's, when that one is in order;
  // else its neighbour's.
  int back = int(edits_[edit ^ 1].GetValue());
  DisplayBlock* block = EditedBlock();
  for (int p = 0; block && selected_ != kNone && p < 16; ++p) {
    const LayerRecord& l = block->layers[p];
    if (l.VSKEY != selected_) continue;
    // Edit 9 gives i = 3, keyer 2's upper green bound. If a lower bound of 200 is typed against an
    // upper of 150 while the record holds 40 to 150, the field goes back to 40. A crossed pair in
    // the record is not used, since restoring from it could leave the fields crossed.
    const uint8_t* bounds = edit < 6 ? &l.VSRMIN : &l.VSR1MIN;
    const int i = edit % 6;
    if (bounds[i & ~1] <= bounds[i | 1]) back = bounds[i];
    break;
  }
  qCInfo(lcUi) << "colour keyer: a lower bound above its upper bound refused (field" << edit << ")";
  edits_[edit].SetValue(float(back));
  return true;
}

// ---- User actions ------------------------------------------------------------------------------

void ZEB_ColorKeyerDlg::mousePressEvent(QMouseEvent* e) {
  DisplayBlock* block = EditedBlock();
  if (!block || e->button() != Qt::LeftButton) return;
  const zeb::Point pt{e->pos().x(), e->pos().y()};
  for (int p = 0; p < 16; ++p) {
    const int n = block->layers[p].VSKEY;
    // n > 15 is tested first because n indexes the arrays that follow. A click on the layer
    // already selected does nothing.
    if (n > 15 || !keyable_[n] || n == selected_ || !boxRects_[n].Contains(pt)) continue;
    LoadKeyerOfLayer(p);
    return;
  }
}

// Qt's default handler would pass a double click on to mousePressEvent.
void ZEB_ColorKeyerDlg::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void ZEB_ColorKeyerDlg::OnLayerKeyButton(int n) {
  DisplayBlock* block = EditedBlock();
  if (!block) return;
  const bool on = keyButtons_[n].IsChecked() != 0;
  for (int p = 0; p < 16; ++p) {
    LayerRecord& l = block->layers[p];
    if (l.VSKEY != n) continue;
    // Written before the load, which sets keyer 1's switch from the record. Otherwise the load
    // would bring the old state back and the store would send that.
    l.VSCOLORKEYONOFF = on ? 1 : 0;
    LoadKeyerOfLayer(p);
    StoreKeyerAndSend();
  }
}

void ZEB_ColorKeyerDlg::OnKeyer1Toggle() {
  const bool on = keyer1Button_.IsChecked() != 0;
  EnableKeyer1Controls(on);
  keyer2Button_.SetEnabled(on);
  StoreKeyerAndSend();
  if (selected_ != kNone) keyButtons_[selected_].SetChecked(on ? 1 : 0);
}

void ZEB_ColorKeyerDlg::OnKeyer2Toggle() {
  EnableKeyer2Controls(keyer2Button_.IsChecked() != 0);
  StoreKeyerAndSend();
}

void ZEB_ColorKeyerDlg::OnPickKeyColor(int k) {
  const auto chosen = zeb::CurrentDialogSeams().chooseColor(this, keyColors_[k]);
  if (!chosen) return;
  keyColors_[k] = *chosen;
  // Red is the lowest byte: 0x8040C8 gives red 200, green 64, blue 128. Keyer k's fields start at
  // 6k, so with k = 1 the blue bounds are edits 10 and 11, here 96 and 160.
  const int rgb[3] = {int(*chosen & 0xFF), int((*chosen >> 8) & 0xFF), int((*chosen >> 16) & 0xFF)};
  for (int c = 0; c < 3; ++c) {
    edits_[6 * k + 2 * c].SetValue(float(rgb[c] - 32));
    edits_[6 * k + 2 * c + 1].SetValue(float(rgb[c] + 32));
  }
  StoreKeyerAndSend();
  update(swatchRects_[k].ToQRect());
}

zeb::LRESULT ZEB_ColorKeyerDlg::HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) {
  if (msg == UM_NUMEDIT_COMMIT) {
    const int edit = int(wParam) - IDC_RANGE_FIRST;
    // A refused value is put back in the field and nothing is stored or sent.
    if (edit >= 0 && edit < 12 && !RefuseCrossedBounds(edit)) StoreKeyerAndSend();
    return 0;
  }
  return CHostedPage::HandleMessage(msg, wParam, lParam);
}

// ---- Templates ---------------------------------------------------------------------------------

void ZEB_ColorKeyerDlg::CaptureKeyerTemplates(bool all) {
  DisplayBlock* block = EditedBlock();
  if (!block) return;
  ColorKeyEntry entries[16];
  int count = 0;
  if (all) {
    // The outer loop runs over layer numbers, so the templates come in number order whatever the
    // stacking. With no keyable layer, an empty set still goes to the store, while a single
    // capture that finds nothing returns early.
    for (int n = 0; n < 16; ++n) {
      if (!keyable_[n]) continue;
      for (int p = 0; p < 16 && count < 16; ++p)
        if (block->layers[p].VSKEY == n) entries[count++] = zeb::layers::KeyEntryOf(block->layers[p]);
    }
  } else {
    for (int p = 0; p < 16 && selected_ != kNone; ++p)
      if (block->layers[p].VSKEY == selected_) {
        entries[count++] = zeb::layers::KeyEntryOf(block->layers[p]);
        break;
      }
    if (count == 0) return;
  }
  if (zeb::LayerTemplateStore* store = Host() ? Host()->Find<zeb::LayerTemplateStore>() : nullptr)
    store->StoreKeyerTemplates(std::span<const ColorKeyEntry>(entries, static_cast<std::size_t>(count)));
}

void ZEB_ColorKeyerDlg::ApplyKeyerTemplate(const ColorKeyEntry& entry) {
  // The store reads the controls, so the entry has to be shown first. With no layer selected it is
  // shown but not stored.
  ShowEntry(entry);
  StoreKeyerAndSend();
  DisplayBlock* block = EditedBlock();
  if (!block || selected_ == kNone) return;
  for (const LayerRecord& l : block->layers)
    if (l.VSKEY == selected_) {
      keyButtons_[selected_].SetChecked(entry.keyer1On != 0 ? 1 : 0);
      break;
    }
}

// ---- Layout and drawing -----------------------------------------------------------------------

void ZEB_ColorKeyerDlg::resizeEvent(QResizeEvent* e) {
  CHostedPage::resizeEvent(e);
  Layout();
}

void ZEB_ColorKeyerDlg::Layout() {
  const zeb::Rect P{4, 36, width() - 4, height() - 4};
  const int w = P.Width(), h = P.Height();
  zeb::Rect& l0 = rowLabelRects_[0];
  zeb::Rect& l1 = rowLabelRects_[1];
  // The layer rows take the bottom third. A page of 1208 by 640 gives w = 1200 and h = 600: the
  // first label runs from 446 to 521, the second from 561 to 636, and W is 580 / 16 = 36.
  l0 = {P.left + 4, P.bottom - h / 3 + 10, P.left + 92, 0};
  l0.bottom = l0.top + (h / 3 - 50) / 2;
  l1 = {l0.left, l0.bottom + 40, l0.right, l0.bottom + 40 + l0.Height()};
  const int W = (2 * w / 3 - 220) / 16;
  for (int n = 0; n < 16; ++n) {
    const int left = l0.right + 10 + n * (W + 10);
    const int bt = l0.top + (l0.Height() - 48) / 2;
    boxRects_[n] = {left, bt, left + W, bt + 48};
    const int kt = l1.top + (l1.Height() - 32) / 2;
    keyButtons_[n].setGeometry(left, kt, std::max(W, 0), 32);
  }
  const zeb::Rect G{boxRects_[15].right + 10, P.bottom - h / 3 + 5, P.right, P.bottom};
  paramGroup_.setGeometry(G.ToQRect());
  // Each keyer's switch stands in a band of its own above its group, clear of
  // every frame line: keyer 1's between the Parameters line and keyer 1's
  // line, keyer 2's between keyer 1's bottom line and keyer 2's line. A group's
  // top line runs 7 px below its top; its bottom line along its bottom.
  constexpr int kLineDrop = 7, kAir = 3;
  auto keyerGroups = [&](int sh, zeb::Rect* k1, zeb::Rect* k2) {
    // With a 32 px switch, keyer 1's group starts 38 px below G.top and 31 px lie between the
    // groups; with 24 px it is 30 and 23, which makes each group 8 px taller.
    const int k1Top = G.top + kLineDrop + kAir + sh + kAir - kLineDrop;
    const int between = kAir + sh + kAir - kLineDrop;  // K1's bottom to K2's top
    const int each = std::max((G.bottom - 2 - k1Top - between) / 2, 0);
    *k1 = zeb::Rect{G.left + 4, k1Top, G.right - 4, k1Top + each};
    *k2 = zeb::Rect{k1->left, k1->bottom + between, k1->right, k1->bottom + between + each};
  };
  zeb::Rect K1, K2;
  keyerGroups(32, &K1, &K2);
  // Three full rows of 24 px need a group at least 117 px high, as (117 - 45) / 3 = 24. Below that
  // the smaller switch leaves more room for the rows.
  bool tall = (K1.Height() - 45) / 3 >= 24;
  if (!tall) keyerGroups(24, &K1, &K2);
  keyer1Group_.setGeometry(K1.ToQRect());
  keyer2Group_.setGeometry(K2.ToQRect());
  const zeb::Rect K[2] = {K1, K2};
  const int kh = K1.Height(), kw = K1.Width();
  tall = (kh - 45) / 3 >= 24;
  const int r = std::min((kh - 45) / 3, 24);
  for (int k = 0; k < 2; ++k) {
    const zeb::Rect& g = K[k];
    zeb::Rect& s = swatchRects_[k];
    s = {g.left + 4, g.top + kh / 4, g.left + kw / 4 + 4, g.top + kh / 4 + kh / 3};
    const int bt = s.bottom + 10, side = std::max(g.bottom - 4 - bt, 0);
    colorButtons_[k].setGeometry(g.left + (s.Width() - side) / 2, bt, side, side);
    int top = g.top + (k == 1 && tall ? 30 : 20);
    for (int row = 0; row < 3; ++row) {
      const int cw = kw / 6;
      int x = s.right + 4;
      // Left to right: name, lower bound, tilde, upper bound. The last row of keyer 2 takes label
      // 5, edit 10, label 11 and edit 11.
      QWidget* cells[4] = {labels_[3 * k + row], &edits_[6 * k + 2 * row], labels_[6 + 3 * k + row],
                           &edits_[6 * k + 2 * row + 1]};
      for (QWidget* c : cells) {
        c->setGeometry(x, top, std::max(cw, 0), std::max(r, 0));
        x += cw + 2;
      }
      top += r + 5;
    }
  }
  const int sh = tall ? 32 : 24;
  keyer1Button_.setGeometry(G.left + 200, G.top + kLineDrop + kAir, 75, sh);
  keyer2Button_.setGeometry(K2.left + 200, K1.bottom + kAir, 75, sh);
  update();
}

void ZEB_ColorKeyerDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, g_uiTexts[258], 0);
  FillBackground(&p, true);
  p.setFont(textFont_);
  const QString labels[2] = {g_uiTexts[60], g_uiTexts[59]};
  for (int i = 0; i < 2; ++i) {
    FillRounded(&p, rowLabelRects_[i], zeb::theme::kTitleBar, zeb::theme::kOutline);
    zeb::gdi::DrawTextGdi(&p, rowLabelRects_[i], labels[i], zeb::gdi::DT_CENTER | zeb::gdi::DT_VCENTER,
                          zeb::theme::kLightText);
  }
  zeb::gdi::TextOutLeftGdi(&p, rowLabelRects_[0].right + 10, rowLabelRects_[0].top, g_uiTexts[62],
                           zeb::theme::kLightText);
  for (int k = 0; k < 2; ++k) zeb::gdi::FillRectGdi(&p, swatchRects_[k], keyColors_[k]);
  for (int n = 0; n < 16; ++n) {
    const bool on = keyable_[n];
    FillRounded(&p, boxRects_[n], on ? 0x00FF00 : zeb::theme::kEditBack, zeb::theme::kOutline);
    // With red in the low byte, 0xFF0000 is blue. Selection wins over the keyable colour, and
    // layer number 0 is shown as 1.
    const zeb::ColorRef text = n == selected_ ? 0xFF0000 : on ? zeb::theme::kDarkText : zeb::theme::kMidGrey;
    zeb::gdi::DrawTextGdi(&p, boxRects_[n], QString::number(n + 1), zeb::gdi::DT_CENTER | zeb::gdi::DT_VCENTER, text);
  }
}
