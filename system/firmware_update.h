#pragma once
// The update sequence of the factory menu: the firmware of the control
// keyboard (P2 or P4 model), of its two OLED displays and of the USB
// keyboard, streamed block by block as the devices acknowledge, and the PC's
// own package handed to the system's package installer. Runs on the UI
// thread; every wait is a timer of the owner.
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/messages.h"

namespace zeb {

enum UpdateFileSlot : int {
  kSlotP2Keyboard = 0,
  kSlotP4Keyboard = 1,
  kSlotOled = 2,
  kSlotPcPackage = 3,
  kSlotUsbKeyboard = 4,
  kUpdateSlots = 5
};

// The fixed file names, by slot, looked up in the root of the update folder.
const QString& UpdateFileName(int slot);
// folder + name when a regular file exists there, else empty.
QString FindUpdateFile(const QString& folder, int slot);

// The largest program each device holds. A file beyond it (or an empty one)
// is refused before the device leaves its program: it could never be flashed
// whole, and streaming it would only run into the update's time-out.
inline constexpr qint64 kMaxPanelFirmwareBytes = qint64(1) << 20;  // keyboard, OLED displays: 1,024 blocks
inline constexpr qint64 kMaxUsbFirmwareBytes = qint64(64) << 10;   // USB keyboard: 2,048 blocks

inline constexpr unsigned IDT_KEYBOARD_ERASE_QUERY = 4666;
inline constexpr unsigned IDT_OLED_ERASE_QUERY = 4667;
inline constexpr unsigned IDT_UPDATE_TIMEOUT = 4668;
inline constexpr unsigned IDT_TBAR_ADJUST = 4669;
inline constexpr unsigned IDT_KEYBOARD_DETECT_TIMEOUT = 4670;
inline constexpr unsigned IDT_USB_KEYBOARD_ERASE_QUERY = 4672;
inline constexpr unsigned IDT_INSTALLER_CLOSE = 4673;  // 1 s after the package installer started

// What the sequence needs from the program; the factory menu fills it with
// the system object, the main window and the message box, tests with fakes.
struct FirmwareUpdatePorts {
  // A command whose payload is all 0 but for its first byte.
  std::function<void(std::uint16_t code, std::uint8_t firstByte)> sendCommand;
  // A 1,024-byte block to firmware target 0..2.
  std::function<void(const std::uint8_t* block, std::uint8_t target)> sendChunk;
  // A 32-byte block to the USB keyboard (CMD_KB_FIRMWARE_BLOCK).
  std::function<void(const std::uint8_t* block)> sendUsbBlock;
  // Busy window with a UI text; null text hides it.
  std::function<void(const QString* text)> busy;
  // The message box (text, flags); 1 when closed with OK.
  std::function<int(const QString& text, int flags)> showMessage;
  std::function<void()> restartProgram;
  std::function<void()> closeMainWindow;
  // Starts the package installer detached; false when it could not start.
  std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
};

// The installer command for a package file: "Info.ini" [Factory] PackageInstaller
// (default "pkexec") with "apt-get install -y --reinstall <file>" as arguments.
QString PackageInstallerProgram();
// Whether the program is one of the known installer front ends ("pkexec",
// "sudo", "doas"), by bare name; anything else is refused and not started.
bool IsKnownPackageInstaller(const QString& program);
QStringList PackageInstallerArguments(const QString& packageFile);

class FirmwareUpdater : public QObject {
  Q_OBJECT
 public:
  explicit FirmwareUpdater(FirmwareUpdatePorts ports, QObject* parent = nullptr);
  ~FirmwareUpdater() override;

  // Empties the paths and the selections and looks the five files up in folder.
  void Refresh(const QString& folder);
  const QString& Path(int slot) const { return paths_[slot]; }
  bool Selected(int slot) const { return selected_[slot]; }
  // Flips a slot's selection when it has a file; the two keyboard slots
  // exclude each other. False when the slot has no file.
  bool ToggleSelection(int slot);

  // Starts the lowest selected slot; false when none is selected. A firmware
  // file that is empty, too big for its device or no longer a regular file is
  // refused with "Update Program Failed" before any command: the sequence stops.
  bool StartNextUpdate();

  void OnPanelEraseResult(std::int32_t value);
  void OnPanelBlockAck(std::int32_t value);
  void OnUsbKeyboardEraseResult(std::int32_t value);
  void OnUsbKeyboardBlockAck(std::int32_t value);

  // Timer expiry by id (the owner's timers, or this object's own).
  void OnTimer(unsigned id);
  bool IsTimerSet(unsigned id) const { return timers_.IsSet(id); }
  bool StreamOpen(int target) const { return streams_[target] != nullptr; }

 private:
  bool OpenStream(int index, const QString& path);
  bool ImageFits(int slot);
  void CloseStream(int index);
  void Fail(int index, int textId);
  void Complete();
  void SendPanelBlock(int target);
  bool SendUsbBlock();

  static constexpr int kUsbStream = 3;
  FirmwareUpdatePorts ports_;
  IdTimers timers_;
  std::array<QString, kUpdateSlots> paths_;
  std::array<bool, kUpdateSlots> selected_{};
  std::array<std::unique_ptr<QFile>, 4> streams_;  // targets 0..2, then the USB keyboard
};

}  // namespace zeb
