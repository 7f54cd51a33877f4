// The project file: the writer against a file made by hand from the format's
// tables, reading back, refusal of a file of other boards, missing keys,
// the locale, and a writer killed in the middle.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

#include <clocale>
#include <csignal>
#include <functional>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/files/project_file.h"
#include "core/files/project_format.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/permission_checks.h"
#include "tests/support/special_files.h"

namespace {

// The values of make_expected_project.py: kind names the table, n the block
// (EDID entry, pre-crop window), r the record, row the field's row.
int64_t Byte(int kind, int n, int r, int row) { return (kind * 31 + n * 17 + r * 7 + row * 3) % 256; }
int64_t Word(int kind, int n, int r, int row) { return (kind * 1000 + n * 500 + r * 37 + row * 11) % 65536; }
int64_t Dword(int kind, int n, int r, int row) { return -(kind * 100000 + n * 10000 + r * 100 + row); }

template <typename T>
using Setter = std::function<void(T&, int kind, int n, int r, int row)>;

#define B(field) [](auto& x, int k, int n, int r, int row) { x.field = uint8_t(Byte(k, n, r, row)); }
#define W(field) [](auto& x, int k, int n, int r, int row) { x.field = uint16_t(Word(k, n, r, row)); }
#define D(field) [](auto& x, int k, int n, int r, int row) { x.field = int32_t(Dword(k, n, r, row)); }

// The rows of each table, in the order of the format, by record member.
const std::vector<Setter<BoardSlot>> kBoardRows = {B(OPBOARDSLOT), B(OPBOARDINDEX), B(OPBOARDTYPE),
                                                   B(OPBOARDACKED), B(OPBOARDID),   W(OPBOARDFPGAVER)};
const std::vector<Setter<InputRecord>> kInputRows = {
    B(IPBOARDSLOT),       B(IPBOARDINDEX),      B(IPBOARDTYPE),       W(IPBOARDBRIGHTNESS), W(IPBOARDCONTRAST),
    W(IPBOARDSATURATION), B(IPBOARDCAPONOFF),   W(IPBOARDCAPHS),      W(IPBOARDCAPVS),      W(IPBOARDCAPHACT),
    W(IPBOARDCAPVACT),    W(IPBOARDCAPHACTORG), W(IPBOARDCAPVACTORG), W(IPBOARDCAPHACTSTD), W(IPBOARDCAPVACTSTD),
    B(IPBOARDID),         B(IPBOARD4KPort)};
const std::vector<Setter<PreCropWindow>> kWindowRows = {B(IPBOARD4KSLOT), W(IPBOARD4KHS),        W(IPBOARD4KVS),
                                                        W(IPBOARD4KHACT), W(IPBOARD4KVACT),       W(IPBOARD4KSTANDHACT),
                                                        W(IPBOARD4KSTANDVACT)};
const std::vector<Setter<OutputRecord>> kOutputRows = {
    B(OPBOARDSLOT),  B(OPBOARDINDEX), D(OUTPUTHS),     D(OUTPUTVS),     W(OUTPUTHACT),  W(OUTPUTVACT),  W(OUTPUTDISPHS),
    W(OUTPUTDISPVS), W(OUTPUTDISPHACT), W(OUTPUTDISPVACT), W(OPPANELHACT), W(OPPANELVACT), B(OPPANELINDEX),
    D(OPLOGOINFO),   B(OPBKG_R),      B(OPBKG_G),      B(OPBKG_B),      B(OUTPUTONOFF), B(OPBRIGHTNESS), B(OPCONTRAST)};
const std::vector<Setter<LayerRecord>> kLayerRows = {
    B(VSKEY),   B(VSBOARDSLOT), B(VSBOARDINDEX), B(VSAREA),   B(VSZOOMONOFF), W(VSZOOMHS), W(VSZOOMVS),
    W(VSZOOMHACT), W(VSZOOMVACT), W(VSZOOMHORG), W(VSZOOMVORG), D(VSHS),   D(VSVS),      D(VSHACT),
    D(VSVACT),  B(VSONOFF),     B(VSALPHA),      B(VSCOLORKEYONOFF), B(VSRMIN), B(VSRMAX), B(VSGMIN),
    B(VSGMAX),  B(VSBMIN),      B(VSBMAX),       B(VSCOLORKEY1ONOFF), B(VSR1MIN), B(VSR1MAX), B(VSG1MIN),
    B(VSG1MAX), B(VSB1MIN),     B(VSB1MAX)};

constexpr int kFourKInput = 3;

// The fixed state of the hand-made file: a 40-input machine, input 3 of type 12.
void FillFixedState(MachineState& s) {
  s.mainProgramBlock = -7;
  s.auxProgramBlock = 3;
  for (int b = 0; b < 12; ++b)
    for (size_t row = 0; row < kBoardRows.size(); ++row) kBoardRows[row](s.boards[b], 1, 0, b, int(row) + 1);
  for (int i = 0; i < 40; ++i) {
    InputRecord& in = s.inputs[i];
    for (size_t row = 0; row < kInputRows.size(); ++row) kInputRows[row](in, 2, 0, i, int(row) + 1);
    in.IPBOARDTYPE = i == kFourKInput ? 12 : 1;
    in.IPBOARDEDIDSLOT = uint8_t(Byte(3, 0, i, 18));
    in.IPBOARDEDIDINDEX = uint8_t(Byte(3, 0, i, 19));
    for (int k = 0; k < 2; ++k) {
      uint16_t* edid[8] = {in.IPBOARD_EDIDGAMMA, in.IPBOARD_EDIDHACT,   in.IPBOARD_EDIDVACT,  in.IPBOARD_EDIDFPS,
                           in.IPBOARD_EDIDHTOTAL, in.IPBOARD_EDIDVTOTAL, in.IPBOARD_EDIDHSYNC, in.IPBOARD_EDIDVSYNC};
      for (int e = 0; e < 8; ++e) edid[e][k] = uint16_t(Word(3, k, i, 20 + e));
    }
    for (int q = 0; q < 4; ++q)
      for (size_t row = 0; row < kWindowRows.size(); ++row)
        kWindowRows[row](in.preCrop[q], 4, q, i, 28 + int(row));
  }
  for (int aux = 0; aux < 2; ++aux)
    for (int n = 0; n < 2; ++n) {
      DisplayBlock& d = aux ? s.auxBlocks[n] : s.mainBlocks[n];
      const int hk = aux ? 15 : 5, ok = aux ? 16 : 6, lk = aux ? 17 : 7;
      d.OPBRIGHTNESS = uint16_t(Word(hk, n, 0, 1));
      d.OPCONTRAST = uint16_t(Word(hk, n, 0, 2));
      d.EDGEBLENDONOFF = uint16_t(Word(hk, n, 0, 3));
      for (int o = 0; o < 8; ++o)
        for (size_t row = 0; row < kOutputRows.size(); ++row) kOutputRows[row](d.outputs[o], ok, n, o, int(row) + 1);
      for (int l = 0; l < 16; ++l)
        for (size_t row = 0; row < kLayerRows.size(); ++row) kLayerRows[row](d.layers[l], lk, n, l, int(row) + 1);
    }
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The first line where two texts differ, for a readable failure.
std::string FirstDifference(const QByteArray& a, const QByteArray& b) {
  const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
  for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
    const QByteArray l = i < x.size() ? x[i] : "<end>", r = i < y.size() ? y[i] : "<end>";
    if (l != r) return "line " + std::to_string(i + 1) + ": expected '" + l.toStdString() + "' got '" + r.toStdString() + "'";
  }
  return "same";
}

class ProjectFile : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    AddMachine("10.0.0.0", 0);  // a machine at .0 must not fill free group places
    AddMachine("10.0.0.22", 0x22);
    AddMachine("10.0.0.21", 0x21, true, true);
    for (MachineRecord& r : ctx->machines) {
      const uint8_t mac[6] = {0x02, 0, 0, 0, 0, uint8_t(r.number)};
      std::memcpy(r.mac, mac, 6);
    }
    FillFixedState(Current());
    ctx->transitionTime = 2.5f;
    ctx->groupMembers[1][0] = 21;
    ctx->groupMembers[1][1] = 22;
    ctx->groupMembers[3][5] = 99;
    common.presetMain[5] = 1;
    common.presetMain[12] = 1;
    common.presetMain[13] = 2;  // only 1 marks main data
    common.presetAux[5] = 2;
    common.presetAux[6] = 1;    // only 2 marks AUX data
    common.inputNames[0] = QString::fromUtf8("B\xc3\xbchne");
    common.inputNames[7] = QStringLiteral("Camera 2");
    path = Folder() + "Show.Prj";
  }
  MachineState& Current() { return *ctx->GetCurrentState(); }
  QByteArray Expected() { return ReadAll(QStringLiteral(ZEB_SOURCE_DIR "/tests/core/files/data/expected_project.Prj")); }

  ProjectCommonData common;
  QString path;
};

