/*
 * Writes firmware files to devices block by block and starts the installer for the PC package, one
 * selected slot after another. StartNextUpdate sends a mode command and opens the file; a timer
 * then sends the erase command, the erase result releases the first block, and each
 * acknowledgement releases the next until the file ends. Complete then starts the next selected
 * slot or reports success. Open files live in streams_, where 0 and 1 are the displays, 2 the
 * keyboard and kUsbStream the USB keyboard. Fail and the time-out report an error and start no
 * further slot.
 */
#include "system/firmware_update.h"

#include <QFileInfo>
#include <cstring>

#include "core/device/command_codes.h"
#include "core/files/app_paths.h"
#include "core/log.h"
#include "core/text/ui_texts.h"
#include "platform/profile.h"

namespace zeb {
namespace {

constexpr unsigned kEraseDelayMs = 1000;
constexpr unsigned kUsbEraseDelayMs = 4000;
// Covers a whole step, from the mode command to the last acknowledgement: it is set once and not
// renewed by the blocks.
constexpr unsigned kUpdateTimeoutMs = 120000;
constexpr unsigned kInstallerCloseMs = 1000;
constexpr int kBlock = 1024;
constexpr int kUsbBlock = 32;

const QString& Text(int n) { return g_uiTexts[n]; }

}  // namespace

const QString& UpdateFileName(int slot) {
  static const QString names[kUpdateSlots] = {
      QStringLiteral("P2_KeyBoard_APP.bin"), QStringLiteral("P4_KeyBoard_APP.bin"),
      QStringLiteral("P2_P4_OLED_APP.bin"), QStringLiteral("ZEB_PondlineSwitcherSetup.deb"),
      QStringLiteral("U79_USBKB_APP.bin")};
  static const QString none;
  return slot >= 0 && slot < kUpdateSlots ? names[slot] : none;
}

QString FindUpdateFile(const QString& folder, int slot) {
  if (folder.isEmpty() || slot < 0 || slot >= kUpdateSlots) return {};
  QString path = folder;
  if (!path.endsWith(u'/')) path += u'/';
  path += UpdateFileName(slot);
  const QFileInfo info(path);
  return info.isFile() ? path : QString();
}

QString PackageInstallerProgram() {
  const QString program =
      GetPrivateProfileString("Factory", "PackageInstaller", QString(), 260, g_strInfoIni).trimmed();
  return program.isEmpty() ? QStringLiteral("pkexec") : program;
}

bool IsKnownPackageInstaller(const QString& program) {
  // Bare names, found on PATH; never a path or a name with arguments.
  static const QStringList kFrontEnds = {QStringLiteral("pkexec"), QStringLiteral("sudo"), QStringLiteral("doas")};
  return kFrontEnds.contains(program);
}

// With -y apt-get does not wait for an answer that nobody can give to a detached process, and
// --reinstall lets a package of the version already installed go through.
QStringList PackageInstallerArguments(const QString& packageFile) {
  return {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("--reinstall"),
          packageFile};
}

FirmwareUpdater::FirmwareUpdater(FirmwareUpdatePorts ports, QObject* parent)
    : QObject(parent), ports_(std::move(ports)), timers_(this, [this](unsigned id) { OnTimer(id); }) {}

FirmwareUpdater::~FirmwareUpdater() = default;

void FirmwareUpdater::Refresh(const QString& folder) {
  for (int slot = 0; slot < kUpdateSlots; ++slot) {
    paths_[slot] = FindUpdateFile(folder, slot);
    selected_[slot] = false;
  }
}

// The two keyboard files exclude each other because both go through stream 2 and the same keyboard
// commands. With P2 selected, a click on P4 clears P2 and sets P4; a second click on P4 leaves
// both clear.
bool FirmwareUpdater::ToggleSelection(int slot) {
  if (slot < 0 || slot >= kUpdateSlots || paths_[slot].isEmpty()) return false;
  if (slot == kSlotP2Keyboard) selected_[kSlotP4Keyboard] = false;
  if (slot == kSlotP4Keyboard) selected_[kSlotP2Keyboard] = false;
  selected_[slot] = !selected_[slot];
  return true;
}

// After a failure the stream stays null, so the erase result sends no block and the time-out ends
// the step.
bool FirmwareUpdater::OpenStream(int index, const QString& path) {
  CloseStream(index);
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) {
    qCWarning(lcFiles) << "firmware update: cannot open" << path << file->errorString();
    return false;
  }
  streams_[index] = std::move(file);
  return true;
}

void FirmwareUpdater::CloseStream(int index) { streams_[index].reset(); }

