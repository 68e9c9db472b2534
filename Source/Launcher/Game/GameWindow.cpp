// The game window: a child of the main window of the class "Nivra Main
// Window", always run by the game window procedure below (also when the main
// window registered the class first), with its frame and, on the gtk backend,
// its native view.
#include "Launcher/Game/GameWindow.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Gtk/GtkInput.h"
#include "Platform/Ui/Input.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/NativeView.h"
#include "Platform/Ui/Window.h"
#include "Window/MainWindow.h"

namespace Nivra {

namespace {

struct GameView {
  GtkWidget* widget = nullptr;  // null without native views
  std::unique_ptr<Surface> frame;
};

std::unordered_map<WindowHandle, GameView>& Views() {
  static auto* views = new std::unordered_map<WindowHandle, GameView>;
  return *views;
}

GameView* ViewOf(WindowHandle window) {
  auto found = Views().find(window);
  return found == Views().end() ? nullptr : &found->second;
}

// The frame, made again at the client size when that changed.
Surface& FrameOf(WindowHandle window, GameView& view) {
  Rect client;
  GetClientRect(window, &client);
  int32_t width = client.Width() > 0 ? client.Width() : 1, height = client.Height() > 0 ? client.Height() : 1;
  if (!view.frame || view.frame->Width() != width || view.frame->Height() != height) {
    view.frame = std::make_unique<Surface>(width, height);
    view.frame->Fill(0xFF000000);
  }
  return *view.frame;
}

void PaintFromFrame(WindowHandle window, DeviceContext* context, GameView& view) {
  Surface& frame = FrameOf(window, view);
  DeviceContext source(&frame, {0, 0}, {0, 0, frame.Width(), frame.Height()});
  BitBlt(context, 0, 0, frame.Width(), frame.Height(), &source, 0, 0);
}

// The view's input becomes the window system's input at the screen point, so
// the game window gets its mouse messages and, with the keyboard, its keys.
gboolean OnViewButton(GtkWidget*, GdkEventButton* event, gpointer) {
  MouseButton button;
  if (event->button == 1) button = MouseButton::Left;
  else if (event->button == 2) button = MouseButton::Middle;
  else if (event->button == 3) button = MouseButton::Right;
  else return TRUE;
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE)
    DisplayMouseButton(button, event->type == GDK_BUTTON_PRESS, {int32_t(event->x_root), int32_t(event->y_root)}, false);
  return TRUE;
}

gboolean OnViewMotion(GtkWidget*, GdkEventMotion* event, gpointer) {
  DisplayMouseMove({int32_t(event->x_root), int32_t(event->y_root)});
  return TRUE;
}

gboolean OnViewScroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  int32_t delta = event->direction == GDK_SCROLL_UP ? WHEEL_DELTA : event->direction == GDK_SCROLL_DOWN ? -WHEEL_DELTA : 0;
  if (event->direction == GDK_SCROLL_SMOOTH) delta = int32_t(-event->delta_y * WHEEL_DELTA);
  if (delta) DisplayMouseWheel({int32_t(event->x_root), int32_t(event->y_root)}, delta);
  return TRUE;
}

gboolean OnViewKey(GtkWidget*, GdkEventKey* event, gpointer) {
  if (uint32_t key = VirtualKeyFromKeycode(event->hardware_keycode)) DisplayKey(key, event->type == GDK_KEY_PRESS);
  return TRUE;
}

gboolean OnViewDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  GameView* view = ViewOf(static_cast<WindowHandle>(data));
  if (!view || !view->frame) return FALSE;  // a GPU renderer owns the window
  // The frame goes through an image surface made for this window (the
  // display's own upload path), copied on the processor.
  const Surface& frame = *view->frame;
  GdkWindow* window = gtk_widget_get_window(widget);
  cairo_surface_t* image =
      gdk_window_create_similar_image_surface(window, CAIRO_FORMAT_ARGB32, frame.Width(), frame.Height(), 1);
  cairo_t* copy = cairo_create(image);
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(copy, frame.Native(), 0, 0);
  cairo_paint(copy);
  cairo_destroy(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(image);
  return TRUE;
}

GtkWidget* MakeViewWidget(WindowHandle window) {
  GtkWidget* area = GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()));
  gtk_widget_set_can_focus(area, TRUE);
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                  GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
  // Connected before the window system's own press handler, which the view
  // then never reaches: the press arrives as the window's mouse message.
  g_signal_connect(area, "button-press-event", G_CALLBACK(OnViewButton), window);
  g_signal_connect(area, "button-release-event", G_CALLBACK(OnViewButton), window);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(OnViewMotion), window);
  g_signal_connect(area, "scroll-event", G_CALLBACK(OnViewScroll), window);
  g_signal_connect(area, "key-press-event", G_CALLBACK(OnViewKey), window);
  g_signal_connect(area, "key-release-event", G_CALLBACK(OnViewKey), window);
  g_signal_connect(area, "draw", G_CALLBACK(OnViewDraw), window);
  return area;
}

void ReleaseView(WindowHandle window) {
  GameView* view = ViewOf(window);
  if (!view) return;
  if (view->widget) {
    DetachNativeView(window);
    g_signal_handlers_disconnect_by_data(view->widget, window);
    g_object_unref(view->widget);
  }
  Views().erase(window);
}

