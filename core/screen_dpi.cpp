/*
 * Holds two pixel densities, both 96 until StoreScreenDpi replaces them.
 */
#include "core/screen_dpi.h"

int g_nScreenDpiX = 96;
int g_nScreenDpiY = 96;

void StoreScreenDpi(int x, int y) {
  g_nScreenDpiX = x;
  g_nScreenDpiY = y;
}
