// The layer source crop of both layer pages: the crop of one layer, and the
// inputs panel's answer applied to every box of that input part.
#include "layerpages/layer_crop.h"

#include "layerpages/layer_page_access.h"
#include "ui/role_input.h"
#include "ui/shell_messages.h"

using namespace zeb;
using namespace zeb::layerpages;

namespace {

// a x b / c with the product formed first; c is never 0 here.
int MulDiv(int a, int b, int c) { return static_cast<int>(static_cast<long long>(a) * b / c); }

// The part of a DP input a layer shows: size W x H at offset (offX, offY).
struct DpPiece {
  // The offset is in input pixels, so for the left half or the first quarter it is 0, 0.
  int w, h, offX, offY;
};

// The resolution class decides the split: class 1 halves the width, class 2 is cut into fixed 1920
// x 1080 quarters, and other classes are shown whole. In class 1, part 1 is the right half and
// other parts give the left; a 3840 wide input then gives w 1920 and offX 1920 for part 1. In
// class 2 a part outside 0..3 falls back to quarter 0.
DpPiece DpPieceOf(int inW, int inH, int part) {
  switch (CSystemContext::GetResolutionClass(static_cast<uint16_t>(inW), static_cast<uint16_t>(inH))) {
    case 1: return {inW / 2, inH, part == 1 ? inW / 2 : 0, 0};
    case 2: {
      static constexpr int kOff[4][2] = {{0, 0}, {1920, 0}, {0, 1080}, {1920, 1080}};
      const int k = part >= 0 && part <= 3 ? part : 0;
      return {1920, 1080, kOff[k][0], kOff[k][1]};
    }
    default: return {inW, inH, 0, 0};
  }
}

}  // namespace

// Leaves kind at kNothing when no crop can be worked out, and the caller then leaves the box
// alone. An unzoomed layer gets either its full source size or kAsk; a zoomed layer never gives
// kAsk, which ApplyInputCropOf relies on.
LayerCrop zeb::layerpages::ComputeLayerCrop(LayerRecord& l, const InputRecord* in) {
  LayerCrop out;
  if (l.VSZOOMHORG == 0 || l.VSZOOMVORG == 0 || !in) return out;
  const int inW = in->IPBOARDCAPHACTSTD, inH = in->IPBOARDCAPVACTSTD;
  if (!l.VSZOOMONOFF) {
    if (in->IPBOARDTYPE == kInputTypeDisplayPort || l.VSAREA != 0 || in->IPBOARDCAPONOFF) {
      out.kind = LayerCrop::kAsk;
      out.part = l.VSAREA;
    } else {
      out.kind = LayerCrop::kSet;
      out.reference = out.crop = Rect{0, 0, l.VSZOOMHORG, l.VSZOOMVORG};
    }
    return out;
  }
  // Both sizes are divisors in the MulDiv calls below, as the two ORG sizes tested at the top are
  // in the 4K branch.
  if (inW == 0 || inH == 0) return out;
  int ox = 0, oy = 0, zx = l.VSZOOMHS, zy = l.VSZOOMVS, zw = l.VSZOOMHACT, zh = l.VSZOOMVACT;
  if (in->IPBOARDTYPE == kInputTypeDisplayPort) {
    const DpPiece d = DpPieceOf(inW, inH, l.VSAREA);
    // Offset and zoom window both shrink by piece size over input size. For the right half of a
    // 3840 wide input, offset 1920 becomes 960; a zoom window from 0 with width 1920 becomes 960
    // wide, so the crop runs from 960 to 1920.
    ox = MulDiv(d.offX, d.w, inW), oy = MulDiv(d.offY, d.h, inH);
    zx = MulDiv(zx, d.w, inW), zy = MulDiv(zy, d.h, inH), zw = MulDiv(zw, d.w, inW), zh = MulDiv(zh, d.h, inH);
  } else if (l.VSAREA == 0) {
    // The zoom window as it stands.
  } else if (in->IPBOARDTYPE == kInputType4K && l.VSAREA <= 4) {
    // Parts 1..4 use preCrop[0..3]; part 0 was taken by the branch above.
    const PreCropWindow& win = in->preCrop[l.VSAREA - 1];
    const int w = win.IPBOARD4KHACT, h = win.IPBOARD4KVACT;
    // The four zoom fields must be scaled before the ORG sizes change, because they divide by the
    // old ones. With VSZOOMHORG 3840 and w 1920, a start of 960 becomes 480 and VSZOOMHORG becomes
    // 1920; the next run multiplies by 1920 / 1920 and leaves 480.
    l.VSZOOMHS = static_cast<uint16_t>(MulDiv(l.VSZOOMHS, w, l.VSZOOMHORG));
    l.VSZOOMVS = static_cast<uint16_t>(MulDiv(l.VSZOOMVS, h, l.VSZOOMVORG));
    l.VSZOOMHACT = static_cast<uint16_t>(MulDiv(l.VSZOOMHACT, w, l.VSZOOMHORG));
    l.VSZOOMVACT = static_cast<uint16_t>(MulDiv(l.VSZOOMVACT, h, l.VSZOOMVORG));
    if (l.VSZOOMHORG != w) l.VSZOOMHORG = static_cast<uint16_t>(w);
    if (l.VSZOOMVORG != h) l.VSZOOMVORG = static_cast<uint16_t>(h);
    ox = MulDiv(win.IPBOARD4KHS, w, inW), oy = MulDiv(win.IPBOARD4KVS, h, inH);
    // These read the fields just rescaled. With the start now 480, w 1920 and inW 3840, zx is 240;
    // a pre-crop window starting at 1920 gives ox 960, so the crop's left edge is 1200.
    zx = MulDiv(l.VSZOOMHS, w, inW), zy = MulDiv(l.VSZOOMVS, h, inH);
    zw = MulDiv(l.VSZOOMHACT, w, inW), zh = MulDiv(l.VSZOOMVACT, h, inH);
    out.kind = LayerCrop::kSet;
    out.reference = Rect{0, 0, w, h};
    out.crop = Rect{ox + zx, oy + zy, ox + zx + zw, oy + zy + zh};
    return out;
  } else {
    return out;  // a part on an input that has none: the box keeps its rectangle
  }
  out.kind = LayerCrop::kSet;
  out.reference = Rect{0, 0, l.VSZOOMHORG, l.VSZOOMVORG};
  out.crop = Rect{ox + zx, oy + zy, ox + zx + zw, oy + zy + zh};
  return out;
}

