// Default state, input numbering, the ETH map (file and automatic) and the
// transition time read from the project file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/files/project_paths.h"
#include "tests/core/machine_fixture.h"

using DefaultState = MachineFixture;

TEST_F(DefaultState, OutputsLayersAndHeaders) {
  const MachineState& s = ctx->defaultState;
  // Slot and index of each output: two outputs to a slot, at indexes 0 and 2, on slots 0, 1, 4 and
  // 5.
  const uint8_t ids[8][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {4, 0}, {4, 2}, {5, 0}, {5, 2}};
  // Two rows of four outputs: the horizontal start is 50 + 1920 * (o % 4), and the vertical one is
  // 1080 for the first row and 2160 for the second. Output 6 gives 50 + 1920 * 2 = 3890 and 2160.
  const int32_t hs[8] = {50, 1970, 3890, 5810, 50, 1970, 3890, 5810};
  const int32_t vs[8] = {1080, 1080, 1080, 1080, 2160, 2160, 2160, 2160};
  EXPECT_EQ(0, s.mainProgramBlock);
  EXPECT_EQ(0, s.auxProgramBlock);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(50, s.mainBlocks[b].OPBRIGHTNESS);
    EXPECT_EQ(50, s.mainBlocks[b].OPCONTRAST);
    EXPECT_EQ(0, s.auxBlocks[b].OPBRIGHTNESS);  // AUX headers are not set
    // Main and AUX blocks share the same output values, although their headers differ.
    for (const DisplayBlock* block : {&s.mainBlocks[b], &s.auxBlocks[b]}) {
      for (int o = 0; o < 8; ++o) {
        const OutputRecord& out = block->outputs[o];
        SCOPED_TRACE(testing::Message() << "block " << b << " output " << o);
        EXPECT_EQ(ids[o][0], out.OPBOARDSLOT);
        EXPECT_EQ(ids[o][1], out.OPBOARDINDEX);
        EXPECT_EQ(hs[o], out.OUTPUTHS);
        EXPECT_EQ(vs[o], out.OUTPUTVS);
        EXPECT_EQ(1920, out.OUTPUTHACT);
        EXPECT_EQ(1080, out.OUTPUTVACT);
        EXPECT_EQ(0, out.OUTPUTDISPHACT);  // not set
        EXPECT_EQ(1920, out.OPPANELHACT);
        EXPECT_EQ(1080, out.OPPANELVACT);
        EXPECT_EQ(255, out.OPBKG_R);
        EXPECT_EQ(255, out.OPBKG_G);
        EXPECT_EQ(0, out.OPBKG_B);
        EXPECT_EQ(0, out.OUTPUTONOFF);
        EXPECT_EQ(128, out.OPBRIGHTNESS);
        EXPECT_EQ(128, out.OPCONTRAST);
      }
    }
    // Layers are laid out in rows 800 apart: two rows of eight in a main block, two rows of four
    // in an AUX block. Layer 9 thus starts at 800 * (9 % 8) = 800 in the second row of a main
    // block.
    const int32_t mainHs[16] = {0, 800, 1600, 2400, 3200, 4000, 4800, 5600, 0, 800, 1600, 2400, 3200, 4000, 4800, 5600};
    const int32_t auxHs[8] = {0, 800, 1600, 2400, 0, 800, 1600, 2400};
    for (int l = 0; l < 16; ++l) {
      const LayerRecord& layer = s.mainBlocks[b].layers[l];
      SCOPED_TRACE(testing::Message() << "main layer " << l);
      EXPECT_EQ(l, layer.VSKEY);
      EXPECT_EQ(l, layer.VSBOARDSLOT);
      EXPECT_EQ(l, layer.VSBOARDINDEX);
      EXPECT_EQ(3840, layer.VSZOOMHACT);
      EXPECT_EQ(3840, layer.VSZOOMVACT);
      EXPECT_EQ(mainHs[l], layer.VSHS);
      EXPECT_EQ(l < 8 ? 1080 : 2160, layer.VSVS);
      EXPECT_EQ(800, layer.VSHACT);
      EXPECT_EQ(600, layer.VSVACT);
      EXPECT_EQ(255, layer.VSALPHA);
      EXPECT_EQ(0, layer.VSRMIN);
      EXPECT_EQ(255, layer.VSRMAX);
      EXPECT_EQ(255, layer.VSGMAX);
      EXPECT_EQ(255, layer.VSBMAX);
    }
    for (int l = 0; l < 16; ++l) {
      const LayerRecord& layer = s.auxBlocks[b].layers[l];
      SCOPED_TRACE(testing::Message() << "aux layer " << l);
      if (l < 8) {
        EXPECT_EQ(auxHs[l], layer.VSHS);
        EXPECT_EQ(l < 4 ? 1080 : 2160, layer.VSVS);
        EXPECT_EQ(255, layer.VSALPHA);
      } else {
        EXPECT_EQ(0, layer.VSALPHA);  // only the first 8 AUX layers are set
      }
    }
  }
  // Only the main timings get these values; the AUX ones stay 0.
  const uint16_t timing[11] = {2200, 1920, 0, 0, 0, 1270, 1080, 0, 0, 0, 10};
  for (int o = 0; o < 8; ++o)
    for (int v = 0; v < 11; ++v) {
      EXPECT_EQ(timing[v], s.mainOutputTimings[o].values[v]);
      EXPECT_EQ(0, s.auxOutputTimings[o].values[v]);
    }
}