TEST_F(ProjectFile, WriterMatchesTheHandMadeFile) {
  // Over a longer old file: nothing of it may remain.
  WriteFile("Show.Prj", QByteArray(300000, 'x'));
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, path, nullptr, common));
  const QByteArray got = ReadAll(path);
  const QByteArray expected = Expected();
  ASSERT_EQ(3698, expected.count("\r\n"));  // 3,665 + 28 (4K input) + 3 flags + 2 names
  EXPECT_EQ(expected, got) << FirstDifference(expected, got);
  // No byte-order mark, no bare LF, no NUL.
  EXPECT_TRUE(got.startsWith("[SWDISPCHOICE]\r\n"));
  EXPECT_EQ(got.count('\n'), got.count("\r\n"));
  EXPECT_FALSE(got.contains('\0'));
}

TEST_F(ProjectFile, NoStateCreatesAnEmptyProjectButNeverEmptiesOne) {
  ctx->machines.clear();  // no current machine
  ASSERT_EQ(ProjectWriteResult::NoState, WriteProjectFile(*ctx, path, nullptr, common));
  EXPECT_EQ(QByteArray("\xFF\xFE"), ReadAll(path));
  WriteFile("Show.Prj", "[SWDISPCHOICE]\r\nSWDISPCHOICE=1\r\n");
  EXPECT_EQ(ProjectWriteResult::NoState, WriteProjectFile(*ctx, path, nullptr, common));
  EXPECT_EQ(QByteArray("[SWDISPCHOICE]\r\nSWDISPCHOICE=1\r\n"), ReadAll(path));
  // A folder that does not exist: nothing is made, the caller learns it.
  EXPECT_EQ(ProjectWriteResult::Failed, WriteProjectFile(*ctx, Folder() + "none/x.Prj", nullptr, common));
  EXPECT_FALSE(QFile::exists(Folder() + "none"));
}

