#pragma once
// The log lines of the zeb.* categories (every level) while a capture lives.
#include <QLoggingCategory>
#include <QString>

namespace zeb::test {

class LogCapture {
 public:
  LogCapture() {
    Lines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("zeb.*=true"));
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { Lines() += m + u'\n'; });
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const QString& Text() const { return Lines(); }

 private:
  static QString& Lines() {
    static QString text;
    return text;
  }
  QtMessageHandler previous_;
};

}  // namespace zeb::test