TEST_F(DefaultState, InputsBoardsEthAndDeviceInfo) {
  const MachineState& s = ctx->defaultState;
  for (const InputRecord& in : s.inputs) {
    // Slot 255 means that no board is there; the numbering and the automatic ETH map skip such
    // inputs.
    EXPECT_EQ(255, in.IPBOARDSLOT);
    EXPECT_EQ(255, in.IPBOARDINDEX);
    EXPECT_EQ(14, in.IPBOARDTYPE);
    EXPECT_EQ(128, in.IPBOARDBRIGHTNESS);
    EXPECT_EQ(128, in.IPBOARDCONTRAST);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(1920, in.IPBOARD_EDIDHACT[k]);
      EXPECT_EQ(1080, in.IPBOARD_EDIDVACT[k]);
      EXPECT_EQ(6000, in.IPBOARD_EDIDFPS[k]);
    }
  }
  for (const BoardSlot& board : s.boards) {
    EXPECT_EQ(255, board.OPBOARDSLOT);
    EXPECT_EQ(0, board.OPBOARDACKED);
  }
  for (int e = 0; e < 18; ++e) {
    // Entries 8 and 17 are on from the start although they have no slot. AutoMapEth keeps the same
    // two on.
    const bool fixed = e == 8 || e == 17;
    EXPECT_EQ(255, s.ethMap[e].ETHSLOT);
    EXPECT_EQ(255, s.ethMap[e].ETHINDEX);
    EXPECT_EQ(fixed ? 1 : 0, s.ethMap[e].ETHONOFF) << e;
    EXPECT_EQ(e, s.ethMap[e].ETHID);
  }
  // The control board, then the first and last checked record of the output and input boards;
  // infoKind tells the three groups apart as 0, 1 and 2.
  const BoardInfoRecord* infos[] = {&s.controlBoardInfo, &s.outputBoardInfo[0], &s.outputBoardInfo[5],
                                    &s.inputBoardInfo[0], &s.inputBoardInfo[9]};
  const int kinds[] = {0, 1, 1, 2, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(kinds[i], infos[i]->infoKind);
    EXPECT_EQ(255, infos[i]->infoSlot);
    EXPECT_EQ(255, infos[i]->infoVersionA);
    EXPECT_EQ(255, infos[i]->infoVersionF);
    EXPECT_EQ(255, infos[i]->infoVersionExtra);
  }
}

