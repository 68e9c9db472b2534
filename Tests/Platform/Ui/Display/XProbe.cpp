#include "XProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "Platform/Ui/Gtk/GtkDisplay.h"

namespace Nivra::UiTest {

namespace {
Display* gProbe = nullptr;
}

bool OpenProbe(const std::string& display) {
  gProbe = XOpenDisplay(display.c_str());
  return gProbe != nullptr;
}

void CloseProbe() {
  if (gProbe) XCloseDisplay(gProbe);
  gProbe = nullptr;
}

void SetRootColor(uint32_t rgb) {
  ::Window root = DefaultRootWindow(gProbe);
  XSetWindowBackground(gProbe, root, rgb);
  XClearWindow(gProbe, root);
  XSync(gProbe, False);
}

uint32_t ProbePixel(int x, int y) {
  XImage* image = XGetImage(gProbe, DefaultRootWindow(gProbe), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFFu;
  uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

void SyncBackendDisplay() {
  if (auto* display = static_cast<Display*>(GtkXDisplay())) XSync(display, False);
}

void FakeMotion(int x, int y) {
  XTestFakeMotionEvent(gProbe, -1, x, y, CurrentTime);
  XSync(gProbe, False);
}

void FakeButton(unsigned button, bool down) {
  XTestFakeButtonEvent(gProbe, button, down, CurrentTime);
  XSync(gProbe, False);
}

void FakeKey(unsigned keycode, bool down) {
  XTestFakeKeyEvent(gProbe, keycode, down, CurrentTime);
  XSync(gProbe, False);
}

unsigned KeycodeOf(const char* keysymName) { return XKeysymToKeycode(gProbe, XStringToKeysym(keysymName)); }

}  // namespace Nivra::UiTest
