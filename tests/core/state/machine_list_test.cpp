// The machine list: order by IP text, lookups, edited blocks, output and
// input finders, and the context right after construction.
#include <cstring>
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "tests/core/machine_fixture.h"

// In a namespace of its own: the suite's name is also the list's class.
namespace machine_list_test {
using MachineList = MachineFixture;

// Order is decided by characters, not by number: after "192.168.1." the '1' of .10 and .100 comes
// before the '9' of .9, and .10 comes before .100 because it is its prefix.
TEST_F(MachineList, SortsByIpTextBytes) {
  AddMachine("192.168.1.9", 0);
  AddMachine("192.168.1.10", 1);
  AddMachine("192.168.1.100", 2);
  AddMachine("10.0.0.1", 3);
  const char* expected[] = {"10.0.0.1", "192.168.1.10", "192.168.1.100", "192.168.1.9"};
  ASSERT_EQ(4u, ctx->machines.size());
  for (size_t i = 0; i < 4; ++i) EXPECT_STREQ(expected[i], ctx->machines[i].ipText) << i;
}

TEST_F(MachineList, CurrentMachineLookups) {
  // With no current machine, pointers come back null, texts empty and the block number -1, so
  // callers must test for these.
  EXPECT_EQ(nullptr, ctx->GetCurrentState());
  EXPECT_EQ(nullptr, ctx->GetCurrentLinkTable());
  EXPECT_TRUE(ctx->GetCurrentMachineIp().isEmpty());
  EXPECT_TRUE(ctx->GetCurrentMacText().isEmpty());
  EXPECT_EQ(-1, ctx->GetMainPreviewBlock());
  MachineRecord out;
  EXPECT_FALSE(ctx->GetCurrentMachine(out));

  AddMachine("192.168.1.20", 0);
  MachineRecord& current = AddMachine("192.168.1.21", 1, true);
  current.mac[0] = 0xAB;
  current.state.mainProgramBlock = 1;
  EXPECT_EQ(&ctx->machines[1].state, ctx->GetCurrentState());
  EXPECT_EQ(QStringLiteral("192.168.1.21"), ctx->GetCurrentMachineIp());
  // The text is lower-case hex without separators. Only the first byte was changed, so the
  // fixture's remaining bytes 1a2b3c4d01 still follow "ab".
  EXPECT_EQ(QStringLiteral("ab1a2b3c4d01"), ctx->GetCurrentMacText());
  ASSERT_TRUE(ctx->GetCurrentMachine(out));
  EXPECT_EQ(1, out.number);
}

TEST_F(MachineList, EditedBlockIsTheOneNotOnProgram) {
  MachineRecord& m = AddMachine("192.168.1.5", 0, true);
  // There are two blocks, and the edited one is the block that is not on program: program 0 gives
  // 1 and program 1 gives 0. Program values 5 and -1 name no block, so the answer is -1 and not a
  // guess at either block.
  struct Case {
    int32_t program;
    int edited;
  } cases[] = {{0, 1}, {1, 0}, {5, -1}, {-1, -1}};
  for (const Case& c : cases) {
    m.state.mainProgramBlock = c.program;
    m.state.auxProgramBlock = c.program;
    EXPECT_EQ(c.edited, ctx->GetMainPreviewBlock()) << c.program;
    EXPECT_EQ(c.edited, ctx->GetAuxPreviewBlock()) << c.program;
  }
}

TEST_F(MachineList, KeyLookups) {
  AddMachine("192.168.1.7", 0);
  AddMachine("192.168.1.10", 1);
  AddMachine("Host.A.B.C.D", 2);  // not a valid IPv4 text
  AddMachine("fe.ab.cd.ef", 3);   // valid IPv4 text; last octet has no number
  MachineState* s10 = &ctx->machines[0].state;  // ".10" sorts first
  MachineState* s7 = &ctx->machines[1].state;

  EXPECT_EQ(s7, ctx->GetStateByIp("192.168.1.7"));
  EXPECT_EQ(nullptr, ctx->GetStateByIp("192.168.1.70"));
  // Index 3 is the "fe" record, since digits sort before 'H' and capitals before small letters.
  // GetStateByIp ignores letter case; GetStateByIpExact does not.
  EXPECT_EQ(&ctx->machines[3].state, ctx->GetStateByIp("FE.AB.CD.EF"));
  EXPECT_EQ(nullptr, ctx->GetStateByIpExact("FE.AB.CD.EF"));
  EXPECT_EQ(&ctx->machines[3].state, ctx->GetStateByIpExact("fe.ab.cd.ef"));
  EXPECT_EQ(QStringLiteral("K5-2"), ctx->GetMachineNameByIp("192.168.1.10"));
  EXPECT_TRUE(ctx->GetMachineNameByIp("1.2.3.4").isEmpty());

  EXPECT_EQ(s10, ctx->GetStateByLastOctet(10));
  EXPECT_EQ(s7, ctx->GetStateByLastOctet(7));
  EXPECT_STREQ("192.168.1.10", ctx->GetIpByLastOctet(10));
  // A miss gives an empty string here, not null, and the timer lookup below gives 0, so a timer of
  // 0 alone does not prove that the machine exists.
  EXPECT_STREQ("", ctx->GetIpByLastOctet(99));
  EXPECT_EQ(QStringLiteral("001a2b3c4d00"), ctx->GetMacTextByLastOctet(7));
  EXPECT_EQ(3006u, ctx->GetWatchdogTimerByLastOctet(10));
  EXPECT_EQ(0u, ctx->GetWatchdogTimerByLastOctet(11));
  // "ef" converts to 0; the invalid text is never found.
  EXPECT_EQ(&ctx->machines[3].state, ctx->GetStateByLastOctet(0));

  // The key is the number given when the machine was added, not its place in the list: machine 0
  // is .7, which sits at index 1.
  EXPECT_EQ(s7, ctx->GetStateByMachineNumber(0));
  EXPECT_EQ(nullptr, ctx->GetStateByMachineNumber(9));
}

TEST_F(MachineList, LastOctetRule) {
  // A valid text has four non-empty parts, and one closing dot is allowed. The last part is read
  // as a leading number, so "4x" gives 4, "d" gives 0 and "-1" gives -1, but a last part of four
  // characters is refused.
  struct Case {
    const char* text;
    bool valid;
    int octet;
  } cases[] = {
      {"192.168.1.25", true, 25}, {"1.2.3.4.", true, 4},   {"a.b.c.d", true, 0}, {"1.2.3.4x", true, 4},
      {"1..2.3", false, 0},       {"1.2.3", false, 0},     {"1.2.3.4567", false, 0}, {"", false, 0},
      {"1.2.3.4.5", false, 0},
      // A leading number may carry blanks and a sign, as any leading-number read.
      {"1.2.3.+7", true, 7},      {"1.2.3. 7", true, 7},   {"1.2.3.-1", true, -1},   {"1.2.3.+", true, 0},
  };
  for (const Case& c : cases) {
    int octet = -1;
    EXPECT_EQ(c.valid, zeb::LastOctetOfIpText(c.text, octet)) << c.text;
    // The octet is compared only for valid texts; what a refused text leaves in it is not pinned
    // here.
    if (c.valid) {
      EXPECT_EQ(c.octet, octet) << c.text;
    }
  }
  // A record's IP text fills its 16 bytes with no terminating zero: the read
  // stays inside them (the sanitizer build catches a read past the end).
  struct {
    char ipText[16];
    // Lies directly behind the 16 bytes, so a read that ran on would meet more text instead of a
    // zero.
    char after[4];
  } record;
  // Nine characters up to the last dot plus seven digits make exactly 16, which leaves no room for
  // a terminator. The seven-digit last part is refused.
  std::memcpy(record.ipText, "10.20.30.4000000", 16);
  std::memcpy(record.after, ".9\0", 4);
  int octet = -1;
  EXPECT_FALSE(zeb::LastOctetOfRecordIp(record.ipText, octet));
  // Eleven characters, a zero and four more bytes fill the field. The read must stop at the zero,
  // so the trailing letters do not spoil the 40.
  std::memcpy(record.ipText, "10.20.30.40\0zzzz", 16);
  EXPECT_TRUE(zeb::LastOctetOfRecordIp(record.ipText, octet));
  EXPECT_EQ(octet, 40);
}

TEST_F(MachineList, OutputFindersNeedAPresentBoardAndAnEditedBlock) {
  MachineRecord& m = AddMachine("192.168.1.5", 0, true);
  MachineState& s = m.state;
  // The two program blocks differ on purpose: the main finders must look in block 1 and the aux
  // finders in block 0, so mixing up the two settings would show.
  s.mainProgramBlock = 0;  // block 1 is edited
  s.auxProgramBlock = 1;   // block 0 is edited
  // Output id 0x0201 (slot 1, index 2) at position 3 (board absent) and 6 (present).
  for (DisplayBlock* block : {&s.mainBlocks[1], &s.auxBlocks[0]}) {
    block->outputs[3].OPBOARDSLOT = 1;
    block->outputs[3].OPBOARDINDEX = 2;
    block->outputs[6].OPBOARDSLOT = 1;
    block->outputs[6].OPBOARDINDEX = 2;
  }
  // Board and output share a position. Marking only board 6 makes the finders pass over the equal
  // id at position 3, although it comes first.
  s.boards[6].OPBOARDACKED = 1;

  int pos = -1;
  // The id holds the slot in its low byte and the index in its high byte: 1 + 2 * 256 = 0x0201.
  // The blend finders below use the same position in the blends array.
  EXPECT_EQ(&s.mainBlocks[1].outputs[6], ctx->FindMainOutput(0x0201, pos));
  EXPECT_EQ(6, pos);
  EXPECT_EQ(&s.mainBlocks[1].blends[6], ctx->FindMainOutputBlend(0x0201, pos));
  EXPECT_EQ(&s.auxBlocks[0].outputs[6], ctx->FindAuxOutput(0x0201, pos));
  EXPECT_EQ(&s.auxBlocks[0].blends[6], ctx->FindAuxOutputBlend(0x0201, pos));
  pos = -1;
  EXPECT_EQ(nullptr, ctx->FindMainOutput(0x0102, pos));  // bytes swapped
  EXPECT_EQ(-1, pos);

  // A program value other than 0 or 1 leaves no edited block, so the lookup fails although the id
  // and the board are still there.
  s.mainProgramBlock = 5;
  EXPECT_EQ(nullptr, ctx->FindMainOutput(0x0201, pos));
  EXPECT_EQ(nullptr, ctx->FindMainOutputBlend(0x0201, pos));
  s.auxProgramBlock = 2;
  EXPECT_EQ(nullptr, ctx->FindAuxOutput(0x0201, pos));
}

TEST_F(MachineList, InputFinders) {
  MachineRecord& m = AddMachine("192.168.1.5", 0, true);
  MachineState& s = m.state;
  int pos = -7;
  EXPECT_FALSE(ctx->FindInputIndex(2, 0, pos));
  EXPECT_EQ(-7, pos);  // no input present: unchanged
  uint8_t slot = 0, index = 0;
  // True does not mean that a signal was found: with none, slot and index both come back as 255,
  // and the caller has to check them.
  EXPECT_TRUE(ctx->GetFirstSignalInput(slot, index));
  EXPECT_EQ(255, slot);
  EXPECT_EQ(255, index);

  SetInput(s, 3, 2, 0, 3);               // present, no signal
  SetInput(s, 5, 2, 1, 3, 1920, 1080);   // present with signal
  SetInput(s, 7, 255, 4, 3, 1920, 1080); // absent despite its signal

  EXPECT_FALSE(ctx->FindInputIndex(9, 9, pos));
  // A miss still moves the position to the first present input, here 3, and only the return value
  // tells it from a hit. With no input present the position stays as it was, as the -7 above
  // shows.
  EXPECT_EQ(3, pos);  // first present input
  EXPECT_TRUE(ctx->FindInputIndex(2, 1, pos));
  EXPECT_EQ(5, pos);
  EXPECT_FALSE(ctx->FindInputIndex(255, 4, pos));
  // Without a state there is nothing to search, so the same slot and index that were just found
  // now fail.
  EXPECT_FALSE(ctx->FindInputIndexIn(2, 1, pos, nullptr));
  EXPECT_TRUE(ctx->FindInputIndexIn(2, 0, pos, &s));
  EXPECT_EQ(3, pos);

  EXPECT_TRUE(ctx->InputHasSignal(2, 1));
  EXPECT_FALSE(ctx->InputHasSignal(2, 0));
  EXPECT_FALSE(ctx->InputHasSignal(255, 4));
  EXPECT_TRUE(ctx->GetFirstSignalInput(slot, index));
  // Input 3 is present but has no signal and is passed over; input 5, with slot 2 and index 1, is
  // the first that has one.
  EXPECT_EQ(2, slot);
  EXPECT_EQ(1, index);
}

TEST(MachineListStatic, ResolutionClass) {
  // Width alone does not give class 2: 3840x2400 is only class 1. A width of 2304 is still class
  // 0, and one more pixel makes class 1 even at a height of 100.
  struct Case {
    uint16_t w, h;
    int cls;
  } cases[] = {{3840, 2160, 2}, {2560, 1440, 1}, {3840, 2400, 1}, {2304, 1200, 0}, {2305, 100, 1}, {1920, 1080, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.cls, CSystemContext::GetResolutionClass(c.w, c.h)) << c.w << "x" << c.h;
}

TEST_F(MachineList, ContextAfterConstruction) {
  EXPECT_TRUE(ctx->machines.empty());
  EXPECT_EQ(0, ctx->connected);
  EXPECT_EQ(1, ctx->answered);
  EXPECT_EQ(0, ctx->panelReady);
  EXPECT_EQ(0, ctx->panelLocked);
  EXPECT_EQ(1, ctx->mainTakeFlag);
  EXPECT_EQ(2, ctx->auxTakeFlag);
  EXPECT_EQ(0, ctx->tbarPosition);
  EXPECT_EQ(0.0f, ctx->transitionTime);
  EXPECT_EQ(18, ctx->previewChannelCount);
  EXPECT_EQ(0, ctx->previewOn);
  for (const InputSlotIndex& e : ctx->inputByNumber) {
    EXPECT_EQ(255, e.slot);
    EXPECT_EQ(255, e.index);
  }
  EXPECT_EQ(ctx->previewChannels, ctx->GetPreviewChannels());
  // The channels are 0 to 17, so 18 and -1 are the nearest indexes outside; both are refused with
  // 0.
  EXPECT_EQ(0, ctx->FeedPreview(reinterpret_cast<const uint8_t*>("x"), 1, 18));
  EXPECT_EQ(0, ctx->FeedPreview(reinterpret_cast<const uint8_t*>("x"), 1, -1));
}

TEST(SystemContextSingleton, ConcurrentFirstCallsGetOneObject) {
  std::vector<CSystemContext*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // The vector has its full size before the threads start and each thread writes only its own
  // element, so no lock is needed. The index is captured by value because the loop goes on
  // changing it.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &GetSystemContext(); });
  for (std::thread& t : threads) t.join();
  for (CSystemContext* p : seen) EXPECT_EQ(seen[0], p);
}

TEST_F(MachineList, IpTextFillingAllSixteenBytesIsNeverReadPastItsEnd) {
  MachineRecord& m = AddMachine("1.1.1.1", 0);
  std::memcpy(m.ipText, "123.123.123.123.", 16);  // no NUL inside the record
  // The closing dot fills the 16th byte and is allowed, so the octet 123 is found. The text itself
  // cannot be handed out as a C string without a terminator, and the next call gives an empty one.
  EXPECT_EQ(&ctx->machines[0].state, ctx->GetStateByLastOctet(123));
  EXPECT_STREQ("", ctx->GetIpByLastOctet(123));
  EXPECT_EQ(&ctx->machines[0].state, ctx->GetStateByIp("123.123.123.123."));
  // Placing this machine compares its text with the unterminated one. It is a 14-character prefix
  // of that text, so it must sort first.
  AddMachine("123.123.123.12", 1);
  EXPECT_STREQ("123.123.123.12", ctx->machines[0].ipText);
}

TEST_F(MachineList, PreviewSwitchConfiguresAndPausesEveryChannel) {
  ctx->SetPreviewEnabled(true);
  EXPECT_EQ(1, ctx->previewOn);
  for (int i = 0; i < 18; ++i) {
    const CPreviewChannel& ch = ctx->GetPreviewChannels()[i];
    EXPECT_EQ(i, ch.ChannelIndex());
    EXPECT_EQ(352, ch.FrameWidth());
    EXPECT_EQ(240, ch.FrameHeight());
    EXPECT_FALSE(ch.IsPaused());
  }
  // One channel is paused by hand as a probe: if the second switch-on configured the channels
  // again, this one would be running afterwards.
  ctx->GetPreviewChannels()[5].Pause();
  ctx->SetPreviewEnabled(true);  // already on: nothing changes
  EXPECT_TRUE(ctx->GetPreviewChannels()[5].IsPaused());
  ctx->SetPreviewEnabled(false);
  EXPECT_EQ(0, ctx->previewOn);
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(ctx->GetPreviewChannels()[i].IsPaused()) << i;
}

}  // namespace machine_list_test
