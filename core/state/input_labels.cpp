// Input type names and the source labels of inputs.
#include "core/state/input_labels.h"

#include "core/system_context.h"

// connector matters for 4K inputs only, where it selects the name of the port in use; other values
// there give an empty name.
QString InputTypeName(int type, int connector) {
  switch (type) {
    case kInputTypeAv: return QStringLiteral("AV");
    case kInputTypeVga: return QStringLiteral("VGA");
    case kInputTypeDvi: return QStringLiteral("DVI");
    case kInputTypeHdmi: return QStringLiteral("HDMI");
    case kInputTypeSdi: return QStringLiteral("SDI");
    case kInputTypeDisplayPort: return QStringLiteral("DP");
    case kInputTypeEthernet: return QStringLiteral("Eth");
    case kInputType4K:
      if (connector == 0) return QStringLiteral("HDMI");
      if (connector == 1) return QStringLiteral("DP");
      return QString();
    case kInputTypeLink: return QStringLiteral("LINK");
    default: return QStringLiteral("N/A");
  }
}

QString BoardTypeName(int type) { return type >= 0 && type <= 7 ? QStringLiteral("DVI") : QString(); }

// Searches the inputs first and the boards second, so a board with the same slot and index
// replaces the input's label. A null state means the current machine's; with no match the label is
// empty.
QString CSystemContext::GetSourceLabel(uint8_t slot, uint8_t index, const MachineState* state, int part) {
  if (!state) state = GetCurrentState();
  if (!state) return QString();
  QString label;
  // An input whose slot or index is 255 is absent and never labelled.
  for (const InputRecord& input : state->inputs) {
    if (!input.IsPresent() || input.IPBOARDSLOT != slot || input.IPBOARDINDEX != index) continue;
    const QString name = InputTypeName(input.IPBOARDTYPE, input.IPBOARD4KPort);
    // Input numbers are stored from 0 and shown from 1.
    const int number = input.inputNumber + 1;
    // Part 0 names the whole input. LINK numbers start at 36, so subtracting 35 makes the first
    // one LK1; a 4K input numbered 4 on connector 0 reads "[ 5  4K]  HDMI".
    if (part == 0) {
      if (input.IPBOARDTYPE == kInputType4K)
        label = QString::asprintf("[ %d  4K]  %ls", number, qUtf16Printable(name));
      else if (input.IPBOARDTYPE == kInputTypeLink)
        label = QString::asprintf("[ LK%d ]  %ls", input.inputNumber - 35, qUtf16Printable(name));
      else
        label = QString::asprintf("[ %d ]  %ls", number, qUtf16Printable(name));
    } else {
      // The part comes from a layer's VSAREA (machine or project data): a part
      // outside the input's quarters or DisplayPort parts shows the input's
      // own number.
      int shown = number;
      // 4K quarters count from 1 and DisplayPort parts from 0, hence the different indexing. Part
      // 2 of a 4K input numbered 4 reads preCrop[1], which holds 5, and shows 6.
      if (input.IPBOARDTYPE == kInputType4K && part >= 1 && part <= 4)
        shown = input.preCrop[part - 1].partNumber + 1;
      else if (input.IPBOARDTYPE == kInputTypeDisplayPort && part >= 0 && part <= 3)
        shown = input.dpParts[part].dpPartNumber + 1;
      label = QString::asprintf("[ %d ]  %ls", shown, qUtf16Printable(name));
    }
    if (input.IPBOARDTYPE == kInputTypeDisplayPort) {
      static const char* const kHalves[2] = {"-LEFT", "-RIGHT"};
      static const char* const kQuarters[4] = {"-LT", "-RT", "-LB", "-RB"};
      const int resolution = GetResolutionClass(input.IPBOARDCAPHACTSTD, input.IPBOARDCAPVACTSTD);
      // Class 1 splits the picture into halves and class 2 into quarters; other classes add
      // nothing. For a DisplayPort input numbered 4 in class 1, part 1 gives "[ 6 ]  DP-RIGHT".
      if (resolution == 1 && part >= 0 && part <= 1) label += QLatin1String(kHalves[part]);
      if (resolution == 2 && part >= 0 && part <= 3) label += QLatin1String(kQuarters[part]);
    }
    break;
  }
  for (const BoardSlot& board : state->boards) {
    // Slot 255 marks an empty board position, not a board.
    if (board.OPBOARDSLOT != 255 && board.OPBOARDSLOT == slot && board.OPBOARDINDEX == index) {
      // A board type outside 0 to 7 empties the label, even if an input had filled it.
      label = BoardTypeName(board.OPBOARDTYPE);
      break;
    }
  }
  return label;
}

// Joins the layer number, the source label and, for a 4K quarter, a letter. Layer 3 showing part 2
// of a 4K input numbered 4 on connector 0 gives "[ 3 ]_INPUT:[ 6 ]  HDMI-B", provided no board
// shares that slot and index.
QString FormatLayerLabel(int layerNumber, uint8_t slot, uint8_t index, int part) {
  CSystemContext& context = GetSystemContext();
  const MachineState* state = context.GetCurrentState();
  if (!state) return QString();
  static const char* const kQuarterSuffix[5] = {"", "-A", "-B", "-C", "-D"};
  QString suffix;
  for (const InputRecord& input : state->inputs) {
    // The range check on part guards the suffix table, since part can come from machine or project
    // data.
    if (input.IsPresent() && input.IPBOARDSLOT == slot && input.IPBOARDINDEX == index &&
        input.IPBOARDTYPE == kInputType4K && part >= 0 && part <= 4)
      suffix = QLatin1String(kQuarterSuffix[part]);
  }
  const QString source = context.GetSourceLabel(slot, index, state, part);
  return QString::asprintf("[ %d ]_INPUT:", layerNumber) + source + suffix;
}

// The first argument has no effect on the result. The tag carries the input's own number, never a
// quarter's or part's, and is empty when no present input matches.
QString FormatInputTag(int ignored, uint8_t slot, uint8_t index) {
  const MachineState* state = GetSystemContext().GetCurrentState();
  if (!state) return QString();
  for (const InputRecord& input : state->inputs) {
    if (input.IsPresent() && input.IPBOARDSLOT == slot && input.IPBOARDINDEX == index)
      return QString::asprintf("_IN:[ %d ]", input.inputNumber + 1);
  }
  return QString();
}
