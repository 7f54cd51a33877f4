#pragma once
// The screen's pixel density as the main window found it at its start.
extern int g_nScreenDpiX;
extern int g_nScreenDpiY;

void StoreScreenDpi(int x, int y);