// A save that fails leaves no file it made: a disk that fills up at the first
// bytes, a folder that takes no new file. Nothing else is left in the folder either.
TEST_F(ProjectFile, AFailedFirstWriteLeavesNoFile) {
  const QString fresh = Folder() + "Preset-6.prt";
  const QStringList before = QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  {
    zeb::test::ScopedFileSizeLimit full(1024);
    ASSERT_TRUE(full.Ok());
    EXPECT_EQ(ProjectWriteResult::Failed, WriteProjectFile(*ctx, fresh, nullptr, common));
  }
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_EQ(before, QDir(Folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

  const QString locked = Folder() + "Locked";
  ASSERT_TRUE(QDir().mkdir(locked));
  ASSERT_EQ(0, ::chmod(QFile::encodeName(locked).constData(), 0555));
  {
    zeb::test::ScopedPermissionChecks checks;
    if (checks.Binding()) {
      EXPECT_EQ(ProjectWriteResult::Failed, WriteProjectFile(*ctx, locked + "/Preset-6.prt", nullptr, common));
    }
  }
  ::chmod(QFile::encodeName(locked).constData(), 0755);
  EXPECT_TRUE(QDir(locked).isEmpty());
}

// The writer keeps the readers' bound: a text that ends at the bound is
// written and read back; one byte more is not written, and the old file stays.
TEST_F(ProjectFile, TheWriterNeverMakesAFileItsReadersRefuse) {
  common.inputNames = {};
  common.inputNames[0] = QStringLiteral("n");
  const qsizetype oneChar = FormatProjectFile(Current(), common).size();
  common.inputNames[0] = QString(int(kProjectFileBound - oneChar + 1), QLatin1Char('n'));
  ASSERT_EQ(kProjectFileBound, FormatProjectFile(Current(), common).size());
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFileTo(path, &Current(), common));
  MachineState snapshot = Current();
  EXPECT_TRUE(ReadPresetFile(path, snapshot));
  EXPECT_EQ(ProjectReadResult::Applied, ReadProjectFile(*ctx, path));

  const QByteArray kept = ReadAll(path);
  common.inputNames[0] += QLatin1Char('n');
  EXPECT_EQ(ProjectWriteResult::Failed, WriteProjectFileTo(path, &Current(), common));
  EXPECT_EQ(kept, ReadAll(path));
  EXPECT_EQ(ProjectWriteResult::Failed, WriteProjectFileTo(Folder() + "New.Prj", &Current(), common));
  EXPECT_FALSE(QFile::exists(Folder() + "New.Prj"));
}

TEST_F(ProjectFile, ReadBackRoundTripsAndKeepsTheMachinesOwnParts) {
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, path, nullptr, common));
  const MachineState written = Current();
  // Change what the file holds and what it must not touch.
  MachineState& s = Current();
  s.mainBlocks[1].OPBRIGHTNESS = 1;
  s.mainBlocks[0].outputs[1].OPBRIGHTNESS = 2;
  s.auxBlocks[0].outputs[2].OUTPUTHS = 5;
  s.auxBlocks[0].outputs[2].OUTPUTDISPHS = 6;
  s.inputs[kFourKInput].preCrop[2].IPBOARD4KHACT = 7;
  s.mainProgramBlock = 1;
  s.auxProgramBlock = 0;
  s.ethMap[4].ETHSLOT = 9;
  s.auxLoop.auxLoopFlag[1] = 1;
  s.mainBlocks[0].blends[3].curveHeader[0] = 0x5A;
  s.auxBlocks[1].layers[12].VSKEY = 0x33;
  ctx->transitionTime = 1.0f;

  ASSERT_EQ(ProjectReadResult::Applied, ReadProjectFile(*ctx, path));
  EXPECT_FLOAT_EQ(2.5f, ctx->transitionTime);
  const MachineState& after = Current();
  // Every field the file holds comes back, the repeated keys each from its own line.
  EXPECT_EQ(+written.mainBlocks[1].OPBRIGHTNESS, +after.mainBlocks[1].OPBRIGHTNESS);
  EXPECT_EQ(+written.mainBlocks[0].outputs[1].OPBRIGHTNESS, +after.mainBlocks[0].outputs[1].OPBRIGHTNESS);
  EXPECT_EQ(+written.auxBlocks[0].outputs[2].OUTPUTHS, +after.auxBlocks[0].outputs[2].OUTPUTHS);
  EXPECT_EQ(+written.auxBlocks[0].outputs[2].OUTPUTDISPHS, +after.auxBlocks[0].outputs[2].OUTPUTDISPHS);
  EXPECT_EQ(+written.inputs[kFourKInput].preCrop[2].IPBOARD4KHACT, +after.inputs[kFourKInput].preCrop[2].IPBOARD4KHACT);
  // The machine's display choices, ETH map, AUX loop and blending survive; so
  // do AUX layers 8..15, which the file does not hold.
  EXPECT_EQ(1, +after.mainProgramBlock);
  EXPECT_EQ(0, +after.auxProgramBlock);
  EXPECT_EQ(9, after.ethMap[4].ETHSLOT);
  EXPECT_EQ(1, after.auxLoop.auxLoopFlag[1]);
  EXPECT_EQ(0x5A, after.mainBlocks[0].blends[3].curveHeader[0]);
  EXPECT_EQ(0x33, after.auxBlocks[1].layers[12].VSKEY);
  // Writing the opened state again gives the same file, but for the choices.
  Current().mainProgramBlock = written.mainProgramBlock;
  Current().auxProgramBlock = written.auxProgramBlock;
  const QString again = Folder() + "Again.Prj";
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, again, nullptr, common));
  EXPECT_EQ(ReadAll(path), ReadAll(again)) << FirstDifference(ReadAll(path), ReadAll(again));
}

