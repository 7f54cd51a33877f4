// Main window: the project, preset and full-screen window operations of UM_PROJECT_OP.
#include <QFile>
#include <cstring>

#include "core/device/command_codes.h"
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_file.h"
#include "core/files/project_save.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/system_context.h"
#include "core/text/ui_texts.h"
#include "mainwindow/zeb_t1dlg.h"

namespace {

// Turns an operation code and one argument into work on projects and on the machine.
// OnProjectCommand reads the argument as a text pointer or a number, depending on the code, and
// picks the branch. Loading a preset copies its blocks over the machine's edited blocks in memory,
// sends the sections this calls for and rebuilds the canvases. The two window operations instead
// fill c.defaultState from the current outputs and send its Main block 0. In each case the state
// in memory is filled before its section is sent.
constexpr int kWindowPauseMs = 3000;
constexpr int kTileWidth = 1920;
constexpr int kTileHeight = 1080;

// The block being edited while the other is on program; -1 when the choice is neither 0 nor 1.
int EditedBlockOf(int32_t programBlock) { return programBlock == 0 ? 1 : programBlock == 1 ? 0 : -1; }

// The argument is an address, so the sender's string has to live until the copy is made here. A
// null address gives an empty path.
QString PathAt(zeb::LPARAM lParam) {
  const auto* text = reinterpret_cast<const QString*>(lParam);
  return text ? *text : QString();
}

void WriteProjectSetting(const QString& path) {
  IniWrite(GetModuleFolder() + QStringLiteral("Info.ini"), QStringLiteral("Project"), QStringLiteral("FilePath"), path);
}

// The preset's Main part into block mb of the machine's state; which sections
// must go out, in their order.
struct MainLoad {
  bool outputsDiffer = false, keysDiffer = false, backgroundsDiffer = false;
};
// The three comparisons come before the assignment; after it the blocks would be equal and no
// difference would be found. The block is overwritten whole even when no flag is set.
MainLoad LoadMainBlock(CSystemContext& c, DisplayBlock& mine, const DisplayBlock& preset) {
  MainLoad r;
  r.outputsDiffer = !c.OutputsEqual(mine.outputs, preset.outputs);
  r.keysDiffer = !c.LayerKeysEqual(mine.layers, preset.layers);
  r.backgroundsDiffer = !c.OutputBackgroundsEqual(mine.outputs, preset.outputs);
  mine = preset;
  return r;
}

bool LoadAuxBlock(CSystemContext& c, DisplayBlock& mine, const DisplayBlock& preset) {
  const bool differ = !c.OutputsEqual(mine.outputs, preset.outputs) || !c.LayersEqual(mine.layers, preset.layers);
  mine = preset;
  return differ;
}

// The whole block goes out when the outputs differ, otherwise just its layers: block 1 with
// outputsDiffer gives SEC_MAIN_BLOCK_1, without it SEC_MAIN_LAYERS_1. A block other than 0 is
// taken as 1, so -1 must be turned away before the call.
std::uint8_t MainSection(int block, const MainLoad& load, bool keys) {
  if (keys) return block == 0 ? SEC_MAIN_KEYS_0 : SEC_MAIN_KEYS_1;
  if (load.outputsDiffer) return block == 0 ? SEC_MAIN_BLOCK_0 : SEC_MAIN_BLOCK_1;
  return block == 0 ? SEC_MAIN_LAYERS_0 : SEC_MAIN_LAYERS_1;
}

// Low byte first, whatever the processor's own order: 1920 is 0x0780 and is stored as 0x80, 0x07.
void PutLe16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v & 0xFF);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

