#include "core/device/link_dispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "link/link.h"

namespace zeb {

void InstallUiLinkDispatcher(QObject* receiver) {
  QPointer<QObject> target = receiver ? receiver : QCoreApplication::instance();
  LinkInstallDispatcher([target](LinkTask task) {
    QObject* t = target.data();
    if (!t) return;
    QMetaObject::invokeMethod(t, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
  });
}

void InstallDirectLinkDispatcher() { LinkInstallDispatcher({}); }

}  // namespace zeb