LResult GameWindowProcedure(WindowHandle hwnd, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_NCDESTROY) ReleaseView(hwnd);
  if (message == WM_DESTROY) {
    LauncherState& state = GetLauncherState();
    if (state.gameWindowDestroyed) state.gameWindowDestroyed(hwnd);
    if (state.gameWindow == hwnd) state.gameWindow = nullptr;
  }
  MainWindow* main = RegisteredMainWindow();
  if (main == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_MOUSEACTIVATE) {
    SetFocus(hwnd);
    return MA_ACTIVATE;
  }
  bool offered = main->messageFilter != nullptr;
  if (message == WM_SETCURSOR)
    offered = offered && HandleFromNumber(wParam) == hwnd && int16_t(uintptr_t(lParam) & 0xFFFF) == HTCLIENT;
  if (offered && main->messageFilter(MainWindowMessage{message, wParam, lParam}) != 0)
    return message == WM_IME_REQUEST ? 1 : 0;
  switch (message) {
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the frame covers the whole client area
    case WM_PAINT:
      if (GameView* view = ViewOf(hwnd)) {
        PaintInfo paint;
        DeviceContext* context = BeginPaint(hwnd, &paint);
        if (view->frame) PaintFromFrame(hwnd, context, *view);  // none: a GPU renderer draws
        EndPaint(hwnd, &paint);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool IsGameWindow(WindowHandle window) { return window != nullptr && ViewOf(window) != nullptr && IsWindow(window); }

void ShowGameFrame(WindowHandle window, const Surface& picture) {
  GameView* view = ViewOf(window);
  if (!view) return;
  Surface& frame = FrameOf(window, *view);
  if (&picture != &frame) frame.CopyFrom(picture, 0, 0);
  if (view->widget) {
    // The view shows the frame; the window's own pixels lie under it unseen.
    gtk_widget_queue_draw(view->widget);
    if (GdkWindow* native = gtk_widget_get_window(view->widget)) {
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      gdk_window_process_updates(native, TRUE);  // shown now, not at the next frame
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
    return;
  }
  DeviceContext* context = GetDC(window);
  PaintFromFrame(window, context, *view);
  ReleaseDC(window, context);
}

void ForgetGameFrame(WindowHandle window) {
  if (GameView* view = ViewOf(window)) view->frame.reset();
}

bool PresentGamePixels(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
  GameView* view = ViewOf(window);
  if (!view || !IsWindow(window) || pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return false;
  Surface& frame = FrameOf(window, *view);
  cairo_surface_t* native = frame.Native();
  cairo_surface_flush(native);
  uint8_t* data = cairo_image_surface_get_data(native);
  int32_t frameStride = cairo_image_surface_get_stride(native);
  int32_t rows = std::min(height, frame.Height()), columns = std::min(width, frame.Width());
  for (int32_t y = 0; y < rows; ++y) {
    auto* to = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(frameStride));
    auto* from = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * size_t(stride));
    for (int32_t x = 0; x < columns; ++x) to[x] = 0xFF000000u | (from[x] & 0xFFFFFFu);
  }
  frame.MarkDirty();
  ShowGameFrame(window, frame);
  return true;
}

bool DescribeGameSurface(WindowHandle window, NivraSurface* surface) {
  GameView* view = ViewOf(window);
  if (!view || !IsWindow(window) || surface == nullptr || surface->size < sizeof(NivraSurface)) return false;
  Rect client;
  GetClientRect(window, &client);
  surface->width = client.Width();
  surface->height = client.Height();
  surface->xDisplay = nullptr;
  surface->xWindow = 0;
  if (view->widget) {
    // Made at once when the view already sits in a native window.
    if (!gtk_widget_get_realized(view->widget) && gtk_widget_is_toplevel(gtk_widget_get_toplevel(view->widget)))
      gtk_widget_realize(view->widget);
    if (GdkWindow* native = gtk_widget_get_window(view->widget); native && GDK_IS_X11_WINDOW(native)) {
      // A GPU renderer needs an X window of its own over the game area.
      gdk_window_ensure_native(native);
      surface->xDisplay = gdk_x11_display_get_xdisplay(gdk_window_get_display(native));
      surface->xWindow = gdk_x11_window_get_xid(native);
    }
  }
  return true;
}

WindowHandle gameWindowHandle() {
  WindowHandle window = reinterpret_cast<WindowHandle>(GetLauncherState().gameWindow);
  return IsGameWindow(window) ? window : nullptr;
}

bool createGameWindow(WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height) {
  WindowClass windowClass;
  windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  windowClass.procedure = GameWindowProcedure;
  windowClass.name = kMainWindowClass;
  windowClass.cursor = IDC_ARROW;
  RegisterClass(windowClass);  // normally the main window has registered it already
  if (parent == nullptr && RegisteredMainWindow()) parent = RegisteredMainWindow()->hwnd;
  WindowHandle window = CreateWindowEx(0, kMainWindowClass, u"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                                       0, nullptr);
  if (window == nullptr) return false;
  // The main window's procedure serves only the main window: the game window
  // gets its own, which offers its messages to the main window's handler.
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&GameWindowProcedure));
  GameView& view = Views()[window];
  if (NativeViewsExist()) {
    view.widget = MakeViewWidget(window);
    if (!AttachNativeView(window, view.widget)) {
      g_signal_handlers_disconnect_by_data(view.widget, window);
      g_object_unref(view.widget);
      view.widget = nullptr;
    }
  }
  // Above the page it is laid over.
  SetWindowPos(window, HWND_TOP, x, y, width, height, 0);
  LauncherState& state = GetLauncherState();
  state.gameWindow = window;
  if (state.gameWindowCreated) state.gameWindowCreated(window);
  return IsWindow(window);
}

void InstallGameWindowHandlers() {
  LauncherState& state = GetLauncherState();
  state.gameWindowCreated = [](void* window) {
    if (initLoadingScreen(static_cast<WindowHandle>(window))) loadModule();
  };
  state.gameWindowDestroyed = [](void*) { unloadAll(); };
}

}  // namespace Nivra
