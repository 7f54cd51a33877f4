// The layer pages' side of the layer templates: a size/position template put on
// the selected layer, and the captures the template page stores.
#include <QWidget>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "layerpages/layer_geometry.h"
#include "layerpages/layer_page_core.h"
#include "ui/message_dlg.h"

namespace zeb::layerpages {

namespace {

// The template page the captures answer to (a page registered with a host).
LayerTemplateStore* StoreOf(const LayerPageCore& page) {
  // The cast goes sideways from the core to the PageClient side of the same object, so it depends
  // on the page's real class. A page that is no PageClient, or has no host yet, yields null, and
  // the captures then store nothing.
  const auto* client = dynamic_cast<const PageClient*>(&page);
  const PageHost* host = client ? client->Host() : nullptr;
  return host ? host->Find<LayerTemplateStore>() : nullptr;
}

}  // namespace

void LayerPageCore::ApplyPositionTemplate(const Rect& rect, int flags) {
  DisplayBlock* block = EditedBlock();
  const int bank = EditedBank();
  if (!block || !canvas_) return;
  CCell* box = SelectedLayerBox();
  if (!box) return;
  // The slot comes from the box and is range checked before it indexes the records, because
  // everything below writes through that reference.
  const int s = SlotOfBox(box);
  if (s < 0 || s >= t_.layers) return;
  LayerRecord& l = block->layers[s];
  // Bit 1 takes the template's position, bit 0 its size.
  Rect r = rect;
  const bool position = (flags & 2) != 0, size = (flags & 1) != 0;
  // With flags 2, a template of (100,50)-(900,650) on a 640x360 layer gives (100,50)-(740,410).
  // With both bits set, or neither, the template rectangle is taken whole.
  if (position && !size) r = {rect.left, rect.top, rect.left + l.VSHACT, rect.top + l.VSVACT};
  if (size && !position) r = {l.VSHS, l.VSVS, l.VSHS + rect.Width(), l.VSVS + rect.Height()};
  if (t_.main) {
    // Main: another open layer already there asks first.
    for (int p = 0; p < t_.layers; ++p) {
      if (p == s || !block->layers[p].VSONOFF) continue;
      const Rect o = LayerRectOf(block->layers[p]);
      // Only an exact match of all four edges asks; a partial overlap passes. Nothing has been
      // written to the record yet, so a cancelled question leaves the layer as it was.
      if (o.left == r.left && o.top == r.top && o.right == r.right && o.bottom == r.bottom) {
        if (ShowMessage(g_uiTexts[173], nullptr, MB_OKCANCEL_FLAG) != 1) {
          qCInfo(lcUi) << "position template not applied: the user kept the layer where it was";
          return;
        }
        break;
      }
    }
  }
  l.VSHS = r.left, l.VSVS = r.top, l.VSHACT = r.Width(), l.VSVACT = r.Height();
  // The box follows the record before the limit is tested. On a refusal EnforceScreenLayerLimit
  // puts both back to the box's previous rectangle and sends the layer command itself, hence the
  // bare return.
  canvas_->SetCellDeviceRect(LayerRectOf(l), box);
  if (t_.main && EnforceScreenLayerLimit(s, false)) return;
  SendIndexed(t_.layerCmd[bank], s);
  ReportLayer(s);
  if (t_.main) LayoutChanged();
}

void LayerPageCore::CapturePositionTemplate(bool all) {
  const DisplayBlock* block = EditedBlock();
  const int bank = EditedBank();
  if (!block) return;
  std::vector<Rect> rects;
  if (all) {
    for (int p = 0; p < t_.layers; ++p)
      if (block->layers[p].VSONOFF) rects.push_back(LayerRectOf(block->layers[p]));
  } else {
    const int s = selLayer_[bank];
    // selLayer_ can name a slot without a box, since clearing the last layer leaves it at 0, so
    // the box is tested as well as the open flag.
    if (!layerBoxes_[static_cast<std::size_t>(s)] || !block->layers[s].VSONOFF) return;
    rects.push_back(LayerRectOf(block->layers[s]));
  }
  if (LayerTemplateStore* store = StoreOf(*this)) store->StorePositionTemplates(TemplateBus(), rects);
}

void LayerPageCore::CaptureZoomTemplate(bool all) {
  const DisplayBlock* block = EditedBlock();
  const int bank = EditedBank();
  if (!block) return;
  std::vector<std::int32_t> zoomed;
  if (all) {
    for (int p = 0; p < t_.layers; ++p)
      if (block->layers[p].VSZOOMONOFF) zoomed.push_back(p);
    // Unlike the position capture, which hands over an empty list when no layer is open, this one
    // stops with a message. The list holds slot numbers, not copies of the zoom values.
    if (zoomed.empty()) {
      qCInfo(lcUi) << "zoom templates not captured: no layer is zoomed";
      ShowMessage(g_uiTexts[25], nullptr, 0);
      return;
    }
  } else {
    const int s = selLayer_[bank];
    if (!layerBoxes_[static_cast<std::size_t>(s)]) return;
    if (!block->layers[s].VSZOOMONOFF) {
      qCInfo(lcUi) << "zoom template not captured: the selected layer is not zoomed";
      ShowMessage(g_uiTexts[24], nullptr, 0);
      return;
    }
    zoomed.push_back(s);
  }
  if (LayerTemplateStore* store = StoreOf(*this)) store->StoreZoomTemplates(TemplateBus(), zoomed);
}

}  // namespace zeb::layerpages
