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

void RemapKey(unsigned keycode, const char* lower, const char* upper) {
  KeySym syms[2] = {XStringToKeysym(lower), XStringToKeysym(upper)};
  XChangeKeyboardMapping(gProbe, int(keycode), 2, syms, 1);
  XSync(gProbe, False);
}

unsigned long TopLevelAt(int x, int y) {
  ::Window root = DefaultRootWindow(gProbe), child = 0;
  int cx, cy;
  XTranslateCoordinates(gProbe, root, root, x, y, &cx, &cy, &child);
  return child;
}

static void SendClientMessage(::Window target, ::Window about, const char* type, long data0, long mask) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = about;
  event.xclient.message_type = XInternAtom(gProbe, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = data0;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(gProbe, target, False, mask, &event);
  XSync(gProbe, False);
}

void SendCloseRequest(unsigned long window) {
  SendClientMessage(window, window, "WM_PROTOCOLS", long(XInternAtom(gProbe, "WM_DELETE_WINDOW", False)), NoEventMask);
}

void SendIconifyRequest(unsigned long window) {
  SendClientMessage(DefaultRootWindow(gProbe), window, "WM_CHANGE_STATE", IconicState,
                    SubstructureRedirectMask | SubstructureNotifyMask);
}

void MapWindowAgain(unsigned long window) {
  XMapWindow(gProbe, window);
  XSync(gProbe, False);
}

void TakeKeyboardWithOwnWindow() {
  static ::Window own = 0;
  if (!own) {
    own = XCreateSimpleWindow(gProbe, DefaultRootWindow(gProbe), 1200, 1000, 20, 20, 0, 0, 0);
    XMapWindow(gProbe, own);
    XSync(gProbe, False);
  }
  XSetInputFocus(gProbe, own, RevertToParent, CurrentTime);
  XSync(gProbe, False);
}

}  // namespace Nivra::UiTest