// The input's picture shown whole: its crop switched off in the scratch state
// and on the machine. No such input: nothing is sent.
void SendWholeInputImage(CSystemContext& c, MachineState& scratch, std::uint8_t slot, std::uint8_t port) {
  int i = -1;
  MachineState* cur = c.GetCurrentState();
  if (!cur || !c.FindInputIndex(slot, port, i) || i < 0 || i >= MachineState::kInputs) {
    qCInfo(lcDevice) << "window operation: no input at slot" << slot << "port" << port << "- its picture is not reset";
    return;
  }
  scratch.inputs[i].IPBOARDCAPONOFF = 0;
  const InputRecord& in = cur->inputs[i];
  std::uint8_t d[32];
  // Bytes 19 to 21 and 23 to 31 are not set below and go out as 0x55. The eight values fill bytes
  // 3 to 18: k = 0 lands on 3 and 4, k = 7 on 17 and 18.
  std::memset(d, 0x55, sizeof d);
  d[0] = slot;
  d[1] = port;
  d[2] = 0;
  const std::uint16_t values[8] = {in.IPBOARDCAPHS,      in.IPBOARDCAPVS,      in.IPBOARDCAPHACT,    in.IPBOARDCAPVACT,
                                   in.IPBOARDCAPHACTORG, in.IPBOARDCAPVACTORG, in.IPBOARDBRIGHTNESS, in.IPBOARDCONTRAST};
  for (int k = 0; k < 8; ++k) PutLe16(d + 3 + 2 * k, values[k]);
  d[22] = 0;
  c.SendCommand(CMD_INPUT_IMAGE, d);
}

}  // namespace

zeb::LRESULT CZEB_T1Dlg::OnProjectCommand(zeb::WPARAM code, zeb::LPARAM lParam) {
  CSystemContext& c = GetSystemContext();
  switch (static_cast<int>(code)) {
    case PRJOP_OPEN: {
      // The page shows what became of the open from the result.
      const QString path = PathAt(lParam);
      const ProjectReadResult r = ReadProjectFile(c, path);
      // NoMachine counts as opened and goes on below with Applied; the other results end here with
      // the current project path unchanged.
      if (r != ProjectReadResult::Applied && r != ProjectReadResult::NoMachine) {
        // A refused project does not become current: closing would overwrite it.
        const QString why = r == ProjectReadResult::NotRead     ? SIDS_309
                            : r == ProjectReadResult::TooLarge    ? SIDS_310
                            : r == ProjectReadResult::BoardsDiffer ? SIDS_311
                                                                   : SIDS_312;
        qCInfo(lcFiles) << "project not opened:" << why << path;
        ShowMessageBox(why);
        return kProjectOpFailed;
      }
      CurrentProjectPath = path;
      WriteProjectSetting(path);
      m_stateDlg->update();
      for (MachineRecord& m : c.machines) c.LoadMachinePresets(m.mac);
      // The pages read the names, templates and presets of the new project's machine folder, so
      // only once FilePath names it (a page not made yet reads them when it is made). The layer
      // panel drops the old project's layer before the canvases select one of the new project.
      m_host.ShowOpenedProject();
      RebuildCanvasCells(true, true);
      m_inputSrcDlg->ResendSelection();  // the pages beside the panel edit its input again
      RaiseFloatingWindows();
      return kProjectOpDone;
    }
    case PRJOP_SAVE_AS: {
      // The sender shows the outcome: "Save Project Ok" only for a complete write.
      return ProjectOpResultOf(SaveProjectInFolder(c, PathAt(lParam)));
    }
    case PRJOP_SET_PATH: {
      const QString path = PathAt(lParam);
      CurrentProjectPath = path;
      WriteProjectSetting(path);
      m_stateDlg->update();
      ResetPagesForNewProject();
      return 0;
    }
    case PRJOP_LOAD_PRESET: LoadPreset(static_cast<int>(lParam)); return 0;
    case PRJOP_WINDOW_PER_OUTPUT: WindowPerOutput(static_cast<int>(lParam)); return 0;
    case PRJOP_WINDOW_SPAN: WindowSpan(static_cast<int>(lParam)); return 0;
    case PRJOP_DELETE_FILE: {
      const QString path = PathAt(lParam);
      if (!QFile::remove(path)) qCInfo(lcFiles) << "file not deleted:" << path;
      return 0;
    }
    default: return 0;
  }
}

