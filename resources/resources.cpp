/*
 * Turns a type and id into a path among the compiled-in images and reads the bytes there.
 */
#include "resources/resources.h"

#include <QFile>
#include <mutex>

// Stays outside the namespace because Q_INIT_RESOURCE declares a global function.
static void InitImages() { Q_INIT_RESOURCE(images); }

namespace zeb::res {

QString Path(std::string_view type, int id) {
  static std::once_flag once;
  std::call_once(once, InitImages);
  return QStringLiteral(":/%1/%2").arg(QString::fromLatin1(type.data(), qsizetype(type.size()))).arg(id);
}

QByteArray Bytes(std::string_view type, int id) {
  QFile f(Path(type, id));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace zeb::res