// The file as another program may have saved it reads as the file itself:
// with LF line ends, without the last line end, in UTF-16LE.
TEST_F(ProjectFile, OtherLineEndsAndUtf16ReadTheSame) {
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, path, nullptr, common));
  const QByteArray text = ReadAll(path);
  auto snapshotOf = [&](const QString& file) {
    auto s = std::make_unique<MachineState>();
    EXPECT_TRUE(ReadPresetFile(file, *s));
    return s;
  };
  const auto expected = snapshotOf(path);
  QByteArray lf = text;
  lf.replace("\r\n", "\n");
  const QString wide = QString::fromLatin1(text);
  QByteArray utf16("\xFF\xFE", 2);
  utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
  const struct {
    const char* name;
    QByteArray bytes;
  } forms[] = {{"LF", lf}, {"no last line end", text.chopped(2)}, {"UTF-16LE", utf16}};
  for (const auto& form : forms) {
    WriteFile("Other.Prj", form.bytes);
    const auto got = snapshotOf(Folder() + "Other.Prj");
    EXPECT_EQ(0, std::memcmp(expected.get(), got.get(), sizeof(MachineState))) << form.name;
    ctx->transitionTime = 1.0f;
    EXPECT_EQ(ProjectReadResult::Applied, ReadProjectFile(*ctx, Folder() + "Other.Prj")) << form.name;
    EXPECT_FLOAT_EQ(2.5f, ctx->transitionTime) << form.name;
  }
}