bool FirmwareUpdater::ImageFits(int slot) {
  const qint64 max = slot == kSlotUsbKeyboard ? kMaxUsbFirmwareBytes : kMaxPanelFirmwareBytes;
  const QFileInfo info(paths_[slot]);
  if (info.isFile() && info.size() > 0 && info.size() <= max) return true;
  if (!info.isFile())
    qCWarning(lcFiles) << "firmware update:" << paths_[slot] << "is no longer a regular file";
  else
    qCWarning(lcFiles) << "firmware update:" << paths_[slot] << "holds" << info.size() << "bytes; the device takes 1 to"
                       << max;
  // Nothing was sent: the device keeps its program. The sequence stops here.
  selected_.fill(false);
  ports_.showMessage(Text(95), 0);
  return false;
}

// Takes the lowest selected slot. False means that none is selected; true also covers a step that
// was refused and already reported. With slots 0 and 2 selected, the first call starts 0 and
// clears its flag, the call from Complete starts 2, and the next one returns false.
bool FirmwareUpdater::StartNextUpdate() {
  int slot = 0;
  while (slot < kUpdateSlots && !selected_[slot]) ++slot;
  if (slot == kUpdateSlots) return false;
  if (slot != kSlotPcPackage && !ImageFits(slot)) return true;

  switch (slot) {
    case kSlotP2Keyboard:
    case kSlotP4Keyboard:
      ports_.busy(&Text(132));
      ports_.sendCommand(CMD_KEYBOARD_MODE, 0);
      timers_.Set(IDT_KEYBOARD_ERASE_QUERY, kEraseDelayMs);
      timers_.Set(IDT_UPDATE_TIMEOUT, kUpdateTimeoutMs);
      OpenStream(2, paths_[slot]);
      break;
    case kSlotOled:
      ports_.busy(&Text(108));
      ports_.sendCommand(CMD_OLED1_MODE, 0);
      ports_.sendCommand(CMD_OLED2_MODE, 0);
      timers_.Set(IDT_OLED_ERASE_QUERY, kEraseDelayMs);
      timers_.Set(IDT_UPDATE_TIMEOUT, kUpdateTimeoutMs);
      // The same file is opened twice because each display acknowledges its own blocks and so
      // needs its own read position.
      OpenStream(0, paths_[slot]);
      OpenStream(1, paths_[slot]);
      break;
    case kSlotPcPackage: {
      // apt-get takes an argument with a slash in it as a file and not as a package name, so the
      // path is made absolute.
      const QString file = QFileInfo(paths_[slot]).absoluteFilePath();
      const QString program = PackageInstallerProgram();
      // The settings file may have been written from outside: only a known front end runs.
      bool started = false;
      if (!IsKnownPackageInstaller(program))
        qCWarning(lcUi) << "firmware update: the package installer" << program
                        << "is not a known installer front end (pkexec, sudo, doas); nothing started";
      else if (!(started = ports_.startDetached(program, PackageInstallerArguments(file))))
        qCWarning(lcUi) << "firmware update: the package installer" << program << "did not start";
      if (!started) {
        // Closing would leave the PC without the program and without the update.
        selected_[slot] = false;
        ports_.showMessage(Text(95), 0);
        return true;
      }
      timers_.Set(IDT_INSTALLER_CLOSE, kInstallerCloseMs);
      break;
    }
    case kSlotUsbKeyboard:
      ports_.busy(&Text(133));
      ports_.sendCommand(CMD_USB_KEYBOARD_MODE, 0);
      timers_.Set(IDT_USB_KEYBOARD_ERASE_QUERY, kUsbEraseDelayMs);
      timers_.Set(IDT_UPDATE_TIMEOUT, kUpdateTimeoutMs);
      OpenStream(kUsbStream, paths_[slot]);
      break;
  }
  selected_[slot] = false;
  return true;
}

void FirmwareUpdater::OnTimer(unsigned id) {
  switch (id) {
    case IDT_KEYBOARD_ERASE_QUERY:
      timers_.Kill(id);
      ports_.sendCommand(CMD_KEYBOARD_ERASE, 0);
      break;
    case IDT_OLED_ERASE_QUERY:
      timers_.Kill(id);
      ports_.sendCommand(CMD_OLED_ERASE, 0);
      break;
    case IDT_USB_KEYBOARD_ERASE_QUERY:
      timers_.Kill(id);
      ports_.sendCommand(CMD_USB_KEYBOARD_ERASE, 0);
      break;
    case IDT_UPDATE_TIMEOUT:
      timers_.Kill(id);
      qCWarning(lcDevice) << "firmware update: no answer from the device in time";
      ports_.busy(nullptr);
      ports_.showMessage(Text(101), 0);
      break;
    case IDT_INSTALLER_CLOSE:
      timers_.Kill(id);
      ports_.closeMainWindow();
      break;
    default:
      break;
  }
}

