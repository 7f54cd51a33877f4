#pragma once
// Devices coming and going: USB devices with their vendor and product ids and
// serial ports, watched through udev on a socket notifier (nothing where udev
// is not there, as in a container); removable drives, found by polling the
// mount table, since a disk is of use only once mounted. Reports run on the
// thread that started the watch.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

namespace zeb {

struct DeviceChange {
  enum class Kind { UsbDevice, SerialPort, Volume };
  Kind kind = Kind::UsbDevice;
  bool arrived = true;
  std::uint16_t vendorId = 0;   // USB devices: udev's ID_VENDOR_ID
  std::uint16_t productId = 0;  // USB devices: udev's ID_MODEL_ID
  QString root;                 // volumes: the mount folder with a trailing '/', when known
};

class DeviceNotifier : public QObject {
 public:
  explicit DeviceNotifier(QObject* parent = nullptr);
  ~DeviceNotifier() override;
  DeviceNotifier(const DeviceNotifier&) = delete;
  DeviceNotifier& operator=(const DeviceNotifier&) = delete;

  using Receiver = std::function<void(const DeviceChange&)>;
  // Starts watching (udev when it is there; the drives always: at each change
  // of the mount table, or every kPollMs where it cannot be watched).
  bool Start(Receiver receiver);
  void Stop();
  bool Watching() const { return watching_; }
  bool UsingUdev() const { return udev_ != nullptr; }

  // Test seam: hands a change to the receiver as if the system had reported it.
  void Inject(const DeviceChange& change);

  // Polling period of the drive list where the mount table cannot be watched.
  static constexpr int kPollMs = 1000;

 private:
  bool StartUdev();
  void ReadUdev();
  void Poll();

  Receiver receiver_;
  bool watching_ = false;
  ::udev* udev_ = nullptr;
  ::udev_monitor* monitor_ = nullptr;
  QSocketNotifier* socket_ = nullptr;
  QTimer* poll_ = nullptr;
  int mountsFd_ = -1;  // /proc/self/mountinfo, which reports each change of the mount table
  QSocketNotifier* mounts_ = nullptr;
  std::uint32_t driveMask_ = 0;
};

}  // namespace zeb
