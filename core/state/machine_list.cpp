// The machine list: its order, its records by handle, and the lookups of the system context.
#include "core/state/machine_list.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "core/device/net_utils.h"
#include "core/system_context.h"
#include "core/text/text_utils.h"

// Keeps the machine records in IP text order and answers the system context's lookups over them.
// The sorted flag tells Insert whether its binary search can rely on the present order or a full
// sort must come first. The lookups walk the list from the front and return the first match, so
// list order decides between duplicates. Lookups for the current machine go from the record marked
// current to its state, then to the block that is not on program, and last to an output or its
// blend. Returned pointers lead into the list's own records, so writing through them changes the
// list.
bool CompareMachineIp(const MachineRecord& a, const MachineRecord& b) {
  // Texts are NUL-terminated inside their 16 bytes; a full 16-byte text
  // without a NUL ends at the array's end.
  const auto* x = reinterpret_cast<const unsigned char*>(a.ipText);
  const auto* y = reinterpret_cast<const unsigned char*>(b.ipText);
  for (size_t i = 0; i < sizeof a.ipText; ++i) {
    if (x[i] != y[i]) return x[i] < y[i];
    // Both bytes are equal here, so a NUL means both texts end together. Bytes behind it are
    // leftovers and must not affect the order. Equal texts give false, as the standard sort and
    // search require of a comparison.
    if (x[i] == 0) return false;
  }
  return false;
}

namespace {
bool CompareHandles(const std::unique_ptr<MachineRecord>& a, const std::unique_ptr<MachineRecord>& b) {
  return CompareMachineIp(*a, *b);
}
}  // namespace

// Makes new records, so references into this list's former records end here. The copy is complete
// before it replaces the handles, so a failed allocation leaves the list as it was.
MachineList& MachineList::operator=(const MachineList& other) {
  AssertUiThread();
  if (this == &other) return *this;
  Handles copy;
  copy.reserve(other.handles_.size());
  for (const auto& h : other.handles_) copy.push_back(std::make_unique<MachineRecord>(*h));
  handles_ = std::move(copy);
  sorted_ = other.sorted_;
  return *this;
}

void MachineList::clear() {
  AssertUiThread();
  handles_.clear();
  // An empty list counts as sorted, which spares the next Insert a sort.
  sorted_ = true;
}

void MachineList::resize(std::size_t n) {
  AssertUiThread();
  // Used for shrinking only: growing the vector this way would append null handles, which the
  // iterators and operator[] dereference unchecked.
  if (n < handles_.size()) handles_.resize(n);
  while (handles_.size() < n) handles_.push_back(std::make_unique<MachineRecord>());
  // New records carry no address yet and are filled in place later, so the order is unknown. The
  // flag also drops after a mere shrink, which costs one extra sort at the next Insert.
  sorted_ = false;
}

MachineRecord& MachineList::push_back(MachineRecord record) {
  AssertUiThread();
  handles_.push_back(std::make_unique<MachineRecord>(std::move(record)));
  // A single record is in order by itself; a longer list counts as unsorted even if the new record
  // happens to fit at the end.
  sorted_ = handles_.size() == 1;
  return *handles_.back();
}

MachineRecord& MachineList::Insert(MachineRecord record) {
  AssertUiThread();
  // The binary search below is valid only on a sorted range, and push_back, resize or MarkUnsorted
  // may have left the list out of order.
  if (!sorted_) Sort();
  auto handle = std::make_unique<MachineRecord>(std::move(record));
  // With texts ending in .1, .1 and .3, a new .1 goes to position 2, where appending it and
  // sorting stably would also put it.
  const auto at = std::upper_bound(handles_.begin(), handles_.end(), handle, CompareHandles);
  // Later handles shift by one, so indexes and iterators held by a caller no longer fit, while
  // record references do.
  return **handles_.insert(at, std::move(handle));
}

void MachineList::Sort() {
  AssertUiThread();
  std::stable_sort(handles_.begin(), handles_.end(), CompareHandles);
  sorted_ = true;
}

void SortMachineList(MachineList& machines) { machines.Sort(); }

namespace zeb {

// The buffer has 17 zeroed bytes, so a text that fills all 16 bytes of the record still ends in a
// NUL.
bool LastOctetOfRecordIp(const char (&ipText)[16], int& octet) {
  char text[sizeof ipText + 1] = {};
  std::memcpy(text, ipText, sizeof ipText);
  return LastOctetOfIpText(text, octet);
}

bool LastOctetOfIpText(const char* ipText, int& octet) {
  if (!ipText) return false;
  const QString text = QString::fromLatin1(ipText);
  // This test must come before parts[3] is read, since it ensures that there are four parts. On
  // failure octet keeps its former value.
  if (!IsIpv4Text(text)) return false;
  QStringList parts;
  SplitString(text, u'.', parts);
  // The leading number of the fourth part: leading blanks, a sign, digits.
  const QString& last = parts[3];
  qsizetype i = 0;
  while (i < last.size() && (last[i] == u' ' || last[i] == u'\t')) ++i;
  bool negative = false;
  // The sign is stepped over whether it is plus or minus, so "-5" gives -5 and "+7" gives 7.
  if (i < last.size() && (last[i] == u'-' || last[i] == u'+')) negative = last[i++] == u'-';
  int value = 0;
  // Stops at the first character that is no digit: "25a" goes 2, 25 and ends there. The range is
  // not limited to 255.
  for (; i < last.size() && last[i] >= u'0' && last[i] <= u'9'; ++i) value = value * 10 + (last[i].unicode() - u'0');
  octet = negative ? -value : value;
  return true;
}

}  // namespace zeb