TEST_F(DefaultState, RebuildResetsInputTables) {
  // Each table and field gets a value that differs from its default, so that what the rebuild
  // resets can be told from what it leaves alone.
  ctx->inputByNumber[3] = {1, 2};
  ctx->inputRequery[7] = 1;
  ctx->outputRecordCounts[2] = 5;
  ctx->defaultState.inputs[4].IPBOARDSLOT = 3;
  // Fields the rebuild does not name keep what the previous default held.
  ctx->defaultState.mainBlocks[1].outputs[2].OUTPUTDISPHACT = 640;
  ctx->defaultState.auxBlocks[0].OPBRIGHTNESS = 9;
  ctx->defaultState.mainOutputTimings[3].values[2] = 44;
  ctx->defaultState.auxBlocks[1].layers[12].VSHS = 123;
  // The rebuild writes over the existing state without clearing it first. Code that needs a fully
  // known state must therefore start from a fresh context, as the byte image test at the end does.
  ctx->InitDefaultState();
  EXPECT_EQ(640, ctx->defaultState.mainBlocks[1].outputs[2].OUTPUTDISPHACT);
  EXPECT_EQ(9, ctx->defaultState.auxBlocks[0].OPBRIGHTNESS);
  EXPECT_EQ(44, ctx->defaultState.mainOutputTimings[3].values[2]);
  EXPECT_EQ(123, ctx->defaultState.auxBlocks[1].layers[12].VSHS);
  EXPECT_EQ(255, ctx->inputByNumber[3].slot);
  EXPECT_EQ(0, ctx->inputRequery[7]);
  EXPECT_EQ(0, ctx->outputRecordCounts[2]);
  EXPECT_EQ(255, ctx->defaultState.inputs[4].IPBOARDSLOT);
}

TEST_F(DefaultState, NumberInputsGivesPartsTheirNumbers) {
  auto s = std::make_unique<MachineState>(ctx->defaultState);
  SetInput(*s, 0, 1, 0, 3);    // HDMI
  SetInput(*s, 1, 1, 1, 12);   // 4K
  SetInput(*s, 2, 255, 2, 3);  // absent
  SetInput(*s, 3, 2, 0, 5);    // DisplayPort
  SetInput(*s, 4, 2, 1, 4);    // SDI
  SetInput(*s, 5, 3, 0, 13);   // LINK
  SetInput(*s, 6, 3, 1, 13);   // LINK
  // Numbers run on from 0 in input order, and the board type decides how many an input takes: type
  // 12 takes four, type 5 two, the other types here one, an absent input none. Type 13 is counted
  // separately from 36. So the inputs get 0, 1 to 4, none, 5 and 6, 7, then 36 and 37.
  ctx->NumberInputs(s.get());

  // -1 marks the absent input, whose number is not checked.
  const int numbers[7] = {0, 1, -1, 5, 7, 36, 37};
  for (int i = 0; i < 7; ++i)
    if (numbers[i] >= 0) {
      EXPECT_EQ(numbers[i], s->inputs[i].inputNumber) << i;
    }
  for (int q = 0; q < 4; ++q) EXPECT_EQ(1 + q, s->inputs[1].preCrop[q].partNumber);
  // Four parts share the two DisplayPort numbers, in the pattern 5, 6, 5, 6.
  const int dp[4] = {5, 6, 5, 6};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(dp[p], s->inputs[3].dpParts[p].dpPartNumber);
  // Eight ordinary numbers (0 to 7) plus two LINK numbers.
  EXPECT_EQ(10, ctx->numberedInputCount);

  // The table leads from a number back to its board: every number of a multi-part input gives the
  // same slot and index, and numbers not handed out stay at 255.
  struct Entry {
    int number;
    uint8_t slot, index;
  } table[] = {{0, 1, 0}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 2, 0},
               {6, 2, 0}, {7, 2, 1}, {8, 255, 255}, {35, 255, 255}, {36, 3, 0}, {37, 3, 1}, {38, 255, 255}};
  for (const Entry& e : table) {
    EXPECT_EQ(e.slot, ctx->inputByNumber[e.number].slot) << e.number;
    EXPECT_EQ(e.index, ctx->inputByNumber[e.number].index) << e.number;
  }

  // The numbering-only variant writes the same numbers and leaves the table.
  auto other = std::make_unique<MachineState>(ctx->defaultState);
  SetInput(*other, 0, 4, 0, 12);
  // A marker value: it must survive, as must the entry for number 0, which still names slot 1 from
  // the call above and not slot 4.
  ctx->numberedInputCount = 99;
  ctx->NumberInputsOnly(other.get());
  EXPECT_EQ(0, other->inputs[0].inputNumber);
  EXPECT_EQ(3, other->inputs[0].preCrop[3].partNumber);
  EXPECT_EQ(99, ctx->numberedInputCount);
  EXPECT_EQ(1, ctx->inputByNumber[0].slot);
  // Nothing is checked after these two calls; they only have to return when given a null state.
  ctx->NumberInputs(nullptr);
  ctx->NumberInputsOnly(nullptr);
}