// An open numbers the machine's inputs anew: in list order, a 4K input takes
// four numbers (one per pre-crop window), every other input one.
TEST_F(ProjectFile, AnOpenNumbersTheInputs) {
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, path, nullptr, common));
  for (InputRecord& in : Current().inputs) {
    in.inputNumber = 0xEE;
    for (PreCropWindow& w : in.preCrop) w.partNumber = 0xEE;
  }
  for (InputSlotIndex& e : ctx->inputByNumber) e = InputSlotIndex{};
  ASSERT_EQ(ProjectReadResult::Applied, ReadProjectFile(*ctx, path));
  const MachineState& s = Current();
  const int numbers[] = {0, 1, 2, 3, 7, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(numbers[i], s.inputs[i].inputNumber) << "input " << i;
  for (int q = 0; q < 4; ++q) EXPECT_EQ(3 + q, s.inputs[kFourKInput].preCrop[q].partNumber) << "window " << q;
  EXPECT_EQ(s.inputs[4].IPBOARDSLOT, ctx->inputByNumber[7].slot);
  EXPECT_EQ(s.inputs[4].IPBOARDINDEX, ctx->inputByNumber[7].index);
}

TEST_F(ProjectFile, AFileOfOtherBoardsOrInputsIsRefusedAndChangesNothing) {
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, path, nullptr, common));
  struct Case {
    const char* what;
    std::function<void(MachineState&)> change;
    ProjectReadResult result;
  } cases[] = {
      {"board type in slot 2", [](MachineState& m) { m.boards[2].OPBOARDTYPE ^= 1; }, ProjectReadResult::BoardsDiffer},
      {"board presence in slot 7", [](MachineState& m) { m.boards[7].OPBOARDACKED ^= 1; },
       ProjectReadResult::BoardsDiffer},
      {"input missing on the machine", [](MachineState& m) { m.inputs[9].IPBOARDSLOT = 255; },
       ProjectReadResult::InputsDiffer},
      {"input type", [](MachineState& m) { m.inputs[4].IPBOARDTYPE = 5; }, ProjectReadResult::InputsDiffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillFixedState(Current());
    c.change(Current());
    Current().mainBlocks[0].layers[0].VSHS = 4242;  // differs from the file
    const MachineState before = Current();
    ctx->transitionTime = 0.7f;
    EXPECT_EQ(c.result, ReadProjectFile(*ctx, path));
    EXPECT_EQ(0, std::memcmp(&before, &Current(), offsetof(MachineState, osdLabels)));
    EXPECT_FLOAT_EQ(0.7f, ctx->transitionTime);
  }
  // Boards that differ only in slots 8..11 do not stop the open; those slots take the file's values.
  FillFixedState(Current());
  const uint8_t fileType = Current().boards[10].OPBOARDTYPE;
  Current().boards[10].OPBOARDTYPE ^= 1;
  EXPECT_EQ(ProjectReadResult::Applied, ReadProjectFile(*ctx, path));
  EXPECT_EQ(fileType, Current().boards[10].OPBOARDTYPE);
  // A missing file changes nothing either.
  EXPECT_EQ(ProjectReadResult::NotRead, ReadProjectFile(*ctx, Folder() + "gone.Prj"));
}

