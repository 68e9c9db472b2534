// Input on the gtk backend: GDK events to the window system's input.
#include "Platform/Ui/Gtk/GtkInput.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "Platform/Ui/Input.h"
#include "Platform/Ui/Message.h"

namespace Nivra {

namespace {

// Virtual-key codes by evdev key code (X key code less 8), as the keys sit on
// a US keyboard.
constexpr uint16_t kKeys[128] = {
    0, 0x1B, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0xBD, 0xBB, 0x08, 0x09,  // 0-15
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0xDB, 0xDD, 0x0D, 0x11, 'A', 'S',  // 16-31
    'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA, 0xDE, 0xC0, 0x10, 0xDC, 'Z', 'X', 'C', 'V',  // 32-47
    'B', 'N', 'M', 0xBC, 0xBE, 0xBF, 0x10, 0x6A, 0x12, 0x20, 0x14, 0x70, 0x71, 0x72, 0x73, 0x74,  // 48-63
    0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x67, 0x68, 0x69, 0x6D, 0x64, 0x65, 0x66, 0x6B, 0x61,  // 64-79
    0x62, 0x63, 0x60, 0x6E, 0, 0, 0xE2, 0x7A, 0x7B, 0, 0, 0, 0, 0, 0, 0,  // 80-95
    0x0D, 0x11, 0x6F, 0x2C, 0x12, 0, 0x24, 0x26, 0x21, 0x25, 0x27, 0x23, 0x28, 0x22, 0x2D, 0x2E,  // 96-111
    0, 0, 0, 0, 0, 0, 0, 0x13, 0, 0, 0, 0, 0, 0x5B, 0x5C, 0x5D,  // 112-127
};

// The state a second press compares with: the display's own double-click
// time and distance decide.
struct LastPress {
  guint button = 0;
  guint32 time = 0;
  double x = -1e9, y = -1e9;
  bool wasDouble = false;
};
LastPress gLastPress;

bool IsDoubleClick(const GdkEventButton* event) {
  gint time = 400, distance = 5;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time, "gtk-double-click-distance", &distance,
               nullptr);
  bool twice = !gLastPress.wasDouble && gLastPress.button == event->button &&
               event->time - gLastPress.time <= guint32(time) && std::abs(event->x_root - gLastPress.x) <= distance &&
               std::abs(event->y_root - gLastPress.y) <= distance;
  gLastPress = {event->button, event->time, event->x_root, event->y_root, twice};
  return twice;
}

bool ButtonOf(guint button, MouseButton* out) {
  if (button == 1) *out = MouseButton::Left;
  else if (button == 2) *out = MouseButton::Middle;
  else if (button == 3) *out = MouseButton::Right;
  else return false;
  return true;
}

Point RootPoint(double x, double y) { return {int32_t(x), int32_t(y)}; }

// Events of the mirror itself, not those bubbling up from a native view.
bool OnMirror(GtkWidget* widget, const GdkEvent* event) { return event->any.window == gtk_widget_get_window(widget); }

gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer) {
  MouseButton button;
  if (!OnMirror(widget, reinterpret_cast<GdkEvent*>(event)) || !ButtonOf(event->button, &button)) return FALSE;
  if (event->type == GDK_BUTTON_PRESS) {
    DisplayMouseButton(button, true, RootPoint(event->x_root, event->y_root), IsDoubleClick(event));
  } else if (event->type == GDK_BUTTON_RELEASE) {
    DisplayMouseButton(button, false, RootPoint(event->x_root, event->y_root), false);
  }
  return TRUE;  // GDK's own double and triple presses are left out
}

gboolean OnMotion(GtkWidget* widget, GdkEventMotion* event, gpointer) {
  if (!OnMirror(widget, reinterpret_cast<GdkEvent*>(event))) return FALSE;
  DisplayMouseMove(RootPoint(event->x_root, event->y_root));
  return TRUE;
}

gboolean OnScroll(GtkWidget* widget, GdkEventScroll* event, gpointer) {
  if (!OnMirror(widget, reinterpret_cast<GdkEvent*>(event))) return FALSE;
  int32_t delta = 0;
  if (event->direction == GDK_SCROLL_UP) delta = WHEEL_DELTA;
  else if (event->direction == GDK_SCROLL_DOWN) delta = -WHEEL_DELTA;
  else if (event->direction == GDK_SCROLL_SMOOTH) delta = int32_t(-event->delta_y * WHEEL_DELTA);
  if (delta) DisplayMouseWheel(RootPoint(event->x_root, event->y_root), delta);
  return TRUE;
}

gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // A native view with the keyboard takes its keys (and text) itself.
  if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget)); focus && focus != widget) return FALSE;
  uint32_t key = VirtualKeyFromKeycode(event->hardware_keycode);
  if (!key) return TRUE;
  DisplayKey(key, event->type == GDK_KEY_PRESS);
  return TRUE;
}

gboolean OnViewPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_BUTTON_PRESS)
    DisplayViewPressed(static_cast<WindowHandle>(data), RootPoint(event->x_root, event->y_root));
  return FALSE;  // the view handles the press too
}

}  // namespace

uint32_t VirtualKeyFromKeycode(uint32_t keycode) {
  if (keycode < 8 || keycode - 8 >= sizeof(kKeys) / sizeof(kKeys[0])) return 0;
  return kKeys[keycode - 8];
}

void ConnectWindowInput(GtkWidget* mirror, WindowHandle window) {
  gtk_widget_add_events(mirror, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK);
  g_signal_connect(mirror, "button-press-event", G_CALLBACK(OnButton), window);
  g_signal_connect(mirror, "button-release-event", G_CALLBACK(OnButton), window);
  g_signal_connect(mirror, "motion-notify-event", G_CALLBACK(OnMotion), window);
  g_signal_connect(mirror, "scroll-event", G_CALLBACK(OnScroll), window);
  g_signal_connect(mirror, "key-press-event", G_CALLBACK(OnKey), window);
  g_signal_connect(mirror, "key-release-event", G_CALLBACK(OnKey), window);
}

void ConnectViewInput(GtkWidget* view, WindowHandle window) {
  gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnViewPress), window);
}

void DisconnectViewInput(GtkWidget* view, WindowHandle window) {
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnViewPress), window);
}

}  // namespace Nivra