TEST_F(DefaultState, NumbersAboveTheTableAreWrittenWithoutEntries) {
  auto s = std::make_unique<MachineState>(ctx->defaultState);
  for (int i = 0; i < 10; ++i) SetInput(*s, i, uint8_t(i), 0, 12);  // 40 numbers
  for (int i = 10; i < 16; ++i) SetInput(*s, i, uint8_t(i), 0, 13);  // six LINK inputs
  // Ten inputs of four numbers take 0 to 39, while the LINK inputs still start at 36, so both
  // ranges hold 36 to 39. Input 9 gets 36 to 39 and inputs 10 to 15 get 36 to 41. The count adds
  // both: 40 + 6 = 46. Where the ranges meet, the later write wins in the table.
  ctx->NumberInputs(s.get());
  EXPECT_EQ(36, s->inputs[9].inputNumber);
  EXPECT_EQ(39, s->inputs[9].preCrop[3].partNumber);
  EXPECT_EQ(41, s->inputs[15].inputNumber);
  EXPECT_EQ(46, ctx->numberedInputCount);
  EXPECT_EQ(13, ctx->inputByNumber[39].slot);  // the fourth LINK input, written after the quarter
}

namespace {

// An ETH map file as the program writes it, with the given keys left out.
QByteArray EthMapText(const std::set<std::string>& skip = {}) {
  QByteArray text = "[ETHMPIP]\r\n";
  for (int i = 0; i < 18; ++i) {
    const std::pair<const char*, int> keys[] = {
        {"ETHSLOT", 10 + i}, {"ETHINDEX", i % 4}, {"ETHAREA", i % 3}, {"ETHONOFF", 1}, {"ETHID", 40 + i}};
    for (const auto& [key, value] : keys) {
      const std::string name = std::string(key) + std::to_string(i);
      if (!skip.count(name)) text += QByteArray::fromStdString(name + "=" + std::to_string(value) + "\r\n");
    }
  }
  return text;
}

}  // namespace

TEST_F(DefaultState, ReadEthMapFillsEveryEntry) {
  WriteFile("map/EthMpip.ini", EthMapText({"ETHAREA3", "ETHSLOT0"}));
  // The copy starts with ETHSLOT at 255, so the 0 expected for entry 0 shows that a missing key
  // overwrites the old value instead of keeping it.
  auto s = std::make_unique<MachineState>(ctx->defaultState);
  ctx->ReadEthMap(Folder() + "map/EthMpip.ini", s.get());
  for (int i = 0; i < 18; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i == 0 ? 0 : 10 + i, s->ethMap[i].ETHSLOT);  // a missing key reads as 0
    EXPECT_EQ(i % 4, s->ethMap[i].ETHINDEX);
    EXPECT_EQ(i == 3 ? 0 : i % 3, s->ethMap[i].ETHAREA);
    EXPECT_EQ(1, s->ethMap[i].ETHONOFF);
    EXPECT_EQ(40 + i, s->ethMap[i].ETHID);
  }
  // A null state means the default state; a missing file changes nothing.
  ctx->ReadEthMap(Folder() + "map/EthMpip.ini", nullptr);
  EXPECT_EQ(15, ctx->defaultState.ethMap[5].ETHSLOT);
  // Neither a path without a file nor an empty path may touch the entries read before.
  ctx->ReadEthMap(Folder() + "none/EthMpip.ini", s.get());
  ctx->ReadEthMap(QString(), s.get());
  EXPECT_EQ(15, s->ethMap[5].ETHSLOT);
}

