// Device arrival and removal through udev, with a polling fallback over the removable drives.
#include "platform/device_notifier.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstring>

#include "platform/drives.h"
#include "platform/platform_log.h"

namespace zeb {
namespace {

// Reads a udev property as hexadecimal: "1a2b" gives 0x1A2B. A missing, empty or malformed value,
// or one above 0xFFFF, gives 0, which ReadUdev treats as no id.
std::uint16_t HexProperty(udev_device* d, const char* name) {
  const char* text = udev_device_get_property_value(d, name);
  if (!text || !*text) return 0;
  bool ok = false;
  const unsigned v = QString::fromLatin1(text).toUInt(&ok, 16);
  return ok && v <= 0xFFFF ? static_cast<std::uint16_t>(v) : 0;
}

// udev may return null for an action or subsystem; null matches nothing and never reaches strcmp.
bool Is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

}  // namespace

DeviceNotifier::DeviceNotifier(QObject* parent) : QObject(parent) {}

DeviceNotifier::~DeviceNotifier() { Stop(); }

bool DeviceNotifier::Start(Receiver receiver) {
  // A second Start releases the earlier watch first, so its notifiers and descriptors do not leak.
  Stop();
  receiver_ = std::move(receiver);
  if (!StartUdev()) qCInfo(lcPlatform) << "device notifier: udev not available; only drives are watched";
  // A disk is of use once it is mounted, which comes after udev's report:
  // drives are found in the mount table.
  driveMask_ = RemovableDriveMask();
  // The kernel marks the mount table's file "priority data" at each mount and
  // unmount: the list is read again then, not every second.
  mountsFd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (mountsFd_ >= 0) {
    // The Exception type waits for the priority event. A Read notifier would fire without pause,
    // as this file always counts as readable.
    mounts_ = new QSocketNotifier(mountsFd_, QSocketNotifier::Exception, this);
    connect(mounts_, &QSocketNotifier::activated, this, [this] { Poll(); });
  } else {
    qCInfo(lcPlatform) << "device notifier: the mount table cannot be watched; drives are polled";
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_->start(kPollMs);
  }
  watching_ = true;
  return true;
}

// On failure both udev pointers are released and null again, which UsingUdev relies on.
bool DeviceNotifier::StartUdev() {
  udev_ = udev_new();
  if (!udev_) return false;
  // The "udev" source delivers events after the udev rules have run, when properties such as
  // ID_VENDOR_ID are set; the "kernel" source comes before that.
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  // The filters must be in place before receiving is enabled. They are alternatives, so a device
  // needs to match just one; a null devtype accepts any type.
  if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device") >= 0 &&
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) >= 0 &&
      udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) >= 0 &&
      udev_monitor_enable_receiving(monitor_) >= 0) {
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd >= 0) {
      socket_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
      connect(socket_, &QSocketNotifier::activated, this, [this] { ReadUdev(); });
      return true;
    }
  }
  qCInfo(lcPlatform) << "device notifier: udev monitor could not start";
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  udev_unref(udev_);
  udev_ = nullptr;
  return false;
}

// Notifiers are deleted before their descriptors close, so none watches a dead or reused
// descriptor. Pointers are cleared, which makes a repeated Stop harmless. receiver_ is kept, so
// Inject still reaches it.
void DeviceNotifier::Stop() {
  delete socket_;
  socket_ = nullptr;
  delete poll_;
  poll_ = nullptr;
  delete mounts_;
  mounts_ = nullptr;
  if (mountsFd_ >= 0) ::close(mountsFd_);
  mountsFd_ = -1;
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  if (udev_) udev_unref(udev_);
  udev_ = nullptr;
  watching_ = false;
}

void DeviceNotifier::Inject(const DeviceChange& change) {
  if (receiver_) receiver_(change);
}

void DeviceNotifier::ReadUdev() {
  if (!monitor_) return;
  // One device per read; the notifier fires again while more are queued.
  udev_device* d = udev_monitor_receive_device(monitor_);
  if (!d) return;
  const char* action = udev_device_get_action(d);
  const char* subsystem = udev_device_get_subsystem(d);
  const bool added = Is(action, "add");
  const bool removed = Is(action, "remove");
  // Other actions, such as "change", are read off the queue and ignored.
  if (added || removed) {
    DeviceChange c;
    c.arrived = added;
    bool report = false;
    if (Is(subsystem, "usb") || Is(subsystem, "hidraw")) {
      c.kind = DeviceChange::Kind::UsbDevice;
      c.vendorId = HexProperty(d, "ID_VENDOR_ID");
      c.productId = HexProperty(d, "ID_MODEL_ID");
      // An event that carries neither id is dropped.
      report = c.vendorId != 0 || c.productId != 0;
    } else if (Is(subsystem, "tty")) {
      c.kind = DeviceChange::Kind::SerialPort;
      // Serial ports are reported only when they go.
      report = removed;
    }
    if (report && receiver_) receiver_(c);
  }
  udev_device_unref(d);
}

void DeviceNotifier::Poll() {
  const std::uint32_t now = RemovableDriveMask();
  const std::uint32_t arrived = now & ~driveMask_;
  const std::uint32_t left = driveMask_ & ~now;
  // Stored before the receiver runs, so a Poll started from inside it does not report the same
  // change again. Going from D and E (0x18) to E alone (0x10) gives left = 0x08, which is D.
  driveMask_ = now;
  if (!receiver_) return;
  for (int bit = 0; bit < 26; ++bit) {
    if (!((arrived | left) & (1u << bit))) continue;
    DeviceChange c;
    c.kind = DeviceChange::Kind::Volume;
    c.arrived = (arrived & (1u << bit)) != 0;
    // Only an arrival is looked up, as a departed drive is no longer listed. root stays empty if
    // the new drive has already gone again.
    if (c.arrived)
      if (auto d = FindRemovableDrive(QChar('A' + bit))) c.root = d->root;
    receiver_(c);
  }
}

}  // namespace zeb
