// Comparisons of state records (a null pointer compares equal).
#include <cstring>

#include "core/system_context.h"

// Compares arrays of state records entry by entry and stops at the first difference. Each pointer
// must lead to a full array, as the loops run over the fixed number of inputs, outputs or layers.
// Only the fields named in a comparison count, so records can differ elsewhere and still be equal.
// Outputs and layers are each split between two methods, one for timing or geometry and one for
// backgrounds or colour keys, and a caller interested in both needs both.
bool CSystemContext::InputsEqual(const InputRecord* a, const InputRecord* b) {
  if (!a || !b) return true;
  for (int i = 0; i < MachineState::kInputs; ++i) {
    if (a[i].IPBOARDSLOT != b[i].IPBOARDSLOT || a[i].IPBOARDINDEX != b[i].IPBOARDINDEX) return false;
    if (a[i].IsPresent() && a[i].IPBOARDTYPE != b[i].IPBOARDTYPE) return false;
  }
  return true;
}

bool CSystemContext::OutputBoardsEqual(const BoardSlot* a, const BoardSlot* b) {
  if (!a || !b) return true;
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    if (a[i].OPBOARDACKED != b[i].OPBOARDACKED || a[i].OPBOARDSLOT != b[i].OPBOARDSLOT ||
        a[i].OPBOARDINDEX != b[i].OPBOARDINDEX)
      return false;
    // Slot and index already match, so testing a covers b too. If either is 255 the type is
    // ignored, and a leftover type there does not count as a change.
    if (a[i].OPBOARDSLOT != 255 && a[i].OPBOARDINDEX != 255 && a[i].OPBOARDTYPE != b[i].OPBOARDTYPE) return false;
  }
  return true;
}

bool CSystemContext::OutputsEqual(const OutputRecord* a, const OutputRecord* b) {
  if (!a || !b) return true;
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    const OutputRecord& x = a[i];
    const OutputRecord& y = b[i];
    if (x.OUTPUTONOFF != y.OUTPUTONOFF || x.OUTPUTHS != y.OUTPUTHS || x.OUTPUTVS != y.OUTPUTVS ||
        x.OUTPUTHACT != y.OUTPUTHACT || x.OUTPUTVACT != y.OUTPUTVACT || x.OUTPUTDISPHS != y.OUTPUTDISPHS ||
        x.OUTPUTDISPVS != y.OUTPUTDISPVS || x.OUTPUTDISPHACT != y.OUTPUTDISPHACT ||
        x.OUTPUTDISPVACT != y.OUTPUTDISPVACT || x.OPBRIGHTNESS != y.OPBRIGHTNESS || x.OPCONTRAST != y.OPCONTRAST)
      return false;
  }
  return true;
}

bool CSystemContext::OutputBackgroundsEqual(const OutputRecord* a, const OutputRecord* b) {
  if (!a || !b) return true;
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    if (a[i].OPLOGOINFO != b[i].OPLOGOINFO) return false;
    // The colours count only for the value 7, which both sides share by now. Two outputs with the
    // value 3 and different colours are equal.
    if (a[i].OPLOGOINFO == 7 &&
        (a[i].OPBKG_R != b[i].OPBKG_R || a[i].OPBKG_G != b[i].OPBKG_G || a[i].OPBKG_B != b[i].OPBKG_B))
      return false;
  }
  return true;
}

bool CSystemContext::LayersEqual(const LayerRecord* a, const LayerRecord* b) {
  if (!a || !b) return true;
  for (int i = 0; i < DisplayBlock::kLayers; ++i) {
    const LayerRecord& x = a[i];
    const LayerRecord& y = b[i];
    // The colour key fields are left out here; LayerKeysEqual covers them.
    if (x.VSKEY != y.VSKEY || x.VSBOARDSLOT != y.VSBOARDSLOT || x.VSBOARDINDEX != y.VSBOARDINDEX ||
        x.VSZOOMONOFF != y.VSZOOMONOFF || x.VSZOOMHS != y.VSZOOMHS || x.VSZOOMVS != y.VSZOOMVS ||
        x.VSZOOMHACT != y.VSZOOMHACT || x.VSZOOMVACT != y.VSZOOMVACT || x.VSZOOMHORG != y.VSZOOMHORG ||
        x.VSZOOMVORG != y.VSZOOMVORG || x.VSHS != y.VSHS || x.VSVS != y.VSVS || x.VSHACT != y.VSHACT ||
        x.VSVACT != y.VSVACT || x.VSONOFF != y.VSONOFF || x.VSAREA != y.VSAREA)
      return false;
  }
  return true;
}

bool CSystemContext::LayerKeysEqual(const LayerRecord* a, const LayerRecord* b) {
  if (!a || !b) return true;
  // Bytes 35..48: both colour keys' on flags and ranges.
  constexpr size_t kFirst = offsetof(LayerRecord, VSCOLORKEYONOFF);
  // The end is exclusive. The range follows the member order of LayerRecord, so a member added or
  // moved between these two changes what is compared.
  constexpr size_t kEnd = offsetof(LayerRecord, keyLayerIndex);
  for (int i = 0; i < DisplayBlock::kLayers; ++i) {
    if (std::memcmp(reinterpret_cast<const unsigned char*>(&a[i]) + kFirst,
                    reinterpret_cast<const unsigned char*>(&b[i]) + kFirst, kEnd - kFirst) != 0)
      return false;
  }
  return true;
}