namespace {

QString MacText(const uint8_t mac[6]) {
  return QString::asprintf("%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

// The IP text of a record, bounded to its 16 bytes.
QByteArray IpBytes(const char (&text)[16]) { return QByteArray(text, int(strnlen(text, sizeof text))); }

MachineRecord* FindByLastOctet(MachineList& machines, int octet) {
  for (MachineRecord& record : machines) {
    int value = 0;
    if (zeb::LastOctetOfRecordIp(record.ipText, value) && value == octet) return &record;
  }
  return nullptr;
}

// The edited block of a pair: the one that is not on program.
int EditedBlock(int32_t programBlock) {
  if (programBlock == 0) return 1;
  if (programBlock == 1) return 0;
  return -1;
}

// Position i names both the output and its board, so the two arrays must stay parallel. An output
// whose board is not acknowledged is passed over even when its id matches.
int FindOutputPosition(const MachineState& state, const DisplayBlock& block, uint16_t outputId) {
  for (int i = 0; i < DisplayBlock::kOutputs; ++i) {
    if (block.outputs[i].OutputId() == outputId && state.boards[i].OPBOARDACKED != 0) return i;
  }
  return -1;
}

}  // namespace

MachineRecord* CSystemContext::GetCurrentRecord() {
  for (MachineRecord& record : machines)
    if (record.current) return &record;
  return nullptr;
}

// Copies the whole record, so changes to the copy do not reach the list. Without a current machine
// the caller's record is untouched.
bool CSystemContext::GetCurrentMachine(MachineRecord& record) {
  MachineRecord* current = GetCurrentRecord();
  if (!current) return false;
  record = *current;
  return true;
}

MachineState* CSystemContext::GetCurrentState() {
  MachineRecord* current = GetCurrentRecord();
  return current ? &current->state : nullptr;
}

QString CSystemContext::GetCurrentMachineIp() {
  MachineRecord* current = GetCurrentRecord();
  return current ? QString::fromLatin1(IpBytes(current->ipText)) : QString();
}

QString CSystemContext::GetCurrentMacText() {
  MachineRecord* current = GetCurrentRecord();
  return current ? MacText(current->mac) : QString();
}

LinkTable* CSystemContext::GetCurrentLinkTable() {
  MachineRecord* current = GetCurrentRecord();
  return current ? &current->linkTable : nullptr;
}

// The result is -1 without a current machine and also when the program block is neither 0 nor 1,
// so test it before using it as an index.
int CSystemContext::GetMainPreviewBlock() {
  MachineState* state = GetCurrentState();
  return state ? EditedBlock(state->mainProgramBlock) : -1;
}

int CSystemContext::GetAuxPreviewBlock() {
  MachineState* state = GetCurrentState();
  return state ? EditedBlock(state->auxProgramBlock) : -1;
}

MachineState* CSystemContext::GetStateByIp(const char* ipText) {
  if (!ipText) return nullptr;
  for (MachineRecord& record : machines)
    if (strcasecmp(IpBytes(record.ipText).constData(), ipText) == 0) return &record.state;
  return nullptr;
}

MachineState* CSystemContext::GetStateByIpExact(const char* ipText) {
  if (!ipText) return nullptr;
  for (MachineRecord& record : machines)
    if (std::strcmp(IpBytes(record.ipText).constData(), ipText) == 0) return &record.state;
  return nullptr;
}

QString CSystemContext::GetMachineNameByIp(const char* ipText) {
  if (!ipText) return QString();
  for (MachineRecord& record : machines)
    if (strcasecmp(IpBytes(record.ipText).constData(), ipText) == 0) return record.displayName;
  return QString();
}

MachineState* CSystemContext::GetStateByLastOctet(int octet) {
  MachineRecord* record = FindByLastOctet(machines, octet);
  return record ? &record->state : nullptr;
}

// The pointer leads into the record itself: it is valid only as long as the record is, and its
// text changes with it.
const char* CSystemContext::GetIpByLastOctet(int octet) {
  MachineRecord* record = FindByLastOctet(machines, octet);
  // Hand out the record's text only when it ends inside its 16 bytes.
  if (!record || !std::memchr(record->ipText, 0, sizeof record->ipText)) return "";
  return record->ipText;
}

QString CSystemContext::GetMacTextByLastOctet(int octet) {
  MachineRecord* record = FindByLastOctet(machines, octet);
  return record ? MacText(record->mac) : QString();
}

uint32_t CSystemContext::GetWatchdogTimerByLastOctet(int octet) {
  MachineRecord* record = FindByLastOctet(machines, octet);
  return record ? record->watchdogTimerId : 0;
}

MachineState* CSystemContext::GetStateByMachineNumber(int number) {
  for (MachineRecord& record : machines)
    if (record.number == number) return &record.state;
  return nullptr;
}

namespace {

// The output with that id in the edited block of a Main or AUX pair of the
// current machine, with its position in the block; null when there is none.
DisplayBlock* FindEditedOutput(const MachineState& state, DisplayBlock (&pair)[2], int block, uint16_t outputId,
                               int& position) {
  // A block of -1 would index in front of the pair.
  if (block < 0) return nullptr;
  const int i = FindOutputPosition(state, pair[block], outputId);
  if (i < 0) return nullptr;
  position = i;
  return &pair[block];
}

}  // namespace

OutputRecord* CSystemContext::FindMainOutput(uint16_t outputId, int& position) {
  MachineState* state = GetCurrentState();
  if (!state) return nullptr;
  DisplayBlock* b = FindEditedOutput(*state, state->mainBlocks, GetMainPreviewBlock(), outputId, position);
  return b ? &b->outputs[position] : nullptr;
}

// Blends share the index of their outputs: an output found at position 2 has its blend in
// blends[2] of the same block.
BlendRecord* CSystemContext::FindMainOutputBlend(uint16_t outputId, int& position) {
  MachineState* state = GetCurrentState();
  if (!state) return nullptr;
  DisplayBlock* b = FindEditedOutput(*state, state->mainBlocks, GetMainPreviewBlock(), outputId, position);
  return b ? &b->blends[position] : nullptr;
}

OutputRecord* CSystemContext::FindAuxOutput(uint16_t outputId, int& position) {
  MachineState* state = GetCurrentState();
  if (!state) return nullptr;
  DisplayBlock* b = FindEditedOutput(*state, state->auxBlocks, GetAuxPreviewBlock(), outputId, position);
  return b ? &b->outputs[position] : nullptr;
}

BlendRecord* CSystemContext::FindAuxOutputBlend(uint16_t outputId, int& position) {
  MachineState* state = GetCurrentState();
  if (!state) return nullptr;
  DisplayBlock* b = FindEditedOutput(*state, state->auxBlocks, GetAuxPreviewBlock(), outputId, position);
  return b ? &b->blends[position] : nullptr;
}

// On a miss, position still receives the first present input as a fallback, or stays unchanged if
// none is present. With inputs 1 and 3 present and no match, the result is false with position 1.
bool CSystemContext::FindInputIndexIn(uint8_t slot, uint8_t index, int& position, const MachineState* state) {
  if (!state) return false;
  int firstPresent = -1;
  for (int i = 0; i < MachineState::kInputs; ++i) {
    const InputRecord& input = state->inputs[i];
    if (!input.IsPresent()) continue;
    if (firstPresent < 0) firstPresent = i;
    if (input.IPBOARDSLOT == slot && input.IPBOARDINDEX == index) {
      position = i;
      return true;
    }
  }
  if (firstPresent >= 0) position = firstPresent;
  return false;
}

bool CSystemContext::FindInputIndex(uint8_t slot, uint8_t index, int& position) {
  return FindInputIndexIn(slot, index, position, GetCurrentState());
}

bool CSystemContext::InputHasSignal(uint8_t slot, uint8_t index) {
  const MachineState* state = GetCurrentState();
  if (!state) return false;
  for (const InputRecord& input : state->inputs)
    if (input.IsPresent() && input.IPBOARDSLOT == slot && input.IPBOARDINDEX == index && input.HasSignal()) return true;
  return false;
}

bool CSystemContext::GetFirstSignalInput(uint8_t& slot, uint8_t& index) {
  const MachineState* state = GetCurrentState();
  if (!state) return false;
  // Entry 0 is the fallback even if it is absent or has no signal, so true says only that a
  // current machine exists.
  const InputRecord* chosen = &state->inputs[0];
  for (const InputRecord& input : state->inputs) {
    if (input.IsPresent() && input.HasSignal()) {
      chosen = &input;
      break;
    }
  }
  slot = chosen->IPBOARDSLOT;
  index = chosen->IPBOARDINDEX;
  return true;
}

// 3840x2160 gives 2, 2560x1600 and 3840x1080 give 1, and 1920x1080 gives 0; a width of exactly
// 2304 still gives 0.
int CSystemContext::GetResolutionClass(uint16_t width, uint16_t height) {
  if (width == 3840 && height == 2160) return 2;
  return width > 2304 ? 1 : 0;
}