TEST_F(DefaultState, DefaultStateTakesTheProjectsMapAndPathsFollowTheProject) {
  EXPECT_TRUE(GetEthMapFilePath(QStringLiteral("001a2b3c4d05")).isEmpty());  // no project yet
  // Info.ini names the project file, and the map paths are derived from that file's folder.
  // Without it the call above returned an empty path.
  WriteFile("Info.ini", "[Project]\r\nFilePath=" + (Folder() + "Project/p1/p1.Prj").toUtf8() + "\r\n");
  WriteFile("Project/p1/EthMpip.ini", EthMapText());
  // An empty argument gives the map in the project folder itself; a given one adds a subfolder of
  // that name, which exists once the call has returned.
  EXPECT_EQ(Folder() + "Project/p1/EthMpip.ini", GetEthMapFilePath(QString()));
  EXPECT_EQ(Folder() + "Project/p1/001a2b3c4d05/EthMpip.ini", GetEthMapFilePath(QStringLiteral("001a2b3c4d05")));
  EXPECT_TRUE(QDir(Folder() + "Project/p1/001a2b3c4d05").exists());
  // The project's map replaces the built-in entries: slot 0 becomes 10 instead of 255, and the ID
  // of entry 17 becomes 40 + 17 = 57 instead of 17.
  ctx->InitDefaultState();
  EXPECT_EQ(10, ctx->defaultState.ethMap[0].ETHSLOT);
  EXPECT_EQ(57, ctx->defaultState.ethMap[17].ETHID);
}

TEST_F(DefaultState, AutoMapEthTakesSignalInputsInOrder) {
  ctx->AutoMapEth();  // no current machine: nothing
  MachineRecord& m = AddMachine("192.168.1.5", 0, true);
  MachineState& s = m.state;
  // The last two arguments are the signal size; an input set without them counts as having no
  // signal.
  SetInput(s, 0, 1, 0, 3, 1920, 1080);
  SetInput(s, 1, 1, 1, 3);              // no signal
  SetInput(s, 2, 1, 2, 5, 3840, 2160);  // DisplayPort
  SetInput(s, 4, 2, 0, 3, 1280, 720);
  SetInput(s, 6, 2, 1, 4, 1920, 1080);
  SetInput(s, 7, 255, 3, 4, 1920, 1080);  // absent
  SetInput(s, 9, 2, 2, 3, 720, 576);
  for (EthEntry& e : s.ethMap) {
    e.ETHONOFF = 1;  // whatever was on before is recomputed
    e.ETHID = 99;
  }
  ctx->AutoMapEth();
  // Slot, index and area of the inputs taken: 0, 2, 4, 6 and 9. Inputs without a signal or a board
  // leave no gap, so these five fill entries 0 to 4.
  const uint8_t expected[5][3] = {{1, 0, 0}, {1, 2, 2}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}};
  for (int j = 0; j < 18; ++j) {
    SCOPED_TRACE(j);
    const EthEntry& e = s.ethMap[j];
    EXPECT_EQ(j, e.ETHID);
    if (j < 5) {
      EXPECT_EQ(1, e.ETHONOFF);
      EXPECT_EQ(expected[j][0], e.ETHSLOT);
      EXPECT_EQ(expected[j][1], e.ETHINDEX);
      EXPECT_EQ(expected[j][2], e.ETHAREA);
    } else if (j == 8 || j == 17) {
      EXPECT_EQ(1, e.ETHONOFF);
      EXPECT_EQ(255, e.ETHSLOT);
      EXPECT_EQ(255, e.ETHINDEX);
    } else {
      EXPECT_EQ(0, e.ETHONOFF);
    }
  }
}