// A file beyond the bound of any real project is refused before it is read:
// the open, the preset reader and the line index never see its lines.
TEST_F(ProjectFile, AFileBeyondTheBoundIsRefusedUnread) {
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, path, nullptr, common));
  ASSERT_EQ(0, ::truncate(QFile::encodeName(path).constData(), kProjectFileBound + 1));  // sparse
  Current().mainBlocks[0].layers[0].VSHS = 4242;
  const MachineState before = Current();
  EXPECT_EQ(ProjectReadResult::TooLarge, ReadProjectFile(*ctx, path));
  EXPECT_EQ(0, std::memcmp(&before, &Current(), offsetof(MachineState, osdLabels)));
  MachineState snapshot = before;
  EXPECT_FALSE(ReadPresetFile(path, snapshot));
  zeb::project::ProjectLines lines;
  EXPECT_FALSE(lines.Load(path));
  EXPECT_EQ(0, lines.LineCount());
  // At the bound it is read.
  ASSERT_EQ(0, ::truncate(QFile::encodeName(path).constData(), kProjectFileBound));
  EXPECT_TRUE(lines.Load(path));
}

// Only a regular file is read: a FIFO (never waited on), a link to a device and
// a folder are not, and change nothing.
TEST_F(ProjectFile, OnlyARegularFileIsRead) {
  using zeb::test::SpecialFile;
  const QString fifo = Folder() + "Pipe.Prj", zero = Folder() + "Zero.Prj", folder = Folder() + "Folder.Prj";
  ASSERT_TRUE(zeb::test::MakeSpecialFile(fifo, SpecialFile::fifo));
  ASSERT_TRUE(zeb::test::MakeSpecialFile(zero, SpecialFile::zeroLink));
  ASSERT_TRUE(QDir().mkdir(folder));
  Current().mainBlocks[0].layers[0].VSHS = 4242;
  const MachineState before = Current();
  for (const QString& p : {fifo, zero, folder}) {
    EXPECT_EQ(ProjectReadResult::NotRead, ReadProjectFile(*ctx, p)) << p.toStdString();
    EXPECT_EQ(0, std::memcmp(&before, &Current(), offsetof(MachineState, osdLabels)));
    MachineState snapshot = before;
    EXPECT_FALSE(ReadPresetFile(p, snapshot));
  }
}

