#pragma once
// The one system object: keyboards, default state, machine list, link and
// inquiry flags, groups, transition time, key-interpreter state, preview
// channels and the command payload buffer. Reached through GetSystemContext().
#include <QString>

#include <cstdint>
#include <vector>

#include "core/device/send_result.h"
#include "core/panel/key_state.h"
#include "core/preview/preview_channel.h"
#include "core/records/key_record.h"
#include "core/records/machine_record.h"
#include "core/records/machine_state.h"
#include "core/state/machine_list.h"

struct InputSlotIndex {
  uint8_t slot = 255;
  uint8_t index = 255;
};

class CSystemContext {
 public:
  static constexpr int kKeys = 256;
  static constexpr int kControlKeys = 177;
  static constexpr int kPreviewChannels = 18;
  static constexpr int kGroups = 6;
  static constexpr int kGroupPlaces = 16;

  CSystemContext();
  ~CSystemContext();
  CSystemContext(const CSystemContext&) = delete;
  CSystemContext& operator=(const CSystemContext&) = delete;

  // --- Fields, in this order ---
  KeyRecord keys[kKeys]{};
  int32_t tbarPosition = 0;
  int32_t tbarRestEnd = 0;
  MachineState defaultState;
  MachineList machines;
  uint8_t mainPageByteA = 0;
  uint8_t mainPageByteB = 0;
  InputSlotIndex inputByNumber[MachineState::kInputs]{};
  uint8_t previewOn = 0;
  uint8_t inquiryRunning = 0;
  uint8_t videoLinkRequested = 0;
  uint8_t currentInputsNumbered = 0;
  uint8_t otherInputsNumbered = 0;
  QString hostAdapterIp;
  QString videoBoardIp;
  int32_t numberedInputCount = 0;
  int32_t outputBoardCount = 0;
  int32_t inputCount = 0;
  uint8_t ethBoardSeen = 0;
  float transitionTime = 0.0f;
  uint8_t panelReady = 0;
  uint8_t panelLocked = 0;
  uint8_t transitionToggle = 0;
  uint8_t panelToggleA = 0;
  uint8_t panelToggleB = 0;
  uint8_t selectionChanged = 0;
  uint8_t answered = 1;
  int32_t presetKeyMode = 0;
  int32_t layerKeyMode = 0;  // how the layer and input keys act (zeb::kLayerMode*)
  int32_t groupMode = 0;
  zeb::KeyTarget keyGroup = zeb::KeyTarget::None;
  zeb::KeyBus keyScreen = zeb::KeyBus::None;
  int32_t numberEntryTarget = 0;
  int32_t effectKeyMode = 0;
  int32_t presetMainLoad = 0;
  int32_t presetAuxLoad = 0;
  int32_t mainTakeFlag = 1;
  int32_t auxTakeFlag = 2;
  int32_t outputRecordCounts[4]{};
  int32_t currentGroup = 0;
  uint8_t groupOnline[kGroupPlaces]{};
  uint8_t groupMembers[kGroups][kGroupPlaces]{};
  uint8_t takeFlagBytes[2]{};
  uint8_t inputRequery[MachineState::kInputs]{};
  uint16_t firmwareVersions[3]{};
  uint16_t usbKeyboardVersion = 0;
  uint8_t updateMode = 0;
  QString updateDrive;
  int32_t expectedInputCount = 0;
  int32_t connected = 0;
  int32_t presetBank = 0;
  uint8_t preferences[3]{};
  CPreviewChannel previewChannels[kPreviewChannels];
  int32_t previewChannelCount = 0;
  uint8_t commandPayload[32]{};
  int32_t deviceInfoKind2Count = 0;
  int32_t deviceInfoKind1Count = 0;

  // --- Context and preview ---
  CPreviewChannel* GetPreviewChannels() { return previewChannels; }
  void SetInputsNumbered(uint8_t value) { currentInputsNumbered = value; }
  bool InitPreview();
  void StopAllPreviews();
  // Hands one packet to channel 0..17; other channels are ignored (0).
  int FeedPreview(const uint8_t* data, int32_t length, int32_t channel);
  void SetPreviewEnabled(bool on);
  void PauseAllPreviews();
  // The channel carrying an input's preview (a DisplayPort input: area 2), or -1.
  int FindPreviewChannel(int slot, int index, int area);
  // The channel of the first preview map entry that is off, or -1.
  int FindFreePreviewChannel();
  void PostFullRefresh();
  void ArmSdlRefresh();
  // The channel count limited to the channels that exist.
  int UsablePreviewChannels() const;

