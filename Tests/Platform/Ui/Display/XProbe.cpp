#include "XProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <X11/Xatom.h>

#include <cstring>
#include <vector>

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

std::string CursorShown() {
  XFixesCursorImage* image = XFixesGetCursorImage(gProbe);
  std::string name = image && image->name ? image->name : "";
  if (image) XFree(image);
  return name;
}

// The child of the root window that holds `window` (a window manager's frame
// under a window manager, else the window itself).
static ::Window RootChildOf(::Window window) {
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(gProbe, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

std::vector<unsigned long> StackedBottomUp(const std::vector<unsigned long>& windows) {
  std::vector<::Window> holders;
  for (unsigned long window : windows) holders.push_back(RootChildOf(window));
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<unsigned long> order;
  if (!XQueryTree(gProbe, DefaultRootWindow(gProbe), &root, &parent, &children, &count)) return order;
  for (unsigned i = 0; i < count; ++i)
    for (size_t k = 0; k < windows.size(); ++k)
      if (holders[k] == children[i]) order.push_back(windows[k]);
  if (children) XFree(children);
  return order;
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

void AskManagerToPlace(unsigned long window, int x, int y, int width, int height) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(gProbe, "_NET_MOVERESIZE_WINDOW", False);
  event.xclient.format = 32;
  // Static gravity, x, y, width and height given, asked by a pager.
  event.xclient.data.l[0] = StaticGravity | (0xF << 8) | (2 << 12);
  event.xclient.data.l[1] = x;
  event.xclient.data.l[2] = y;
  event.xclient.data.l[3] = width;
  event.xclient.data.l[4] = height;
  XSendEvent(gProbe, DefaultRootWindow(gProbe), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(gProbe, False);
}

bool XGeometry(unsigned long window, int* x, int* y, int* width, int* height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(gProbe, window, &attributes)) return false;
  ::Window child;
  XTranslateCoordinates(gProbe, window, DefaultRootWindow(gProbe), 0, 0, x, y, &child);
  *width = attributes.width;
  *height = attributes.height;
  return true;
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

unsigned long FocusedWindow() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(gProbe, &focus, &revert);
  return focus;
}

bool FocusIsIn(unsigned long window) {
  ::Window at = FocusedWindow(), root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  while (at != None && at != PointerRoot && at != window) {
    if (!XQueryTree(gProbe, at, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    at = parent == root ? None : parent;
  }
  return at == window && window != 0;
}

void FocusFollowsPointerRoot() {
  XSetInputFocus(gProbe, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(gProbe, False);
}

}  // namespace Nivra::UiTest

namespace Nivra::UiTest {

bool WindowManagerRunning() {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Atom check = XInternAtom(gProbe, "_NET_SUPPORTING_WM_CHECK", False);
  bool set = XGetWindowProperty(gProbe, DefaultRootWindow(gProbe), check, 0, 1, False, XA_WINDOW, &type, &format,
                                &count, &after, &data) == Success &&
             count == 1;
  if (data) XFree(data);
  return set;
}

bool CompositorRunning() {
  return XGetSelectionOwner(gProbe, XInternAtom(gProbe, "_NET_WM_CM_S0", False)) != 0;
}

bool SystemTrayRunning() {
  return XGetSelectionOwner(gProbe, XInternAtom(gProbe, "_NET_SYSTEM_TRAY_S0", False)) != 0;
}

bool HasNetWmState(unsigned long window, const char* state) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Atom wanted = XInternAtom(gProbe, state, False);
  bool found = false;
  if (XGetWindowProperty(gProbe, window, XInternAtom(gProbe, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success && data) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == wanted;
  }
  if (data) XFree(data);
  return found;
}

unsigned long TransientFor(unsigned long window) {
  ::Window owner = 0;
  return XGetTransientForHint(gProbe, window, &owner) ? owner : 0;
}

bool IsManaged(unsigned long window) {
  Atom type = 0;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Atom state = XInternAtom(gProbe, "WM_STATE", False);
  XGetWindowProperty(gProbe, window, state, 0, 2, False, state, &type, &format, &count, &after, &data);
  if (data) XFree(data);
  return type == state && count > 0;
}

std::string WindowTitle(unsigned long window) {
  char* name = nullptr;
  std::string title;
  if (XFetchName(gProbe, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

bool WantsAttention(unsigned long window) {
  XWMHints* hints = XGetWMHints(gProbe, window);
  bool urgent = hints && (hints->flags & XUrgencyHint);
  if (hints) XFree(hints);
  return urgent;
}

bool IsOverrideRedirect(unsigned long window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(gProbe, window, &attributes) && attributes.override_redirect;
}

bool PointerGrabbed() {
  int result = XGrabPointer(gProbe, DefaultRootWindow(gProbe), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                            None, None, CurrentTime);
  if (result == GrabSuccess) XUngrabPointer(gProbe, CurrentTime);
  XSync(gProbe, False);
  return result == AlreadyGrabbed;
}

namespace {
::Window gProbeWindow = 0;
}

void ShowProbeWindow(int x, int y, int width, int height, uint32_t rgb) {
  if (gProbeWindow) XDestroyWindow(gProbe, gProbeWindow);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = rgb;
  attributes.event_mask = ButtonPressMask;
  gProbeWindow = XCreateWindow(gProbe, DefaultRootWindow(gProbe), x, y, unsigned(width), unsigned(height), 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XMapRaised(gProbe, gProbeWindow);
  XSync(gProbe, False);
}

void WatchUnmaps(unsigned long window) {
  XSelectInput(gProbe, window, StructureNotifyMask);
  XSync(gProbe, False);
}

int UnmapsSeen(unsigned long window) {
  XSync(gProbe, False);
  int seen = 0;
  XEvent event;
  while (XCheckWindowEvent(gProbe, window, StructureNotifyMask, &event))
    seen += event.type == UnmapNotify || event.type == DestroyNotify;
  return seen;
}

bool ProbeWindowPressed() {
  XSync(gProbe, False);
  bool pressed = false;
  XEvent event;
  while (XCheckTypedWindowEvent(gProbe, gProbeWindow, ButtonPress, &event)) pressed = true;
  return pressed;
}

namespace {
bool gGrabRefused = false;
int NoteRefusal(Display*, XErrorEvent* error) {
  gGrabRefused = gGrabRefused || error->error_code == BadAccess;
  return 0;
}
}  // namespace

bool GrabControlAltKeyAsProbe(unsigned keycode) {
  gGrabRefused = false;
  XSync(gProbe, False);
  auto previous = XSetErrorHandler(NoteRefusal);
  XGrabKey(gProbe, int(keycode), ControlMask | Mod1Mask, DefaultRootWindow(gProbe), False, GrabModeAsync, GrabModeAsync);
  XSync(gProbe, False);
  XSetErrorHandler(previous);
  return !gGrabRefused;
}

void BecomeSystemTray() {
  ::Window owner = XCreateSimpleWindow(gProbe, DefaultRootWindow(gProbe), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(gProbe, XInternAtom(gProbe, "_NET_SYSTEM_TRAY_S0", False), owner, CurrentTime);
  XSync(gProbe, False);
}

void UngrabKeyAsProbe(unsigned keycode) {
  XUngrabKey(gProbe, int(keycode), ControlMask | Mod1Mask, DefaultRootWindow(gProbe));
  XSync(gProbe, False);
}

}  // namespace Nivra::UiTest