TEST_F(ProjectFile, MissingKeysTakeThePreviousValueText) {
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFile(*ctx, path, nullptr, common));
  QByteArray text = ReadAll(path);
  // Remove IPBOARDCAPVS5 (row 9 of input 5): it takes IPBOARDCAPHS5's value text.
  const qsizetype at = text.indexOf("\r\nIPBOARDCAPVS5=") + 2;
  text.remove(at, text.indexOf("\r\n", at) + 2 - at);
  WriteFile("Show.Prj", text);
  MachineState snapshot;
  ASSERT_TRUE(ReadPresetFile(path, snapshot));
  EXPECT_EQ(Word(2, 0, 5, 8), +snapshot.inputs[5].IPBOARDCAPVS);
  // The key after it is found again after the rewind.
  EXPECT_EQ(Word(2, 0, 5, 10), +snapshot.inputs[5].IPBOARDCAPHACT);
  EXPECT_EQ(Dword(17, 1, 7, 15), +snapshot.auxBlocks[1].layers[7].VSVACT);
  // The preset reader stops after the last AUX layer and fills nothing else.
  EXPECT_EQ(0, snapshot.auxBlocks[1].layers[8].VSKEY);
  EXPECT_EQ(0, snapshot.inputs[5].inputNumber);

  // A file with no key at all gives 0 everywhere the reader fills.
  WriteFile("Show.Prj", "\xFF\xFE");
  MachineState filled = Current();
  ASSERT_TRUE(ReadPresetFile(path, filled));
  EXPECT_EQ(0, +filled.mainProgramBlock);
  EXPECT_EQ(0, +filled.boards[3].OPBOARDFPGAVER);
  EXPECT_EQ(0, +filled.auxBlocks[1].outputs[7].OUTPUTDISPVACT);
  EXPECT_EQ(Current().mainBlocks[0].blends[0].curveHeader[0], filled.mainBlocks[0].blends[0].curveHeader[0]);
}

// A long value that every missing key after it takes is read as a number
// once: the characters examined stay in step with the file, in both encodings,
// and every field still gets the value's number.
TEST_F(ProjectFile, AValueTakenByManyMissingKeysIsReadOnce) {
  const std::string digits = "1" + std::string(6136, '7');
  const QByteArray narrow = QByteArray("[SWDISPCHOICE]\r\nSWDISPCHOICE=") + digits.c_str() + "\r\n";
  QByteArray utf16("\xFF\xFE", 2);
  for (char c : narrow) utf16.append(c).append('\0');
  for (const QByteArray& text : {narrow, utf16}) {
    WriteFile("Show.Prj", text);
    MachineState snapshot;
    const uint64_t before = zeb::project::NumberUnitsRead();
    ASSERT_TRUE(ReadPresetFile(path, snapshot));
    EXPECT_LE(zeb::project::NumberUnitsRead() - before, uint64_t(2 * text.size()));
    EXPECT_EQ(2147483647, snapshot.auxBlocks[1].layers[7].VSVACT) << "a missing key takes the value's number";
    EXPECT_EQ(2147483647, snapshot.mainProgramBlock);
  }
}

