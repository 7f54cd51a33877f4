#pragma once
// Start-up work that the first picture does not need runs once the first
// top-level window is on the screen (its first expose), so it never holds
// the window back.
#include <functional>

namespace zeb {

// Queues work to run on the UI thread after the first top-level window is
// exposed; at once (posted) when one already was. UI thread only.
void RunAfterFirstExpose(std::function<void()> work);

}  // namespace zeb
