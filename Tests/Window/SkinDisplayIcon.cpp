// Reads a window's desktop icon (_NET_WM_ICON) from the X server; Xlib's
// macros stay in this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace Nivra::UiTest {

// The first icon's width, height and first pixel (0xAARRGGBB); false when the window has none.
bool ReadDesktopIcon(const std::string& displayName, unsigned long window, unsigned long* width,
                     unsigned long* height, unsigned long* firstPixel) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return false;
  Atom netIcon = XInternAtom(display, "_NET_WM_ICON", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(display, window, netIcon, 0, 1 << 16, False, XA_CARDINAL, &type, &format, &count,
                                  &after, &data) == Success &&
               data != nullptr && count >= 3;
  if (found) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    *width = values[0], *height = values[1], *firstPixel = values[2];
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return found;
}

}  // namespace Nivra::UiTest