void CZEB_T1Dlg::RebuildCanvasCells(bool main, bool aux) {
  if (main) {
    m_mainDlg->RebuildOutputCells(0);
    m_mainDlg->RebuildOutputCells(1);
    m_mainDlg->RebuildLayerCells();
  }
  if (aux) {
    m_auxSetDlg->RebuildOutputCells(0);
    m_auxSetDlg->RebuildOutputCells(1);
    m_auxSetDlg->RebuildLayerCells();
  }
}

void CZEB_T1Dlg::LoadPreset(int preset) {
  CSystemContext& c = GetSystemContext();
  if (!c.panelReady) return;
  // What preset n itself holds, whichever tile the page has selected.
  uint8_t mainFlag = 0, auxFlag = 0;
  m_presetsDlg->GetPresetFlags(preset, mainFlag, auxFlag);
  // Group mode 0 loads the current machine and 1 the online members of the group. With another
  // value no block is loaded, and the code goes straight on to the refresh at the end.
  if (c.groupMode == 0) {
    MachineState* cur = c.GetCurrentState();
    MachineState* pre = c.GetCurrentPresetState(preset);
    if (!cur || !pre) return;
    const int mb = c.GetMainPreviewBlock();
    const int ab = c.GetAuxPreviewBlock();
    if (mainFlag == 1) {
      // A preset keeps its own program choice, so the two edited blocks can have different
      // numbers: with preset program block 0 and the machine's preview block 0, preset block 1 is
      // copied into machine block 0.
      const int pb = EditedBlockOf(pre->mainProgramBlock);
      if (mb < 0 || pb < 0) {
        qCInfo(lcState) << "preset" << preset << "Main part not loaded: no edited block (choices" << cur->mainProgramBlock
                        << pre->mainProgramBlock << ")";
      } else {
        // The machine keeps its own edge blending.
        DisplayBlock& pblock = pre->mainBlocks[pb];
        // pblock refers to the preset held in memory, which takes over the machine's blending
        // here. This has to come before LoadMainBlock, whose whole-block copy would otherwise put
        // the preset's blending into the machine's state.
        std::memcpy(pblock.blends, cur->mainBlocks[mb].blends, sizeof pblock.blends);
        pblock.EDGEBLENDONOFF = cur->mainBlocks[mb].EDGEBLENDONOFF;
        const MainLoad load = LoadMainBlock(c, cur->mainBlocks[mb], pblock);
        if (load.backgroundsDiffer) c.SendCommand(CMD_OUTPUT_BACKGROUNDS, nullptr);
        // The keys go out when they differ, while the next line sends the block or its layers in
        // either case, so a preset equal to the state still sends one section.
        if (load.keysDiffer) c.SendStateSection(MainSection(mb, load, true));
        c.SendStateSection(MainSection(mb, load, false));
      }
    }
    if (auxFlag == 2) {
      const int pa = EditedBlockOf(pre->auxProgramBlock);
      if (ab < 0 || pa < 0) {
        qCInfo(lcState) << "preset" << preset << "AUX part not loaded: no edited block";
      } else {
        DisplayBlock& pblock = pre->auxBlocks[pa];
        std::memcpy(pblock.blends, cur->auxBlocks[ab].blends, sizeof pblock.blends);
        pblock.EDGEBLENDONOFF = cur->auxBlocks[ab].EDGEBLENDONOFF;
        // Unlike Main, AUX sends nothing when its outputs and layers already equal the preset's;
        // the copy in memory is made either way.
        if (LoadAuxBlock(c, cur->auxBlocks[ab], pblock)) c.SendStateSection(ab == 0 ? SEC_AUX_BLOCK_0 : SEC_AUX_BLOCK_1);
      }
    }
  } else if (c.groupMode == 1) {
    // This has to run before the loop reads groupOnline, where 0 marks a place to skip. A member
    // without a state or without this preset is passed over and the rest still load.
    c.CollectGroupOnline();
    for (int i = 0; i < CSystemContext::kGroupPlaces; ++i) {
      const int octet = c.groupOnline[i];
      if (octet == 0) continue;
      MachineState* st = c.GetStateByLastOctet(octet);
      MachineState* ps = c.GetPresetStateByLastOctet(preset, octet);
      if (!st || !ps) continue;
      const std::string ip = c.GetIpByLastOctet(octet);
      // The edited block is the other one of the pair: program 0 gives 1, program 1 gives 0.
      // Another value gives 0 here, where EditedBlockOf would give -1, so the member's own choice
      // does not stop the load.
      const int m = st->mainProgramBlock == 1 ? 0 : st->mainProgramBlock == 0 ? 1 : 0;
      const int a = st->auxProgramBlock == 1 ? 0 : st->auxProgramBlock == 0 ? 1 : 0;
      if (mainFlag == 1) {
        const int pb = EditedBlockOf(ps->mainProgramBlock);
        if (pb < 0) {
          qCInfo(lcState) << "preset" << preset << "Main part not loaded on" << ip.c_str() << ": no edited block";
        } else {
          // In a group every member takes the preset's own blending.
          const MainLoad load = LoadMainBlock(c, st->mainBlocks[m], ps->mainBlocks[pb]);
          if (load.backgroundsDiffer) {
            std::uint8_t d[32];
            std::memset(d, 0x55, sizeof d);
            c.SendCommand(CMD_OUTPUT_BACKGROUNDS, d, ip.c_str());
          }
          if (load.keysDiffer) c.SendSection(MainSection(m, load, true), *st, ip.c_str());
          c.SendSection(MainSection(m, load, false), *st, ip.c_str());
        }
      }
      if (auxFlag == 2) {
        const int pa = EditedBlockOf(ps->auxProgramBlock);
        if (pa < 0) {
          qCInfo(lcState) << "preset" << preset << "AUX part not loaded on" << ip.c_str() << ": no edited block";
        } else if (LoadAuxBlock(c, st->auxBlocks[a], ps->auxBlocks[pa])) {
          c.SendSection(a == 0 ? SEC_AUX_BLOCK_0 : SEC_AUX_BLOCK_1, *st, ip.c_str());
        }
      }
    }
  }
  RebuildCanvasCells(true, true);
  // The call is queued, so the slots redraw from the event loop after this function has changed
  // the states and rebuilt the canvases.
  PostToPresetSlots(&zeb::PresetSlots::ShowCurrentLayout);
  RaiseFloatingWindows();
  if (m_outputDlg->isVisible()) m_outputDlg->update();
  if (m_auxSetDlg->isVisible()) m_auxSetDlg->update();
}

