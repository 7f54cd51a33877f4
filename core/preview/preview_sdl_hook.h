#pragma once
// The SDL side of the live preview, reached through a hook the program
// installs at start (before the system object is first used), so the core
// stays free of SDL.
//
// CSystemContext::InitPreview calls the hook once with OnSdlCallback. The
// hook initialises SDL video, registers the callback with the SDL side's
// refresh source (its render-reset moments), arranges SDL's shut-down at
// process exit, and returns true; it returns false (and registers nothing)
// when SDL video cannot be initialised. Without a hook there is no SDL.
using SdlRefreshCallback = int (*)(void* unused);
using PreviewSdlStart = bool (*)(SdlRefreshCallback callback);

void SetPreviewSdlStart(PreviewSdlStart start);
PreviewSdlStart GetPreviewSdlStart();

// The refresh callback: while the refresh is armed, disarms it and posts
// UM_FULL_REFRESH to the main window. Any thread; returns 0.
int OnSdlCallback(void* unused);