namespace {

template <class P>
int UpdateLayerCropOf(P& page, int p) {
  using T = typename TraitsOf<P>::type;
  CSystemContext& sys = GetSystemContext();
  MachineState* st = sys.GetCurrentState();
  const int bank = EditedBankOf<T>();
  if (!st || bank < 0 || p < 0 || p >= T::kLayers) return 0;
  // Not const, since ComputeLayerCrop may rewrite the zoom window in the machine's own record.
  LayerRecord& l = BlocksOf<T>(*st)[bank].layers[p];
  CCell* box = PageAccess::Box(page, p);
  if (!box) return 0;
  int at = -1;
  // An input that is not found is passed as null, which ends in kNothing.
  const InputRecord* in = sys.FindInputIndex(l.VSBOARDSLOT, l.VSBOARDINDEX, at) ? &st->inputs[at] : nullptr;
  const LayerCrop c = ComputeLayerCrop(l, in);
  if (c.kind == LayerCrop::kSet) box->CanvasToSourceRect(c.reference, c.crop);
  else if (c.kind == LayerCrop::kAsk)
    ShowInputCrop(PageAccess::RoleHost(page), box->GetItemId(), c.part);
  return 0;
}

// A box matches by its item id and by the layer's part, so two layers showing different parts of
// one input are kept apart.
template <class P>
int ApplyInputCropOf(P& page, int key, int part, const Rect& crop, const Rect& reference) {
  using T = typename TraitsOf<P>::type;
  MachineState* st = GetSystemContext().GetCurrentState();
  const int bank = EditedBankOf<T>();
  if (!st || bank < 0) return 0;
  const DisplayBlock& block = BlocksOf<T>(*st)[bank];
  for (int p = 0; p < T::kLayers; ++p) {
    const LayerRecord& l = block.layers[p];
    CCell* box = PageAccess::Box(page, p);
    if (!l.VSONOFF || !box || box->GetItemId() != key || l.VSAREA != part) continue;
    // A zoomed layer ignores the panel's rectangles and works out its own crop. That path cannot
    // ask the panel again, so an answer starts no further question.
    if (l.VSZOOMONOFF) page.UpdateLayerCrop(p);
    else box->CanvasToSourceRect(reference, crop);
  }
  // The three aux loop entries have no zoom window; their flag holds the part, so a match takes
  // the panel's crop directly.
  if constexpr (!T::kMain)
    for (int k = 0; k < 3; ++k)
      if (CCell* box = page.LoopBox(k); box && box->GetItemId() == key && st->auxLoop.auxLoopFlag[k] == part)
        box->CanvasToSourceRect(reference, crop);
  return 0;
}

}  // namespace

int ZEB_MainDlg::UpdateLayerCrop(int layer) { return UpdateLayerCropOf(*this, layer); }
int ZEB_AuxSetDlg::UpdateLayerCrop(int layer) { return UpdateLayerCropOf(*this, layer); }
int ZEB_MainDlg::ApplyInputCrop(int key, int part, const Rect& crop, const Rect& source) {
  return ApplyInputCropOf(*this, key, part, crop, source);
}
int ZEB_AuxSetDlg::ApplyInputCrop(int key, int part, const Rect& crop, const Rect& source) {
  return ApplyInputCropOf(*this, key, part, crop, source);
}