TEST_F(DefaultState, TransitionTimeIsClampedToOneSecond) {
  struct Case {
    const char* line;
    // Both limits, 0.1 and 5, are accepted. A value outside them becomes 1 and not the nearer
    // limit: 7 gives 1, not 5. Text that starts with a number counts up to where the number ends,
    // so " 3.5s" gives 3.5; no number, nan or a missing key gives 1.
    float seconds;
  } cases[] = {{"TIME=0.05", 1.0f}, {"TIME=7", 1.0f},   {"TIME=0.1", 0.1f},     {"TIME=5", 5.0f},
               {"TIME=2.5", 2.5f},  {"TIME=abc", 1.0f}, {"TIME= 3.5s", 3.5f},   {"TIME=nan", 1.0f},
               {"OTHER=2", 1.0f},   {"TIME=-2", 1.0f},  {"TIME=5.0000001", 5.0f}};  // stored as a float first: exactly 5
  int n = 0;
  for (const Case& c : cases) {
    const QString name = QStringLiteral("t%1.Prj").arg(n++);
    WriteFile(name, QByteArray("[DURATIONTIME]\r\n") + c.line + "\r\n");
    CurrentProjectPath = Folder() + name;
    // Cleared each time, so that a result left by the previous case cannot pass for this one.
    ctx->transitionTime = 0;
    ctx->ReadTransitionTime();
    EXPECT_EQ(c.seconds, ctx->transitionTime) << c.line;
  }
  // An empty project path gives the same 1 second as a missing key.
  CurrentProjectPath.clear();
  ctx->ReadTransitionTime();
  EXPECT_EQ(1.0f, ctx->transitionTime);
}