TEST_F(ProjectFile, ValueConversions) {
  using zeb::project::LeadingInt32;
  using zeb::project::TransitionTimeFromText;
  struct IntCase {
    const char* text;
    uint8_t width;
    int64_t stored;
  } ints[] = {{"300", 1, 44},        {"-1", 2, 65535},    {"-1", 4, -1},      {"  +12x", 2, 12},
              {"abc", 1, 0},         {"", 4, 0},          {"65536", 2, 0},    {"99999999999", 4, 2147483647},
              {"-99999999999", 4, -2147483647 - 1}, {"\t7", 1, 7}, {"4294967296", 4, 2147483647},
              {"123456789", 4, 123456789}, {"12\xC3\xA9", 2, 12}, {"\xC2\xA0" "5", 1, 0}};
  // The text form and the UTF-8 form the file reader uses agree.
  for (const IntCase& c : ints) {
    MachineState s;
    zeb::project::StoreField(s, 0, c.width, LeadingInt32(QString::fromUtf8(c.text)));
    EXPECT_EQ(c.stored, zeb::project::LoadField(s, 0, c.width)) << c.text;
    zeb::project::StoreField(s, 0, c.width, LeadingInt32(std::string_view(c.text)));
    EXPECT_EQ(c.stored, zeb::project::LoadField(s, 0, c.width)) << c.text << " as UTF-8";
  }
  struct TimeCase {
    const char* text;
    float seconds;
  } times[] = {{"0.05", 1.0f}, {"5.5", 1.0f}, {"5", 5.0f},    {"0.1", 0.1f},   {"2.500000", 2.5f},
               {"abc", 1.0f},  {"", 1.0f},    {"nan", 1.0f},  {"1,5", 1.0f},   {" 0.300000", 0.3f},
               {"2.5\xC2\xB0", 2.5f}};
  for (const TimeCase& c : times) {
    EXPECT_FLOAT_EQ(c.seconds, TransitionTimeFromText(QString::fromUtf8(c.text))) << c.text;
    EXPECT_FLOAT_EQ(c.seconds, TransitionTimeFromText(std::string_view(c.text))) << c.text << " as UTF-8";
  }
}

TEST_F(ProjectFile, ACommaLocaleChangesNothing) {
  const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  bool comma = false;
  for (const char* name : candidates)
    if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
      comma = true;
      break;
    }
  const QLocale savedQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  WriteProjectFile(*ctx, path, nullptr, common);
  const QByteArray got = ReadAll(path);
  ctx->transitionTime = 1.0f;
  const ProjectReadResult read = ReadProjectFile(*ctx, path);
  std::setlocale(LC_NUMERIC, saved.c_str());
  QLocale::setDefault(savedQt);
  EXPECT_EQ(Expected(), got) << FirstDifference(Expected(), got);
  EXPECT_EQ(ProjectReadResult::Applied, read);
  EXPECT_FLOAT_EQ(2.5f, ctx->transitionTime);
  if (!comma) GTEST_SKIP() << "no C library locale with a decimal comma is installed (the Qt locale was tested)";
}

// A writer killed at any moment leaves either the old or the new file, never
// a damaged or emptied one.
TEST_F(ProjectFile, AKilledWriterNeverDamagesTheFile) {
  const QByteArray a = FormatProjectFile(Current(), common);
  MachineState other = Current();
  other.mainBlocks[0].layers[3].VSHS = 123456;
  ProjectCommonData otherCommon = common;
  otherCommon.inputNames[9] = QStringLiteral("Stage left");
  const QByteArray b = FormatProjectFile(other, otherCommon);
  ASSERT_EQ(ProjectWriteResult::Written, WriteProjectFileTo(path, &Current(), common));

  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int k = 0;; ++k) WriteProjectFileTo(path, k % 2 ? &Current() : &other, k % 2 ? common : otherCommon);
    }
    usleep(std::uniform_int_distribution<useconds_t>(200, 8000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const QByteArray now = ReadAll(path);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
  // Temporary files of killed writers are the only leftovers; the project reads.
  EXPECT_NE(ProjectReadResult::NotRead, ReadProjectFile(*ctx, path));
}

}  // namespace