  // --- Machine list and lookups ---
  bool GetCurrentMachine(MachineRecord& record);
  MachineRecord* GetCurrentRecord();  // the current record in the list, or null
  MachineState* GetCurrentState();
  QString GetCurrentMachineIp();
  QString GetCurrentMacText();
  LinkTable* GetCurrentLinkTable();
  int GetMainPreviewBlock();
  int GetAuxPreviewBlock();
  MachineState* GetStateByIp(const char* ipText);
  MachineState* GetStateByIpExact(const char* ipText);
  QString GetMachineNameByIp(const char* ipText);
  MachineState* GetStateByLastOctet(int octet);
  const char* GetIpByLastOctet(int octet);  // "" when none
  QString GetMacTextByLastOctet(int octet);
  uint32_t GetWatchdogTimerByLastOctet(int octet);
  MachineState* GetStateByMachineNumber(int number);
  OutputRecord* FindMainOutput(uint16_t outputId, int& position);
  BlendRecord* FindMainOutputBlend(uint16_t outputId, int& position);
  OutputRecord* FindAuxOutput(uint16_t outputId, int& position);
  BlendRecord* FindAuxOutputBlend(uint16_t outputId, int& position);
  bool FindInputIndex(uint8_t slot, uint8_t index, int& position);
  bool FindInputIndexIn(uint8_t slot, uint8_t index, int& position, const MachineState* state);
  bool InputHasSignal(uint8_t slot, uint8_t index);
  bool GetFirstSignalInput(uint8_t& slot, uint8_t& index);
  static int GetResolutionClass(uint16_t width, uint16_t height);

  // --- Default state, input numbering, ETH map, transition time ---
  void InitDefaultState();
  void NumberInputs(MachineState* state);
  void NumberInputsOnly(MachineState* state);
  void ReadEthMap(const QString& path, MachineState* state);
  void AutoMapEth();
  void ReadTransitionTime();

  // --- Groups and preset snapshots ---
  void LoadMachineGroups(const QString& macText, const QString& ipText);
  bool IsMachineInGroup(const QString& ipText, int group);
  bool GroupHasMembers(int group);
  void CollectGroupOnline();
  bool StorePresetSnapshot(int preset);
  bool StoreGroupPresetSnapshots(int preset, int group);
  MachineState* GetCurrentPresetState(int preset);
  MachineState* GetPresetStateByLastOctet(int preset, int octet);
  void ClearPresetSnapshots(MachineRecord& record);
  void FreeAllPresetSnapshots();
  void LoadMachinePresets(const uint8_t mac[6]);
  void WriteEthEntry(int entry, bool on, int slot, int index, int area);

  // --- State comparisons (a null pointer compares equal) ---
  bool InputsEqual(const InputRecord* a, const InputRecord* b);
  bool OutputBoardsEqual(const BoardSlot* a, const BoardSlot* b);
  bool OutputsEqual(const OutputRecord* a, const OutputRecord* b);
  bool OutputBackgroundsEqual(const OutputRecord* a, const OutputRecord* b);
  bool LayersEqual(const LayerRecord* a, const LayerRecord* b);
  bool LayerKeysEqual(const LayerRecord* a, const LayerRecord* b);

  // --- Labels ---
  QString GetSourceLabel(uint8_t slot, uint8_t index, const MachineState* state, int part);

