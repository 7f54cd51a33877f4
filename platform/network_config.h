#pragma once
// The PC's network settings through NetworkManager: the connection name of
// each interface (the friendly name shown to the user) and the change of an
// interface's IPv4 settings. Commands run as argument lists (no shell):
//   nmcli -t -f DEVICE,CONNECTION device
//   pkexec nmcli connection modify id <connection> ipv4.method manual
//          ipv4.addresses <address>/<prefix> ipv4.gateway <gateway>
//   nmcli connection up id <connection>
// Both run asynchronously; the UI thread never waits on them.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zeb {

struct NetworkChange {
  QString connection;  // NetworkManager connection name
  QString address;     // empty: automatic addressing
  int prefix = 24;
  QString gateway;     // may be empty
};

// The argument lists (program first) that apply one change, in order.
std::vector<QStringList> NetworkChangeCommands(const NetworkChange& change);

// Prefix length of a contiguous IPv4 mask text ("255.255.255.0" -> 24); -1 when not one.
int MaskPrefix(const QString& mask);

// "DEVICE:CONNECTION" lines of nmcli's terse output -> device to connection
// (escaped colons taken apart; devices without a connection left out).
std::map<QString, QString> ParseDeviceConnections(const QByteArray& terse);

// Asks nmcli for the connection of each device; done gets an empty map when nmcli is missing or fails.
void QueryDeviceConnections(QObject* context, std::function<void(std::map<QString, QString>)> done);

// Runs the commands one after the other; stops at the first that cannot
// start, crashes or exits non-zero. done(true) only when every one exited 0.
class CommandSequence : public QObject {
  Q_OBJECT
 public:
  CommandSequence(std::vector<QStringList> commands, std::function<void(bool ok)> done, QObject* parent = nullptr);
  ~CommandSequence() override;
  void Start();
  bool Running() const { return process_ != nullptr; }

 private:
  void RunNext();
  std::vector<QStringList> commands_;
  std::function<void(bool)> done_;
  std::size_t next_ = 0;
  QProcess* process_ = nullptr;
};

}  // namespace zeb