void CZEB_T1Dlg::WindowPerOutput(int inputKey) {
  CSystemContext& c = GetSystemContext();
  MachineState* cur = c.GetCurrentState();
  if (!cur) return;
  // The key packs the slot in bits 0 to 7 and the port in bits 8 to 15: 0x0203 is slot 3, port 2.
  const auto slot = static_cast<std::uint8_t>(inputKey & 0xFF);
  const auto port = static_cast<std::uint8_t>((inputKey >> 8) & 0xFF);
  c.SendCommand(CMD_MAIN_CLEAR_0, nullptr);
  // This is a reference, so what is written stays in defaultState after the call, and
  // OnSelectMachine copies that state into the machine it selects. Switching the layers off first
  // clears those an earlier window operation left on.
  MachineState& s = c.defaultState;
  for (DisplayBlock& b : s.mainBlocks)
    for (LayerRecord& l : b.layers) {
      l.VSONOFF = 0;
      l.VSBOARDSLOT = slot;
      l.VSBOARDINDEX = port;
      l.VSCOLORKEYONOFF = 0;
      l.VSCOLORKEY1ONOFF = 0;
    }
  for (int b = 0; b < MachineState::kBlocks; ++b)
    for (int o = 0; o < DisplayBlock::kOutputs; ++o) {
      if (cur->boards[o].OPBOARDACKED == 0) continue;
      OutputRecord& out = s.mainBlocks[b].outputs[o];
      out = cur->mainBlocks[b].outputs[o];
      // Outputs 0 to 3 form the upper row and those from 4 up the lower: o = 5 gives 5 % 4 = 1, so
      // x = 1920 and y = 1080.
      out.OUTPUTHS = (o % 4) * kTileWidth;
      out.OUTPUTVS = o >= 4 ? kTileHeight : 0;
      out.OUTPUTHACT = kTileWidth;
      out.OUTPUTVACT = kTileHeight;
      out.OUTPUTONOFF = 1;
      // Layer o covers output o exactly, so a block needs at least as many layers as outputs.
      LayerRecord& l = s.mainBlocks[b].layers[o];
      l.VSHS = out.OUTPUTHS;
      l.VSVS = out.OUTPUTVS;
      l.VSHACT = kTileWidth;
      l.VSVACT = kTileHeight;
      l.VSONOFF = 1;
      l.VSZOOMONOFF = 0;
    }
  SendWholeInputImage(c, s, slot, port);
  c.SendSection(SEC_MAIN_BLOCK_0, s, nullptr);
  // The machine needs time to build the windows before the picture is taken.
  AfterPause(kWindowPauseMs, [] {});
}

