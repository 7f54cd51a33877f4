#pragma once
// The program's SDL side of the live preview: SDL video start-up, the refresh
// source (SDL's render-reset events and a UI-thread timer that pumps SDL's
// events) and the hook that hands both to the system object at start.
#include "core/preview/preview_sdl_hook.h"

namespace zeb {

// Installs the SDL start-up as the preview's SDL hook. Called once at program
// start, before the system object is first used.
void InstallPreviewSdl();

// The hook: initialises SDL video (no signal handlers of SDL's own) and
// registers the refresh callback. False when SDL video cannot be initialised.
bool StartPreviewSdl(SdlRefreshCallback callback);
// SDL's shut-down, when it was started: called by the program's own orderly
// end, never from exit handlers (after a lost display SDL's display connection
// is half gone, and closing it again frees its memory twice).
void StopPreviewSdl();

// The program's hook: remembers callback and returns true; SDL video starts
// (as StartPreviewSdl) when the first live view is made, so a program that
// shows none carries neither SDL's libraries nor its display connection.
bool StartPreviewSdlOnFirstView(SdlRefreshCallback callback);
// Starts SDL video now if a start is waiting for the first view. True when
// SDL video runs.
bool EnsurePreviewSdl();

}  // namespace zeb

// Calls callback on each of SDL's two render-reset events (render targets
// reset, render device reset), from a watch on SDL's event queue; a 100 ms
// timer on the UI thread pumps SDL's events so the watch sees them, while at
// least one live view with its SDL window is shown.
void SdlSetRefreshCallback(SdlRefreshCallback callback);

// A live view with its SDL window was shown (+1) or hidden or dropped (-1). Any thread.
void SdlViewsChanged(int delta);
