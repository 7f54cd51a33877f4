#include "outputs/output_info_dlg.h"

#include <algorithm>
#include <cstring>

#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/system_context.h"
#include "ui/shell_messages.h"
#include "platform/messages.h"

namespace {

// The 24-byte geometry record: x and y (signed 32-bit) at 0 and 4, mosaic
// width and height (16-bit) at 8 and 10, then the output window's x, y,
// width and height (16-bit) at 12 to 18.
template <typename T>
T Field(const unsigned char* g, int at) {
  T v;
  std::memcpy(&v, g + at, sizeof v);
  return v;
}
template <typename T>
void SetField(unsigned char* g, int at, T v) {
  std::memcpy(g + at, &v, sizeof v);
}

}  // namespace

void ZEB_OutputInfoDlg::ShowOutput(const unsigned char (&geometry)[24], int output) {
  if (output == kNoOutput) {
    selected_ = kNoOutput;
    return;
  }
  if (output < 0 || output >= DisplayBlock::kOutputs) {
    qCInfo(lcUi) << "output panel: no such output" << output;
    return;
  }
  if (!GetSystemContext().GetCurrentState()) return;
  std::memcpy(geometry_, geometry, sizeof geometry_);
  selected_ = output;
}

void ZEB_OutputInfoDlg::SetGeometryValue(int value, int parameter) {
  CSystemContext& c = GetSystemContext();
  MachineState* state = c.GetCurrentState();
  if (!state) return;
  if (selected_ == kNoOutput) {
    qCInfo(lcUi) << "output panel: a number arrived with no output shown";
    return;
  }
  if (parameter < 8 || parameter > 11) {
    qCInfo(lcUi) << "output panel: no geometry field for parameter" << parameter;
    return;
  }
  const bool aux = mainAux_ == 1;
  const int bank = aux ? c.GetAuxPreviewBlock() : c.GetMainPreviewBlock();
  if (bank < 0 || bank >= MachineState::kBlocks) {
    qCInfo(lcUi) << "output panel: no edited bank";
    return;
  }
  OutputRecord& r = (aux ? state->auxBlocks[bank] : state->mainBlocks[bank]).outputs[selected_];
  // The mosaic fields keep the ranges of their edits; the AUX outputs' size
  // is also held to the output's resolution.
  switch (parameter) {
    case 8: SetField<std::int32_t>(geometry_, 0, std::clamp(value, 0, 99999)); break;
    case 9: SetField<std::int32_t>(geometry_, 4, std::clamp(value, 0, 99999)); break;
    case 10: {
      int w = std::clamp(value, 64, 65000);
      if (aux && r.OPPANELHACT > 0 && value > r.OPPANELHACT) w = r.OPPANELHACT;
      SetField<std::uint16_t>(geometry_, 8, static_cast<std::uint16_t>(w));
      break;
    }
    default: {
      int h = std::clamp(value, 64, 65000);
      if (aux && r.OPPANELVACT > 0 && value > r.OPPANELVACT) h = r.OPPANELVACT;
      SetField<std::uint16_t>(geometry_, 10, static_cast<std::uint16_t>(h));
      break;
    }
  }
  r.OUTPUTHS = Field<std::int32_t>(geometry_, 0);
  r.OUTPUTVS = Field<std::int32_t>(geometry_, 4);
  r.OUTPUTHACT = Field<std::uint16_t>(geometry_, 8);
  r.OUTPUTVACT = Field<std::uint16_t>(geometry_, 10);

  // The page under the panel sends the record (and the Main page holds the per-screen limit).
  zeb::SendMessage(dynamic_cast<zeb::MessageTarget*>(parentWidget()), UM_OUTPUT_GEOMETRY,
                   reinterpret_cast<zeb::WPARAM>(geometry_), aux ? ROUTE_AUX : ROUTE_MAIN);
}