void CZEB_T1Dlg::WindowSpan(int inputKey) {
  CSystemContext& c = GetSystemContext();
  MachineState* cur = c.GetCurrentState();
  if (!cur) return;
  const auto slot = static_cast<std::uint8_t>(inputKey & 0xFF);
  const auto port = static_cast<std::uint8_t>((inputKey >> 8) & 0xFF);
  MachineState& s = c.defaultState;
  // The box starts inverted, and min and max pull it over the outputs of both blocks. Two outputs
  // 1920 wide at x = 0 and x = 1920 give left 0 and right 3840, a window 3840 wide. The 64-bit
  // sums keep position plus size from overflowing.
  std::int64_t left = 65535, top = 65535, right = 0, bottom = 0;
  bool any = false;
  for (int b = 0; b < MachineState::kBlocks; ++b)
    for (int o = 0; o < DisplayBlock::kOutputs; ++o) {
      if (cur->boards[o].OPBOARDACKED == 0) continue;
      const OutputRecord& out = cur->mainBlocks[b].outputs[o];
      s.mainBlocks[b].outputs[o] = out;
      any = true;
      left = std::min<std::int64_t>(left, out.OUTPUTHS);
      top = std::min<std::int64_t>(top, out.OUTPUTVS);
      right = std::max<std::int64_t>(right, std::int64_t(out.OUTPUTHS) + out.OUTPUTHACT);
      bottom = std::max<std::int64_t>(bottom, std::int64_t(out.OUTPUTVS) + out.OUTPUTVACT);
    }
  if (!any) {
    // Nothing to span: the machine is left as it is.
    qCInfo(lcDevice) << "spanning window not built: the machine has no output board";
    return;
  }
  // The clear waits until a board is known to exist; sent earlier, it would go out with no window
  // to follow it.
  c.SendCommand(CMD_MAIN_CLEAR_0, nullptr);
  for (DisplayBlock& b : s.mainBlocks) {
    LayerRecord& l = b.layers[0];
    l.VSONOFF = 1;
    l.VSCOLORKEYONOFF = 0;
    l.VSCOLORKEY1ONOFF = 0;
    l.VSBOARDSLOT = slot;
    l.VSBOARDINDEX = port;
    l.VSHS = static_cast<std::int32_t>(left);
    l.VSVS = static_cast<std::int32_t>(top);
    l.VSHACT = static_cast<std::int32_t>(right - left);
    l.VSVACT = static_cast<std::int32_t>(bottom - top);
    // s is the shared default state, so without this the layers an earlier WindowPerOutput
    // switched on would stay on beside the spanning one.
    for (int k = 1; k < DisplayBlock::kLayers; ++k) b.layers[k].VSONOFF = 0;
  }
  SendWholeInputImage(c, s, slot, port);
  c.SendSection(SEC_MAIN_BLOCK_0, s, nullptr);
  AfterPause(kWindowPauseMs, [] {});
}
