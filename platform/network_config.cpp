/*
 * Builds and runs the nmcli commands that read and change IPv4 settings, and converts between
 * their text and the program's values. A change becomes two argument lists, which a
 * CommandSequence runs one at a time, each process's end signal starting the next. The device
 * query stands apart: one process whose output is parsed and handed to a callback. Results arrive
 * through signals, so both need a running event loop.
 */
#include "platform/network_config.h"


#include "platform/platform_log.h"

namespace zeb {

int MaskPrefix(const QString& mask) {
  const QStringList parts = mask.split(u'.');
  if (parts.size() != 4) return -1;
  quint32 m = 0;
  for (const QString& part : parts) {
    bool ok = false;
    const uint v = part.toUInt(&ok, 10);
    if (!ok || part.isEmpty() || part.size() > 3 || v > 255) return -1;
    m = (m << 8) | v;
  }
  int prefix = 0;
  while (prefix < 32 && (m & (0x80000000u >> prefix))) ++prefix;
  const quint32 expect = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
  return m == expect ? prefix : -1;
}

std::vector<QStringList> NetworkChangeCommands(const NetworkChange& c) {
  QStringList modify = {QStringLiteral("pkexec"), QStringLiteral("nmcli"), QStringLiteral("connection"),
                        QStringLiteral("modify"), QStringLiteral("id"), c.connection};
  if (c.address.isEmpty()) {
    // The empty arguments clear a fixed address and gateway left in the connection.
    modify << QStringLiteral("ipv4.method") << QStringLiteral("auto") << QStringLiteral("ipv4.addresses") << QString()
           << QStringLiteral("ipv4.gateway") << QString();
  } else {
    modify << QStringLiteral("ipv4.method") << QStringLiteral("manual") << QStringLiteral("ipv4.addresses")
           << QStringLiteral("%1/%2").arg(c.address).arg(c.prefix) << QStringLiteral("ipv4.gateway") << c.gateway;
  }
  const QStringList up = {QStringLiteral("nmcli"), QStringLiteral("connection"), QStringLiteral("up"),
                          QStringLiteral("id"), c.connection};
  // The order matters: "up" activates the settings that "modify" has just stored.
  return {modify, up};
}

std::map<QString, QString> ParseDeviceConnections(const QByteArray& terse) {
  std::map<QString, QString> out;
  for (const QByteArray& raw : terse.split('\n')) {
    // Fields are split at ':' not preceded by '\'; "\:" and "\\" are escapes.
    QStringList fields{QString()};
    const QString line = QString::fromUtf8(raw).trimmed();
    for (int i = 0; i < line.size(); ++i) {
      // An escaped character is taken literally: "eth0:Lab\:2" gives "eth0" and "Lab:2", not three
      // fields.
      if (line[i] == u'\\' && i + 1 < line.size()) fields.back() += line[++i];
      else if (line[i] == u':') fields << QString();
      else fields.back() += line[i];
    }
    if (fields.size() != 2 || fields[0].isEmpty() || fields[1].isEmpty() || fields[1] == u"--") continue;
    out[fields[0]] = fields[1];
  }
  return out;
}

void QueryDeviceConnections(QObject* context, std::function<void(std::map<QString, QString>)> done) {
  auto* p = new QProcess(context);
  QObject::connect(p, &QProcess::finished, context, [p, done](int code, QProcess::ExitStatus status) {
    std::map<QString, QString> result;
    if (status == QProcess::NormalExit && code == 0) result = ParseDeviceConnections(p->readAllStandardOutput());
    else qCInfo(lcPlatform) << "network: nmcli gave no device list, exit" << code;
    p->deleteLater();
    done(std::move(result));
  });
  QObject::connect(p, &QProcess::errorOccurred, context, [p, done](QProcess::ProcessError e) {
    // Other errors, such as a crash, are followed by finished, which calls done; answering here
    // too would call it twice.
    if (e != QProcess::FailedToStart) return;
    qCInfo(lcPlatform) << "network: nmcli is not available; interface names are shown";
    p->deleteLater();
    done({});
  });
  p->start(QStringLiteral("nmcli"), {QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("DEVICE,CONNECTION"),
                                     QStringLiteral("device")});
}

CommandSequence::CommandSequence(std::vector<QStringList> commands, std::function<void(bool)> done, QObject* parent)
    : QObject(parent), commands_(std::move(commands)), done_(std::move(done)) {}

CommandSequence::~CommandSequence() {
  if (process_) {
    // Disconnecting first keeps the kill from reaching the finish handler, which would call done_
    // during destruction.
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(1000);
  }
}

void CommandSequence::Start() {
  next_ = 0;
  RunNext();
}

void CommandSequence::RunNext() {
  // An empty command list also ends here, with done_(true) called from within Start.
  if (next_ >= commands_.size()) {
    done_(true);
    return;
  }
  const QStringList cmd = commands_[next_++];
  process_ = new QProcess(this);
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_->setStandardOutputFile(QProcess::nullDevice());
  auto finish = [this, cmd](bool ok, const QString& why) {
    QProcess* p = process_;
    // Cleared before going on, so Running() is already false inside done_ and RunNext can store
    // the next process. The old one is deleted later because its own signal is still being
    // delivered.
    process_ = nullptr;
    p->deleteLater();
    if (!ok) {
      // Four words name the command without its connection name or addresses.
      qCWarning(lcPlatform) << "network: command" << cmd.mid(0, 4).join(' ') << "failed:" << why;
      done_(false);
      return;
    }
    RunNext();
  };
  connect(process_, &QProcess::finished, this, [finish](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit) finish(false, QStringLiteral("crashed"));
    else finish(code == 0, QStringLiteral("exit %1").arg(code));
  });
  connect(process_, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) finish(false, QStringLiteral("did not start"));
  });
  process_->start(cmd.first(), cmd.mid(1));
}

}  // namespace zeb