namespace {

// The whole default state of a fresh context as bytes, written from the
// documented offsets and values (every byte not named here is 0).
class StateImage {
 public:
  // The size has to agree with sizeof(MachineState), because the comparison runs over the struct's
  // size and uses the same offsets here. Writes go through at(), which throws on an offset beyond
  // the end.
  StateImage() : bytes_(15704, 0) {}
  void U8(size_t at, uint8_t v) { bytes_.at(at) = v; }
  // Low byte first: 2200 is 0x0898 and is stored as 0x98, 0x08. The image therefore fits a
  // little-endian machine.
  void U16(size_t at, uint16_t v) { U8(at, uint8_t(v)), U8(at + 1, uint8_t(v >> 8)); }
  void U32(size_t at, uint32_t v) { U16(at, uint16_t(v)), U16(at + 2, uint16_t(v >> 16)); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> ExpectedDefaultState() {
  StateImage m;
  // A block takes 1608 bytes, so the second main block starts at 1612 and the main timings follow
  // at 4 + 2 * 1608 = 3220.
  const size_t mainBlocks[2] = {4, 4 + 1608};
  const size_t auxBlocks[2] = {10132, 10132 + 1608};
  const uint8_t ids[8][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {4, 0}, {4, 2}, {5, 0}, {5, 2}};
  for (int pair = 0; pair < 2; ++pair) {
    const bool aux = pair == 1;
    for (size_t base : aux ? auxBlocks : mainBlocks) {
      if (!aux) m.U16(base + 0, 50), m.U16(base + 2, 50);  // brightness, contrast; blending 0
      for (int o = 0; o < 8; ++o) {
        // 8 header bytes, then 44 bytes per output. Output 2 of the second main block is at 1612 +
        // 8 + 88 = 1708.
        const size_t out = base + 8 + 44 * size_t(o);
        m.U8(out + 0, ids[o][0]);
        m.U8(out + 1, ids[o][1]);
        m.U32(out + 4, uint32_t(50 + 1920 * (o % 4)));
        m.U32(out + 8, o < 4 ? 1080 : 2160);
        m.U16(out + 12, 1920);
        m.U16(out + 14, 1080);
        m.U16(out + 24, 1920);
        m.U16(out + 26, 1080);
        m.U8(out + 36, 255);
        m.U8(out + 37, 255);
        m.U8(out + 40, 128);
        m.U8(out + 41, 128);
      }
      const int layers = aux ? 8 : 16;
      const int columns = aux ? 4 : 8;
      for (int l = 0; l < layers; ++l) {
        // Layers begin after the header and the eight outputs: 8 + 8 * 44 = 360. Each record takes
        // 52 bytes.
        const size_t layer = base + 360 + 52 * size_t(l);
        m.U8(layer + 0, uint8_t(l));
        m.U8(layer + 1, uint8_t(l));
        m.U8(layer + 2, uint8_t(l));
        m.U16(layer + 8, 3840);
        m.U16(layer + 10, 3840);
        m.U32(layer + 16, uint32_t(800 * (l % columns)));
        m.U32(layer + 20, l < columns ? 1080 : 2160);
        m.U32(layer + 24, 800);
        m.U32(layer + 28, 600);
        m.U8(layer + 34, 255);  // opaque
        m.U8(layer + 37, 255);  // key 0 maxima
        m.U8(layer + 39, 255);
        m.U8(layer + 41, 255);
      }
    }
  }
  for (int o = 0; o < 8; ++o) {
    const size_t timing = 3220 + 22 * size_t(o);
    m.U16(timing + 0, 2200);
    m.U16(timing + 2, 1920);
    m.U16(timing + 10, 1270);
    m.U16(timing + 12, 1080);
    m.U16(timing + 20, 10);
  }
  // Twelve records of 10 bytes end at 3636, where the inputs begin; only their first byte is not
  // 0.
  for (int b = 0; b < 12; ++b) m.U8(3516 + 10 * size_t(b), 255);
  for (int i = 0; i < 40; ++i) {
    // 40 inputs of 156 bytes end at 3636 + 6240 = 9876, the start of the ETH map. A change to the
    // size of one record moves the offsets of all that follow.
    const size_t in = 3636 + 156 * size_t(i);
    m.U8(in + 0, 255);
    m.U8(in + 1, 255);
    m.U8(in + 2, 14);
    m.U16(in + 6, 128);
    m.U16(in + 8, 128);
    for (size_t k = 0; k < 2; ++k) {
      m.U16(in + 38 + 2 * k, 1920);
      m.U16(in + 42 + 2 * k, 1080);
      m.U16(in + 46 + 2 * k, 6000);
    }
  }
  for (int e = 0; e < 18; ++e) {
    const size_t eth = 9876 + 14 * size_t(e);
    m.U8(eth + 0, 255);
    m.U8(eth + 1, 255);
    m.U8(eth + 2, e == 8 || e == 17 ? 1 : 0);
    m.U8(eth + 12, uint8_t(e));
  }
  // One record takes 12 bytes; byte 5 is not written and so is expected to be 0.
  auto info = [&m](size_t at, uint32_t kind) {
    m.U32(at, kind);
    m.U8(at + 4, 255);
    m.U16(at + 6, 255);
    m.U16(at + 8, 255);
    m.U16(at + 10, 255);
  };
  // One control record, then six output and ten input records, back to back: 15440 + 12 = 15452,
  // and 15452 + 6 * 12 = 15524.
  info(15440, 0);
  for (int k = 0; k < 6; ++k) info(15452 + 12 * size_t(k), 1);
  for (int k = 0; k < 10; ++k) info(15524 + 12 * size_t(k), 2);
  return m.Bytes();
}

}  // namespace

TEST_F(DefaultState, FreshDefaultStateMatchesItsByteImage) {
  const std::vector<uint8_t> expected = ExpectedDefaultState();
  std::vector<uint8_t> actual(sizeof(MachineState));
  // The raw bytes are compared, so any padding inside the struct has to be 0 as well.
  std::memcpy(actual.data(), static_cast<const void*>(&ctx->defaultState), actual.size());
  int reported = 0;
  for (size_t at = 0; at < actual.size() && reported < 10; ++at) {
    // From 13840 to 15440 lie 40 records of 40 bytes, and bytes 24 to 31 of each are left out of
    // the comparison. In the first record these are 13864 to 13871.
    const bool labelHandle = at >= 13840 && at < 15440 && (at - 13840) % 40 >= 24 && (at - 13840) % 40 < 32;
    if (!labelHandle && actual[at] != expected[at]) {
      // Reporting stops after ten differences, since one shifted field can make very many bytes
      // differ.
      ++reported;
      ADD_FAILURE() << "byte " << at << " is " << int(actual[at]) << ", expected " << int(expected[at]);
    }
  }
}
