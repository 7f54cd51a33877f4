#pragma once
// Code that only the UI thread may run says so (checked in debug builds).
#include <QCoreApplication>
#include <QThread>

namespace zeb {

inline void AssertUiThread() { Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread()); }

}  // namespace zeb
