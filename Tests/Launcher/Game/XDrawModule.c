/*
 * A loader module that draws the way a GPU renderer would: straight into the
 * X window the launcher hands it (getSurface), here with the X server's own
 * drawing (a filled rectangle of 0x30A050), never through present.
 */
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdint.h>

#include "NivraGameHost.h"

#define EXPORT __attribute__((visibility("default")))

static const NivraHostApi* gHost;

EXPORT int32_t _NivraCreate(NivraWindow game, const char16_t* a, const char16_t* b, const char16_t* c, int32_t one) {
  (void)game, (void)a, (void)b, (void)c, (void)one;
  NivraHostGetApiFunction getApi = (NivraHostGetApiFunction)dlsym(RTLD_DEFAULT, NIVRA_HOST_GET_API);
  gHost = getApi ? getApi(NIVRA_HOST_API_VERSION) : 0;
  return gHost != 0;
}
EXPORT int32_t _NivraSetup(const char16_t* name, const char16_t* value) {
  (void)name, (void)value;
  return 0;
}
EXPORT int32_t _NivraUpdate(NivraWindow game, uint32_t elapsed) {
  (void)game, (void)elapsed;
  return 1;
}
EXPORT int32_t _NivraRender(NivraWindow game) {
  NivraSurface surface = {sizeof(NivraSurface), 0, 0, 0, 0};
  if (!gHost->getSurface(game, &surface) || !surface.xDisplay || !surface.xWindow) return 0;
  Display* display = (Display*)surface.xDisplay;
  GC gc = XCreateGC(display, surface.xWindow, 0, 0);
  XSetForeground(display, gc, 0x30A050);
  XFillRectangle(display, surface.xWindow, gc, 0, 0, (unsigned)surface.width, (unsigned)surface.height);
  XFreeGC(display, gc);
  XFlush(display);
  return 1;
}
EXPORT int32_t _NivraMessage(NivraWindow game, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)game, (void)message, (void)wParam, (void)lParam;
  return 0;
}
EXPORT int32_t _NivraDelete(NivraWindow game) {
  (void)game;
  return 0;
}