  // --- Command and section senders, key setters, event record parsers ---
  // Commands: data is the caller's 32 bytes (null: all 0); target an IP text or
  // null. Every sender says what became of its frame (callers may ignore it).
  SendResult SendCommand(uint16_t code, const uint8_t* data, const char* target = nullptr);
  SendResult SendStateSection(uint8_t section);
  SendResult SendSection(uint8_t section, const MachineState& state, const char* target);
  SendResult SendPanelCommand(uint16_t code, const uint8_t* data, uint8_t length);
  SendResult SendUsbKeyboardCommand(uint16_t code, const uint8_t* data, uint8_t length);
  SendResult SendPresetIcon(uint8_t key, const uint8_t picture[384], uint8_t bank);
  SendResult SendFirmwareChunk(const uint8_t block[1024], uint8_t file);
  void SendPanelLedMasks();
  void SendUsbKeyboardLedMasks();
  void ConnectVideoBoard(const QString& localIp);
  bool IsCurrentMachine(const char* ip);
  void ConnectCurrentMachine();
  bool QueryOtherMachines();

  // Panel keys and their lamps.
  void SetPanelReady(bool on);
  void SetPanelLocked(bool on);
  void SetTransitionToggle(bool on);
  void SetPanelToggleA(bool on);
  void SetPanelToggleB(bool on);
  void SetGroupKeyLeds(bool on);

  // Discovery and machine records.
  bool OnMachineFound(const char* ip, const uint8_t mac[6], const char* videoIp);
  bool OnMachineAnnounced(const char* ip, const uint8_t mac[6], const char* videoIp);
  bool MarkMachineOnline(const char* ip, int& position);
  void StoreBoardInfo(const BoardInfoRecord& record, const char* ip);
  void StoreBoardSlot(const BoardSlot& record, const char* ip);
  void StoreBoardVersions(const uint8_t record[20], const char* ip);
  void StoreBoardStatus(const BoardStatus& record, const char* ip);
  void StoreStatus(const uint8_t record[32], const char* ip);
  void StoreLinkTable(const uint8_t record[20], const char* ip);
  void StoreLinkStatus(const uint8_t record[9], const char* ip);
  void StoreVideoBoardIp(const uint8_t record[6], const char* ip);
  void StoreBkgSlotMasks(const uint8_t record[8], const char* ip);
  void StoreMainPageBytes(const uint8_t record[3], const char* ip);
  bool StoreFirmwareVersion(const uint8_t record[5]);

  // Display-block, input and multiviewer records.
  bool StoreMainOutput0(const OutputRecord& record, const char* ip);
  bool StoreMainOutput1(const OutputRecord& record, const char* ip);
  bool StoreAuxOutput0(const OutputRecord& record, const char* ip);
  bool StoreAuxOutput1(const OutputRecord& record, const char* ip);
  void StoreMainLayer0(const LayerRecord& record, const char* ip, int32_t layer);
  void StoreMainLayer1(const LayerRecord& record, const char* ip, int32_t layer);
  void StoreAuxLayer0(const LayerRecord& record, const char* ip, int32_t layer);
  void StoreAuxLayer1(const LayerRecord& record, const char* ip, int32_t layer);
  bool StoreLayerKey(const uint8_t record[15], int block, const char* ip);
  void StoreMainBlend(const BlendRecord& record, const char* ip, int32_t output);
  void StoreMainBlendCurve(const BlendRecord& record, const char* ip, int32_t output);
  void StoreAuxBlend(const BlendRecord& record, const char* ip, int32_t output);
  void StoreAuxBlendCurve(const BlendRecord& record, const char* ip, int32_t output);
  bool StoreOutputEffect(const EffectRecord& record, const char* ip);
  void StoreAuxLoop(const uint8_t record[9], const char* ip);
  bool StoreMvInputWindow(const MvInputWindow& record, const char* ip);
  bool StoreMvBusWindow(const MvBusWindow& record, const char* ip, uint8_t& changed);
  bool StoreOsdLabel(OsdLabelRecord record, const char* ip);
  void StoreInput(const InputRecord& record, const char* ip);
  void UpdateInput(InputRecord& record, const char* ip);
  void StoreInputTiming(const uint8_t record[34], const char* ip);
  int StoreInputParts(PreCropWindow record[4], const char* ip);
  void StoreInputVga(const uint8_t record[20], const char* ip);
  void StoreEthEntry(const EthEntry& record, const char* ip);
};

// The one system object, built on first use (thread-safe).
CSystemContext& GetSystemContext();

// Debug builds: asserts that the caller runs on the application's thread
// (when an application object exists), where machine state lives.
void AssertUiThread();

// Posts the preview on/off device event to the main window.
void PostPreviewStateEvent(bool on);
