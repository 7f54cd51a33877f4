// The layer pages' shared frame: the twin table's lookups, the tool buttons and
// their layout, the mode's tools, the small helpers and the key lamps.
#include "layerpages/layer_page_core.h"

#include <QWidget>
#include <algorithm>

#include "canvas/picture_ctrl.h"
#include "core/color.h"
#include "core/log.h"
#include "core/system_context.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_tools.h"
#include "ui/role_preset_slots.h"
#include "ui/gdip_button.h"
#include "ui/gdi_paint.h"

namespace zeb::layerpages {

// The pointer addresses the first block of the page's array inside the live state, so writes
// through it change the state. Callers add the bank themselves and must rule out a negative one
// first.
DisplayBlock* BlocksOf(MachineState& st, const LayerPageTraits& t) { return t.main ? st.mainBlocks : st.auxBlocks; }

int ProgramChoiceOf(const MachineState& st, const LayerPageTraits& t) {
  return t.main ? st.mainProgramBlock : st.auxProgramBlock;
}

// Callers here take a negative result as "no bank": EditedBlock and SelectedLayerBox then return
// null.
int EditedBankOf(const LayerPageTraits& t) {
  CSystemContext& sys = GetSystemContext();
  return t.main ? sys.GetMainPreviewBlock() : sys.GetAuxPreviewBlock();
}

// A record counts only when its index lies within this page's output count. On a null return index
// may still hold a rejected number, so test the pointer before using it.
OutputRecord* FindOutputOf(const LayerPageTraits& t, std::uint16_t id, int& index) {
  CSystemContext& sys = GetSystemContext();
  OutputRecord* r = t.main ? sys.FindMainOutput(id, index) : sys.FindAuxOutput(id, index);
  return r && index >= 0 && index < t.outputs ? r : nullptr;
}

// Only the low eight bits of the index travel, in byte 0; the other 31 bytes go out as zero.
void SendIndexed(std::uint16_t code, int index) {
  std::uint8_t data[32] = {};
  data[0] = static_cast<std::uint8_t>(index);
  GetSystemContext().SendCommand(code, data);
}

// The traits are kept by reference and must outlive the page. The timer callback works as a
// one-shot: it kills the hide-busy timer before it tells the main window, so the message goes out
// once per start.
LayerPageCore::LayerPageCore(const LayerPageTraits& traits, QWidget* self, MessageTarget* target)
    : t_(traits), self_(self), target_(target), timers_(self, [this](unsigned id) {
        if (id == IDT_HIDE_BUSY) {
          timers_.Kill(id);
          SendToMain(UM_BUSY, 0, 0);
        }
      }) {}

LayerPageCore::~LayerPageCore() = default;

// ---- tools of the frame -----------------------------------------------------------------

void LayerPageCore::CreateCanvas(const Rect& where) {
  canvas_ = new CPictureCtrl(self_);
  // The canvas's boxes are native windows (they float over live views), so the canvas
  // is one as well; it is made one here, before the tools, so that the tools' own
  // windows (below) stack above it. A tool drawn into the page without a window of
  // its own would lie under the canvas's window, and the canvas would take its clicks.
  canvas_->setAttribute(Qt::WA_NativeWindow);
  canvas_->setGeometry(where.ToQRect());
  canvas_->ShowGrid(true);
  canvas_->ShowPvwPgmFrames(true);
  canvas_->show();
}

// The buttons get a placeholder rectangle here; LayoutTools gives them their real places, and
// ShowToolsOfMode later decides which are visible.
void LayerPageCore::CreateTools() {
  toolFont_ = zeb::gdi::MakeFont(QStringLiteral("Arial"), 18, 700);
  for (int n = 0; n < kToolCount; ++n) {
    auto* b = new CGdipButton(self_);
    b->Create(ToolCaption(n), Rect{0, 0, 10, 10}, self_, IDC_TOOL_FIRST + n);
    b->setAttribute(Qt::WA_NativeWindow);  // above the canvas's window (see CreateCanvas)
    if (n == 22 && t_.main) {
      // The lock: a toggle with its own two faces, the default caption colour and font.
      b->LoadNormalImage(299);
      b->LoadCheckedImage(298);
      b->SetToggleMode(true);
      b->SetChecked(0);
    } else {
      // The AUX page has no lock: its tool 22 is a plain button that stays hidden.
      b->LoadNormalImage(n == 22 ? 212 : kTools[n].png);
      b->SetTextColor(zeb::theme::kOrange);
      if (n >= 15 && n <= 18) b->SetTextAlign(CGdipButton::kAlignTop);
      b->setFont(toolFont_);
    }
    if (n == 14 || (n == 2 && !t_.main)) b->hide();
    b->raise();
    // n is captured by value, so each button reports its own command id. With self_ as context, Qt
    // drops the connection when that widget is destroyed.
    QObject::connect(b, &QAbstractButton::clicked, self_, [this, n] { OnToolCommand(IDC_TOOL_FIRST + n); });
    tools_[static_cast<std::size_t>(n)] = b;
  }
  if (!t_.main)
    for (int n : {14, 21, 22}) ShowTool(n, false);
}

// Empty entries are skipped, so this is harmless before CreateTools has run.
void LayerPageCore::RetextTools() {
  for (int n = 0; n < kToolCount; ++n)
    if (CGdipButton* b = tools_[static_cast<std::size_t>(n)]) b->SetCaption(ToolCaption(n));
}

// Sizes follow the width up to fixed caps. A width of 1695 gives bw = 1600 / 16 = 100, bh = 72, s
// = 96 and hw = 39, all but bw at their cap; a width of 415 gives bw = 20, bh = 40, s = 40 and hw
// = 10.
void LayerPageCore::LayoutTools(int width, int left, int right, int bottom, int tool23Left) {
  const int bw = (width - 95) / 16;
  const int bh = std::min(2 * bw, 72);
  const int s = std::min(2 * bw, 96);
  const int hw = std::min(bw / 2, 39);
  auto place = [this](int n, const Rect& g) {
    if (CGdipButton* b = tools_[static_cast<std::size_t>(n)]) b->setGeometry(g.ToQRect());
  };
  // With left = 0 and bw = 100, tool 0 spans 0 to 100, tool 1 spans 105 to 205 and tool 13 ends at
  // 1465.
  for (int n = 0; n <= 13; ++n) {
    const int l = left + n * (bw + 5);
    place(n, {l, bottom - bh, l + bw, bottom});
  }
  // Tools 14..18 share the place of the first row; the mode shows one of the two.
  for (int k = 0; k <= 4; ++k) {
    const int l = left + k * (s + 5);
    place(14 + k, {l, bottom - s, l + s, bottom});
  }
  // These run from right to left, so tool 19 is outermost. With right = 1690 and hw = 39 it spans
  // 1651 to 1690, and tool 20 spans 1607 to 1646. The height stays 39 even where hw is smaller.
  for (int k = 0; k <= 3; ++k) {
    const int r = right - k * (hw + 5);
    place(19 + k, {r - hw, bottom - 39, r, bottom});
  }
  // Its lower edge lies 5 pixels above the side buttons, whose top is at bottom - 39. With s = 96
  // it is 52 pixels high.
  place(23, {right - tool23Left - 4 * hw, bottom - s, right, bottom - 44});
}

void LayerPageCore::ShowTool(int n, bool show) {
  if (CGdipButton* b = tools_[static_cast<std::size_t>(n)]) b->setVisible(show);
}

// The mode is a MAIN_MODE value on both pages, unlike the AUX page's own editMode_ numbering.
// Later lines override earlier ones, so their order matters: the keyer mode first passes through
// the layer branch, which also reselects the layer box and updates lamps, and then has its tools
// hidden.
void LayerPageCore::ShowToolsOfMode(int mode) {
  const int bank = EditedBank();
  if (mode == MAIN_MODE_OUTPUTS) {
    for (int n = 0; n <= 13; ++n) ShowTool(n, false);
    for (int n = 14; n <= 18; ++n) ShowTool(n, true);
    // The selection tables have two entries, so any other bank leaves the canvas selection as it
    // is.
    if (bank == 0 || bank == 1) {
      CCell* box = outputBoxes_[bank][selOutput_[bank]];
      canvas_->SelectCell(box);
      SendMessage(target_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    if (t_.main) UpdateOutputKeyLamps();
    ShowTool(21, false);
    ShowTool(23, false);
    if (t_.main) ShowTool(22, false);
  } else {
    for (int n = 0; n <= 13; ++n) ShowTool(n, true);
    for (int n = 14; n <= 18; ++n) ShowTool(n, false);
    if (!t_.main) ShowTool(2, false), ShowTool(3, false);  // no stacking order on the AUX page
    if (bank == 0 || bank == 1) {
      CCell* box = layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
      canvas_->SelectCell(box);
      SendMessage(target_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
    }
    if (t_.main) UpdateLayerKeyLamps();
    ShowTool(21, true);
    ShowTool(23, true);
    if (t_.main) ShowTool(22, true);
  }
  if (mode == MAIN_MODE_KEYER)
    for (int n = 0; n < kToolCount; ++n) ShowTool(n, false);
  // This has to follow the keyer loop, which has just hidden both; on the Main page they are the
  // two tools that remain in that mode.
  ShowTool(19, true);
  ShowTool(20, true);
  if (!t_.main) ShowTool(22, false);  // hidden in every AUX mode
  if (!t_.main && mode == MAIN_MODE_KEYER) ShowTool(19, false), ShowTool(20, false);
}

// ---- helpers ----------------------------------------------------------------------------

Rect LayerPageCore::GetCanvasDeviceRect() const {
  return canvas_ ? CanvasDeviceRect(canvas_->ClientRect(), zoom_) : Rect{};
}

// Gives the live block, not a copy, or null when there is no current state or no edited bank. A
// non-null result therefore also proves the bank is not negative.
DisplayBlock* LayerPageCore::EditedBlock() const {
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  return st && bank >= 0 ? &BlocksOf(*st, t_)[bank] : nullptr;
}

bool LayerPageCore::PageShown() const { return self_->isVisible(); }

// On the Main page this and LayerMode are exact opposites, so the initial 0 counts as layer mode.
// On the AUX page 0 means outputs, and with 2 both are false.
bool LayerPageCore::OutputMode() const { return t_.main ? editMode_ == MAIN_MODE_OUTPUTS : editMode_ == 0; }

bool LayerPageCore::LayerMode() const { return t_.main ? editMode_ != MAIN_MODE_OUTPUTS : editMode_ == 1; }

bool LayerPageCore::LayersLocked() const {
  // Only the Main page has the lock tool.
  return t_.main && tools_[22] && tools_[22]->IsChecked() != 0;
}

bool LayerPageCore::ModeRule(const LayerRecord& l) const { return PageShown() && l.VSONOFF && LayerMode(); }

CCell* LayerPageCore::SelectedLayerBox() const {
  const int bank = EditedBank();
  return bank < 0 ? nullptr : layerBoxes_[static_cast<std::size_t>(selLayer_[bank])];
}

// The slot is read from the box's layer id, not from selLayer_, and is written to the caller only
// on success.
LayerRecord* LayerPageCore::SelectedRecord(int* slot) const {
  CCell* box = SelectedLayerBox();
  DisplayBlock* block = EditedBlock();
  if (!box || !block) return nullptr;
  const int s = SlotOfBox(box);
  if (s < 0 || s >= t_.layers) return nullptr;
  if (slot) *slot = s;
  return &block->layers[s];
}

// Takes off at most one stride: with a stride of 16, ids 5 and 21 both give slot 5. Larger ids can
// still give a slot out of range, which is why SelectedRecord checks the result. The box must not
// be null.
int LayerPageCore::SlotOfBox(const CCell* box) const {
  const int id = box->GetLayerId();
  return id < t_.layerIdStride ? id : id - t_.layerIdStride;
}

void LayerPageCore::PlaceBox(CCell* box, const Rect& wall) {
  canvas_->SetCellViewOrigin(box, GetCanvasDeviceRect());
  canvas_->SetCellDeviceRect(wall, box);
}

QString LayerPageCore::OutputLabel(const MachineState& st, int o, int bank) const {
  // The cast is needed only because BlocksOf takes a mutable state; the record is just read here.
  const OutputRecord& r = BlocksOf(const_cast<MachineState&>(st), t_)[bank].outputs[o];
  return QStringLiteral("Output-%1:%2")
      .arg(o + 1)
      .arg(GetSystemContext().GetSourceLabel(r.OPBOARDSLOT, r.OPBOARDINDEX, &st, 0));
}

// The core does not derive from PageClient, so this casts across to the derived page's other base.
// While the core's own constructor runs, that part does not exist yet and the result is null.
MessageTarget* LayerPageCore::PageOwner() const {
  const auto* client = dynamic_cast<const PageClient*>(this);
  return client ? client->Owner() : nullptr;
}

LRESULT LayerPageCore::SendToMain(unsigned msg, WPARAM w, LPARAM l) { return SendMessage(PageOwner(), msg, w, l); }

// The message is dropped silently when there is no owner or the owner is not a QObject.
void LayerPageCore::PostToMain(unsigned msg, WPARAM w, LPARAM l) {
  if (auto* owner = dynamic_cast<QObject*>(PageOwner())) PostMessage(owner, msg, w, l);
}

void LayerPageCore::LayoutChanged() { PostLayoutChanged(dynamic_cast<const PageClient*>(self_)); }

void LayerPageCore::SelectAndReport(CCell* box) {
  canvas_->SelectCell(box);
  SendMessage(target_, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(box));
}

void LayerPageCore::ReportLayer(int slot) {
  if (t_.main || PageShown()) ShowLayerOnPanel(slot, t_.main);
}

PageHost* LayerPageCore::RoleHost() const {
  const auto* client = dynamic_cast<const PageClient*>(this);
  return client ? client->Host() : nullptr;
}

void LayerPageCore::ShowLayerOnPanel(int slot, bool keyerFollows) const {
  ShowSelectedLayer(RoleHost(), slot, keyerFollows);
}

// The queued call runs from the event loop and is discarded if self_ is destroyed first. The host
// and its cards are looked up only then, so a page registered in the meantime is found.
void LayerPageCore::RedrawOutputCardLater() {
  QMetaObject::invokeMethod(
      self_,
      [this] {
        if (!t_.main) return RedrawMachineEntry();
        if (PageHost* host = RoleHost())
          if (OutputCards* cards = host->Find<OutputCards>()) cards->RedrawOutputCard();
      },
      Qt::QueuedConnection);
}

void LayerPageCore::ApplyZoom(double z) {
  // The boxes follow at the new scale from the records they show.
  zoom_ = z;
  // zoom_ must already hold the new value, because GetCanvasDeviceRect, used below and in
  // PlaceBox, computes from it.
  canvas_->SetPlainCellScale(z, z);
  canvas_->SetLayerCellScale(z, z);
  canvas_->SetViewOrigin(GetCanvasDeviceRect());
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBank();
  if (st) {
    DisplayBlock* blocks = BlocksOf(*st, t_);
    // Output boxes exist for both banks and each takes its own bank's record. Layer boxes form a
    // single set, so they follow the edited bank alone.
    for (int b = 0; b < 2; ++b)
      for (int o = 0; o < t_.outputs; ++o)
        if (CCell* c = outputBoxes_[b][o]) PlaceBox(c, OutputRectOf(blocks[b].outputs[o]));
    if (bank >= 0)
      for (int p = 0; p < t_.layers; ++p)
        if (CCell* c = layerBoxes_[static_cast<std::size_t>(p)]) PlaceBox(c, LayerRectOf(blocks[bank].layers[p]));
  }
  canvas_->update();
  self_->update();
}

void LayerPageCore::SetErrorLamp(int key) {
  // A key outside the table is ignored, with no message sent.
  if (key < 0 || key >= CSystemContext::kKeys) return;
  KeyRecord& k = GetSystemContext().keys[key];
  k.mode = 5, k.lampA = 0, k.lampB = 0, k.changed = 1;
  SendToMain(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

// ---- key lamps ----------------------------------------------------------------------------

namespace {
// Only marks the record as changed; the caller sends one KBN_REFRESH_LAMPS after its whole batch.
// The key is not range-checked here, so the caller's key numbers must fit the table.
void Lamp(int key, bool on, bool marked) {
  KeyRecord& k = GetSystemContext().keys[key];
  k.lampA = 0, k.mode = marked ? 4 : 0, k.changed = 1, k.lampB = on ? 1 : 0;
}
}  // namespace

void LayerPageCore::UpdateOutputKeyLamps() {
  const DisplayBlock* block = EditedBlock();
  if (!block || !canvas_) return;
  const int bank = EditedBank();
  for (int o = 0; o < t_.outputs; ++o) {
    const bool on = block->outputs[o].OUTPUTONOFF != 0;
    CCell* box = outputBoxes_[bank][o];
    // Testing box first keeps an output without a box from being marked when the selected entry is
    // null too.
    Lamp(t_.firstOutputKey + o, on, on && box && box == outputBoxes_[bank][selOutput_[bank]]);
  }
  SendToMain(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

void LayerPageCore::UpdateLayerKeyLamps() {
  CSystemContext& sys = GetSystemContext();
  if (t_.main && sys.keyScreen == KeyBus::Aux) return;  // the keys address the AUX screen
  if (!t_.main && !PageShown()) return;
  const DisplayBlock* block = EditedBlock();
  if (!block || !canvas_) return;
  const int bank = EditedBank();
  if (t_.main) {
    // A key carries a layer number; the lamp follows the slot that holds that number.
    for (int key = 0; key < 16; ++key) {
      // If slot 3 holds VSKEY 7, the lamp at firstLayerKey + 7 shows slot 3. The lowest slot wins
      // when a number occurs twice, and a key whose number no slot holds keeps its previous lamp.
      int s = 0;
      while (s < 16 && block->layers[s].VSKEY != key) ++s;
      if (s == 16) continue;
      const bool open = block->layers[s].VSONOFF != 0;
      Lamp(t_.firstLayerKey + key, open, open && layerBoxes_[static_cast<std::size_t>(s)] && s == selLayer_[bank]);
    }
  } else {
    // All 16 keys are written even if the page has fewer layers; those beyond t_.layers go dark
    // and unmarked.
    for (int s = 0; s < 16; ++s) {
      const bool open = s < t_.layers && block->layers[s].VSONOFF != 0;
      CCell* box = s < t_.layers ? layerBoxes_[static_cast<std::size_t>(s)] : nullptr;
      Lamp(t_.firstLayerKey + s, open, open && box && box == layerBoxes_[static_cast<std::size_t>(selLayer_[bank])]);
    }
    for (int k = 0; k < 3; ++k) {
      CCell* box = loopBoxes_[static_cast<std::size_t>(k)];
      Lamp(47 + k, true, box && box->IsSelected());
    }
  }
  SendToMain(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

void LayerPageCore::UpdateLoopKeyLamps() {
  if (t_.main) return;
  for (int k = 0; k < 3; ++k) {
    CCell* box = loopBoxes_[static_cast<std::size_t>(k)];
    // Once selLoop_ is set it decides alone, whatever the boxes report; without it each box's own
    // selected state counts. The lamps stay lit either way, and only the mark moves.
    const bool marked = box && (selLoop_ ? box == selLoop_ : box->IsSelected());
    Lamp(47 + k, true, marked);
  }
  SendToMain(UM_KEYBOARD, KBN_REFRESH_LAMPS, 0);
}

}  // namespace zeb::layerpages
