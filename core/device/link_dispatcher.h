#pragma once
// How the link's callbacks reach the thread that owns the machine state.
class QObject;

namespace zeb {

// Every callback is queued to the thread of receiver (the UI thread: the
// application object when receiver is null) and runs there in arrival order.
// Callbacks that arrive after receiver is gone are dropped.
void InstallUiLinkDispatcher(QObject* receiver = nullptr);

// Callbacks run on the link's own thread (tests that drive callbacks by hand).
void InstallDirectLinkDispatcher();

}  // namespace zeb