void FirmwareUpdater::Fail(int index, int textId) {
  CloseStream(index);
  timers_.Kill(IDT_UPDATE_TIMEOUT);
  ports_.busy(nullptr);
  ports_.showMessage(Text(textId), 0);
}

// A short last read leaves 0xFF behind the data: 2500 bytes go out as 1024, 1024 and 452 bytes
// plus 572 of 0xFF. The caller must have checked that the stream is open.
void FirmwareUpdater::SendPanelBlock(int target) {
  uint8_t block[kBlock];
  std::memset(block, 0xFF, sizeof block);
  streams_[target]->read(reinterpret_cast<char*>(block), kBlock);
  ports_.sendChunk(block, static_cast<uint8_t>(target));
}

// Bit 0 of the value is the success flag and the bits above it are the target: 5 is success on
// target 2, 4 a failure there. Other targets are dropped before streams_ is indexed.
void FirmwareUpdater::OnPanelEraseResult(int32_t value) {
  const int target = value >> 1;
  if (target < 0 || target > 2) return;
  if ((value & 1) == 0) {
    qCWarning(lcDevice) << "firmware update: erase failed on target" << target;
    Fail(target, 93);
    return;
  }
  if (!streams_[target]) return;
  ports_.busy(&Text(92));
  SendPanelBlock(target);
}

void FirmwareUpdater::OnPanelBlockAck(int32_t value) {
  const int target = value >> 1;
  if (target < 0 || target > 2) return;
  if ((value & 1) == 0) {
    qCWarning(lcDevice) << "firmware update: block refused by target" << target;
    Fail(target, 95);
    return;
  }
  QFile* stream = streams_[target].get();
  if (!stream) return;
  // Tested only after an acknowledgement, so the end command follows the last confirmed block; a
  // file of exactly 2048 bytes takes two blocks and no empty third.
  if (!stream->atEnd()) {
    SendPanelBlock(target);
    return;
  }
  CloseStream(target);
  static constexpr uint16_t kEndCommand[3] = {CMD_OLED1_MODE, CMD_OLED2_MODE, CMD_KEYBOARD_MODE};
  ports_.sendCommand(kEndCommand[target], 1);
  if (target < 2 && (streams_[0] || streams_[1])) return;  // the other display is still being written
  Complete();
}

// The filler here is 0x55: 100 bytes give three full blocks and one of 4 bytes plus 28 fillers.
bool FirmwareUpdater::SendUsbBlock() {
  uint8_t block[kUsbBlock];
  std::memset(block, 0x55, sizeof block);
  const qint64 n = streams_[kUsbStream]->read(reinterpret_cast<char*>(block), kUsbBlock);
  ports_.sendUsbBlock(block);
  return n > 0;
}

// Here 0 means success and any other value is an error code, unlike the panel results, where a set
// bit 0 means success.
void FirmwareUpdater::OnUsbKeyboardEraseResult(int32_t value) {
  if (value != 0) {
    qCWarning(lcDevice) << "firmware update: USB keyboard erase failed, code" << value;
    Fail(kUsbStream, 93);
    return;
  }
  if (!streams_[kUsbStream]) return;
  ports_.busy(&Text(92));
  SendUsbBlock();
}

void FirmwareUpdater::OnUsbKeyboardBlockAck(int32_t value) {
  if (value != 0) {
    qCWarning(lcDevice) << "firmware update: USB keyboard refused a block, code" << value;
    Fail(kUsbStream, 95);
    return;
  }
  QFile* stream = streams_[kUsbStream].get();
  if (!stream) return;
  ports_.busy(&Text(92));
  if (!stream->atEnd()) {
    SendUsbBlock();
    return;
  }
  CloseStream(kUsbStream);
  ports_.sendCommand(CMD_USB_KEYBOARD_MODE, 1);
  Complete();
}

// The timer and the busy window are cleared first because StartNextUpdate may set both anew for
// the next slot. Message 94 appears only when no slot is left, and the program restarts only on
// result 1.
void FirmwareUpdater::Complete() {
  timers_.Kill(IDT_UPDATE_TIMEOUT);
  ports_.busy(nullptr);
  if (StartNextUpdate()) return;
  if (ports_.showMessage(Text(94), 0) == 1) ports_.restartProgram();
}

}  // namespace zeb
