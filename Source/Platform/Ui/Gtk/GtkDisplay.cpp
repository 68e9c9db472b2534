// The gtk display backend: mirrors, the safe point where notices are applied
// and pixels pushed, native views, and the one wait of the display thread.
#include "Platform/Ui/Gtk/GtkDisplay.h"

#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Common/Utf8Text.h"
#include "Platform/AlertableSleep.h"
#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Gtk/GtkInput.h"
#include "Platform/Ui/Gtk/ImposedGeometry.h"
#include "Platform/Ui/Gtk/GtkTray.h"
#include "Platform/Ui/ControlSupport.h"
#include "Platform/Ui/Input.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/WindowIcon.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

// The native window that mirrors one top-level window.
struct Mirror {
  GtkWidget* window = nullptr;  // an undecorated GtkWindow
  GtkWidget* overlay = nullptr;  // holds the holders of native views, stacked in attach order
  cairo_surface_t* pixels = nullptr;  // the composed window, premultiplied ARGB
  Rect rect;                    // the X window, as last given to the X server (ShownPart)
  Rect windowRect;              // the window's own rectangle at that time
  Point shift;                  // where the X window's origin lies in the window
  Rect damage;                  // window coordinates, not yet pushed
  bool shown = false;
  bool iconified = false;
  bool rgba = false;            // an RGBA visual (a compositing manager runs)
  bool layered = false;
  bool dropDown = false;        // override-redirect, with a pointer grab while shown
  Point minSize, maxSize;       // WM_GETMINMAXINFO's tracking limits
  cairo_region_t* shape = nullptr;  // the shape last given to shapeWindow (layered windows)
  GdkWindow* shapeWindow = nullptr;
  uint32_t style = 0, exStyle = 0;
  WindowHandle owner = nullptr;
  std::shared_ptr<const Image> icon;  // as last given to the desktop
  ImposedGeometry geometry;           // our requests, to tell the desktop's own moves and sizes
  std::optional<Rect> imposed;        // a place the desktop gave, not yet taken by the window
  std::optional<Rect> imposedPlace;   // that place's X window
  std::optional<Rect> fromDesktop;    // the place last taken from the desktop (not asked for again)
  guint settleCheck = 0;              // a check for requests the window manager answered otherwise
};

// A native view kept at the client rectangle of its window. The holder (a
// GtkLayout, which has its own X-side window) clips the view to the part of
// the client area its ancestors leave visible.
struct View {
  WindowHandle window = nullptr;
  GtkWidget* view = nullptr;
  GtkWidget* holder = nullptr;
  WindowHandle host = nullptr;  // the top-level window whose mirror holds it
  Rect place;                   // the holder's rectangle in that window
};

// The part of a top-level window its X window shows: the whole window, but
// of a maximised one only what lies in the work area. The window system keeps
// a maximised window's sizing frame outside the work area, as the system it
// stands in for does; a window manager keeps windows on the screen and would
// move the frame into sight (and the far edges off it).
Rect ShownPart(const WindowObject& top) {
  if (!(top.style & WS_MAXIMIZE) || top.parent) return top.rect;
  Rect part = IntersectRects(top.rect, GetWorkArea());
  return part.IsEmpty() ? top.rect : part;
}

Rect ClientInTopLevel(const WindowObject& window, const WindowObject& top) {
  Point origin = ClientOriginOnScreen(window);
  int32_t x = origin.x - top.rect.left, y = origin.y - top.rect.top;
  return {x, y, x + window.client.Width(), y + window.client.Height()};
}

class GtkDisplay final : public IDisplayBackend, public IAlertWaiter {
 public:
  bool Start() {
    gdk_set_allowed_backends("x11");
    setenv("GDK_SCALE", "1", 1);
    setenv("GDK_DPI_SCALE", "1", 1);
    if (!gtk_init_check(nullptr, nullptr)) return false;
    mThread = CurrentUiThreadId();
    mContext = g_main_context_default();
    WatchHotKeys();
    int event = 0, error = 0;
    if (!XQueryExtension(gdk_x11_display_get_xdisplay(gdk_display_get_default()), "XInputExtension", &mInputOpcode,
                         &event, &error))
      mInputOpcode = -1;
    gdk_window_add_filter(nullptr, FocusFilter, nullptr);
    return true;
  }

  UiThreadId Thread() const { return mThread; }

  void WindowChanged(WindowHandle window, uint32_t changes) override { Note(window, changes, nullptr); }
  void PixelsChanged(WindowHandle window, const Rect& damage) override { Note(window, Pixels, &damage); }

  void PumpEvents() override {
    if (CurrentUiThreadId() != mThread) return;
    Flush();
    for (int i = 0; i < 256 && g_main_context_iteration(mContext, FALSE); ++i) {
    }
    Flush();
  }

  // The wait of the display thread: GLib's sources (X events, the page
  // engine's IPC) are dispatched while it waits; Wake ends it from any thread.
  void Wait(uint32_t ms) override {
    Flush();
    if (ms == 0) {
      g_main_context_iteration(mContext, FALSE);
      return;
    }
    GSource* timeout = nullptr;
    if (ms != kInfiniteWait) {
      timeout = g_timeout_source_new(ms);
      g_source_set_callback(timeout, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
      g_source_attach(timeout, mContext);
    }
    g_main_context_iteration(mContext, TRUE);
    if (timeout) {
      g_source_destroy(timeout);
      g_source_unref(timeout);
    }
    Flush();
  }
  void Wake() override { g_main_context_wakeup(mContext); }

  bool HasNativeViews() const override { return true; }

  bool AttachNativeView(WindowHandle window, void* widget) override {
    if (CurrentUiThreadId() != mThread || !GTK_IS_WIDGET(widget)) return false;
    WindowObject* w = FindWindowRaw(window);
    if (!w || w->thread != mThread) return false;
    DetachNativeView(window);
    View view;
    view.window = window;
    view.view = GTK_WIDGET(g_object_ref(widget));
    view.holder = GTK_WIDGET(g_object_ref_sink(gtk_layout_new(nullptr, nullptr)));
    gtk_layout_put(GTK_LAYOUT(view.holder), view.view, 0, 0);
    gtk_widget_show(view.view);
    ConnectViewInput(view.view, window);
    mViews.push_back(view);
    PlaceViews();
    return true;
  }

  void DetachNativeView(WindowHandle window) override {
    auto at = std::find_if(mViews.begin(), mViews.end(), [&](const View& v) { return v.window == window; });
    if (at == mViews.end()) return;
    View view = *at;
    mViews.erase(at);
    DisconnectViewInput(view.view, view.window);
    if (GtkWidget* parent = gtk_widget_get_parent(view.holder)) gtk_container_remove(GTK_CONTAINER(parent), view.holder);
    gtk_container_remove(GTK_CONTAINER(view.holder), view.view);
    g_object_unref(view.holder);
    g_object_unref(view.view);
  }

  void FocusNativeView(WindowHandle window) override {
    if (CurrentUiThreadId() != mThread) return;
    for (View& view : mViews)
      if (view.window == window) {
        PlaceViews();
        if (GtkWidget* top = gtk_widget_get_toplevel(view.holder); GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
        gtk_widget_grab_focus(view.view);
      }
  }

  // Grabs are made by the display thread (Xlib is not shared between
  // threads); a hotkey registered elsewhere keeps to the window system's table.
  bool GrabHotKey(uint32_t modifiers, uint32_t virtualKey) override {
    return CurrentUiThreadId() != mThread || GrabHotKeyOnRoot(modifiers, virtualKey);
  }
  void UngrabHotKey(uint32_t modifiers, uint32_t virtualKey) override {
    if (CurrentUiThreadId() == mThread) UngrabHotKeyOnRoot(modifiers, virtualKey);
  }

  // A GtkMessageDialog, modal and transient for the owner's mirror. The
  // window system's messages are dispatched while it is open (our other
  // windows keep painting, pages keep running); a quit message ends the box
  // without an answer and is left for the outer loop.
  int32_t ShowMessageBox(const MessageBoxRequest& request) override {
    if (CurrentUiThreadId() != mThread) return -1;
    Flush();
    WindowObject* owner = request.owner ? FindWindowRaw(request.owner) : nullptr;
    if (owner) owner = TopLevelOf(owner);
    Mirror* ownerMirror = owner && owner->thread == mThread ? &MirrorFor(*owner) : nullptr;
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    switch (request.type & 0xF0) {
      case MB_ICONERROR: kind = GTK_MESSAGE_ERROR; break;
      case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
      case MB_ICONWARNING: kind = GTK_MESSAGE_WARNING; break;
      case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
      default: break;
    }
    std::string text = ToUtf8(request.text.c_str(), int32_t(request.text.size()));
    std::string caption = ToUtf8(request.caption.c_str(), int32_t(request.caption.size()));
    GtkWidget* dialog = gtk_message_dialog_new(ownerMirror ? GTK_WINDOW(ownerMirror->window) : nullptr,
                                               GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    struct Button {
      const char* label;
      int32_t answer;
    };
    std::vector<Button> buttons;
    switch (request.type & 0xF) {
      case MB_OKCANCEL: buttons = {{"OK", IDOK}, {"Cancel", IDCANCEL}}; break;
      case MB_YESNOCANCEL: buttons = {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}}; break;
      case MB_YESNO: buttons = {{"Yes", IDYES}, {"No", IDNO}}; break;
      default: buttons = {{"OK", IDOK}}; break;
    }
    for (const Button& button : buttons) gtk_dialog_add_button(GTK_DIALOG(dialog), button.label, button.answer);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.front().answer);
    struct Wait {
      int32_t answer = 0;
      bool done = false;
      UiThreadId thread;
    } wait{0, false, mThread};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                       auto* w = static_cast<Wait*>(data);
                       w->answer = response > 0 ? response : 0;  // closed by the window manager: no answer
                       w->done = true;
                       PostThreadMessage(w->thread, WM_NULL, 0, 0);  // ends the wait below
                     }), &wait);
    gtk_window_set_position(GTK_WINDOW(dialog), ownerMirror ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_widget_show_all(dialog);
    gtk_window_present(GTK_WINDOW(dialog));
    while (!wait.done) {
      if (!DispatchPendingMessages()) break;  // WM_QUIT, posted again for the outer loop
      if (!wait.done) WaitForMessages(1000);
    }
    g_signal_handlers_disconnect_by_data(dialog, &wait);
    gtk_widget_destroy(dialog);
    return wait.done ? wait.answer : 0;
  }

  // A notifier host on the session bus or an XEmbed tray (GtkTray.h). Without
  // a tray a hidden window could not be got back.
  bool TrayHostExists() override { return CurrentUiThreadId() == mThread && mTray.HostExists(); }

  void TrayIconsChanged() override {
    mTrayChanged = true;
    if (CurrentUiThreadId() != mThread) Wake();
  }

  bool TrayIconPlace(WindowHandle window, uint32_t id, Rect* rect) override {
    if (CurrentUiThreadId() != mThread) return false;
    Flush();
    return mTray.Place(window, id, rect);
  }

  bool ScreenAreas(Rect* screen, Rect* work) override {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return false;
    GdkRectangle g, w;
    gdk_monitor_get_geometry(monitor, &g);
    gdk_monitor_get_workarea(monitor, &w);
    *screen = {g.x, g.y, g.x + g.width, g.y + g.height};
    *work = {w.x, w.y, w.x + w.width, w.y + w.height};
    return true;
  }

  // The mirror of a top-level window, or null.
  Mirror* MirrorOf(WindowHandle window) {
    auto found = mMirrors.find(window);
    return found == mMirrors.end() ? nullptr : &found->second;
  }

  // Iconify and deiconify made by the window manager or the user arrive as
  // the system commands; our own (SyncMirror) are expected and not echoed.
  void StateChanged(WindowHandle window, const GdkEventWindowState* event) {
    Mirror* mirror = MirrorOf(window);
    if (!mirror || !(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return;
    bool iconified = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (iconified == mirror->iconified) return;
    mirror->iconified = iconified;
    PostMessage(window, WM_SYSCOMMAND, iconified ? SC_MINIMIZE : SC_RESTORE, 0);
  }

  // The X server's focus notices, read before the toolkit merges them into
  // its own focus-in and focus-out. Only the input focus given to a mirror
  // itself counts: by a request of ours, by the window manager (a window it
  // falls back to, one the user picks) or by another program. The toolkit's
  // signals also tell the keyboard that follows the pointer while the focus
  // is on PointerRoot (from crossing events, or NotifyPointer): it changes
  // whenever a window moves under the pointer, so following it would raise
  // each window the pointer crosses. That one, and the momentary focus of a
  // keyboard grab, are left out.
  static GdkFilterReturn FocusFilter(GdkXEvent* native, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(native);
    bool gained = false;
    int detail = 0, mode = 0;
    unsigned long window = 0;
    if (event->type == FocusIn || event->type == FocusOut) {
      gained = event->type == FocusIn;
      detail = event->xfocus.detail;
      mode = event->xfocus.mode;
      window = event->xfocus.window;
    } else if (event->type == GenericEvent && event->xcookie.extension == Instance().mInputOpcode &&
               event->xcookie.data &&
               (event->xcookie.evtype == XI_FocusIn || event->xcookie.evtype == XI_FocusOut)) {
      // The toolkit takes focus through the input extension when the server
      // has it; the toolkit has fetched the event's data before filters run.
      const auto* focus = static_cast<const XIFocusInEvent*>(event->xcookie.data);
      gained = event->xcookie.evtype == XI_FocusIn;
      detail = focus->detail;
      mode = focus->mode;
      window = focus->event;
    } else {
      return GDK_FILTER_CONTINUE;
    }
    // The details and modes have the same values in both protocols.
    bool given = detail == NotifyAncestor || detail == NotifyVirtual || detail == NotifyNonlinear ||
                 detail == NotifyNonlinearVirtual;
    if (given && (mode == NotifyNormal || mode == NotifyWhileGrabbed)) Instance().FocusChanged(window, gained);
    return GDK_FILTER_CONTINUE;
  }

  // The window system follows the X server's focus (the activation is not
  // asked of the X server again, see Flush). Focus that leaves a mirror may
  // go to another of ours; it is lost to another program when none of ours
  // has it once the events have settled.
  void FocusChanged(unsigned long xWindow, bool gained) {
    WindowHandle window = MirrorWithXWindow(xWindow);
    if (!window) return;
    if (gained) {
      mKeyboard = window;
      DisplayFocusChanged(window, true);
      return;
    }
    if (mKeyboard != window) return;
    mKeyboard = nullptr;
    mFocusLeft = window;
    if (mFocusCheck) return;
    mFocusCheck = g_timeout_add(50, +[](gpointer) -> gboolean {
      GtkDisplay& self = Instance();
      self.mFocusCheck = 0;
      if (!self.mKeyboard && IsWindow(self.mFocusLeft)) DisplayFocusChanged(self.mFocusLeft, false);
      return G_SOURCE_REMOVE;
    }, nullptr);
  }

  // The window whose mirror is this X window; null when none is.
  WindowHandle MirrorWithXWindow(unsigned long xWindow) {
    for (auto& [handle, mirror] : mMirrors) {
      GdkWindow* native = gtk_widget_get_realized(mirror.window) ? gtk_widget_get_window(mirror.window) : nullptr;
      if (native && gdk_x11_window_get_xid(native) == xWindow) return handle;
    }
    return nullptr;
  }

  // A window manager may turn an activation down (its focus stealing
  // prevention) without a word: the X focus then stays where it was, no
  // focus event comes, and the window system would go on taking the window
  // it asked for as the active one while the keys go elsewhere. A while after
  // each request the window system follows where the X focus really is.
  void CheckActivationLater() {
    if (mActivationCheck) g_source_remove(mActivationCheck);
    mActivationCheck = g_timeout_add(kActivationCheckMilliseconds, +[](gpointer) -> gboolean {
      GtkDisplay& self = Instance();
      self.mActivationCheck = 0;
      self.FollowServerFocus();
      return G_SOURCE_REMOVE;
    }, nullptr);
  }

  void FollowServerFocus() {
    ::Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // No window, or the window under the pointer: nothing to follow.
    if (focus == None || focus == PointerRoot) return;
    // The toolkit keeps the focus on a child of the top-level window.
    WindowHandle owner = nullptr;
    for (::Window at = focus, root = 0, parent = 0; at != None && !owner; at = parent) {
      owner = MirrorWithXWindow(at);
      ::Window* children = nullptr;
      unsigned count = 0;
      if (owner || !XQueryTree(x, at, &root, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == root) parent = None;
    }
    WindowHandle foreground = GetForegroundWindow();
    if (owner) {
      mKeyboard = owner;
      if (owner != foreground) DisplayFocusChanged(owner, true);
    } else if (foreground && MirrorOf(foreground)) {
      mKeyboard = nullptr;
      DisplayFocusChanged(foreground, false);  // another program has the keyboard
    }
  }

  void Draw(WindowHandle window, cairo_t* cr) {
    Mirror* mirror = MirrorOf(window);
    if (!mirror || !mirror->pixels) return;
    // Copied as they are: on an RGB visual (no compositing manager) the
    // premultiplied colour is the pixel blended over black.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, mirror->pixels, -mirror->shift.x, -mirror->shift.y);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  // Applies the recorded notices: the safe point, on the display thread only.
  void Flush() {
    if (CurrentUiThreadId() != mThread || mFlushing) return;
    if (mTrayChanged.exchange(false)) mTray.Sync();
    TakeImposedPlaces();
    std::unordered_map<WindowHandle, Pending> pending;
    bool askActivation = false;
    {
      std::lock_guard<std::mutex> guard(mLock);
      pending.swap(mPending);
      askActivation = std::exchange(mAskActivation, false);
    }
    if (pending.empty()) return;
    mFlushing = true;
    bool layout = false, activated = false;
    for (auto& [handle, note] : pending) {
      WindowObject* w = FindWindowRaw(handle);
      if (!w || w->parent) DropMirror(handle);  // destroyed, or now a child
      if (!w || w->thread != mThread) {
        layout = true;
        continue;
      }
      WindowObject* top = TopLevelOf(w);
      if (note.changes & ~uint32_t(Pixels)) layout = true;
      if (note.changes & Activated) activated = true;
      SyncMirror(*top, MirrorFor(*top), note.changes);
      // Looked up again: a window whose visual changed got a new mirror.
      Mirror& mirror = MirrorFor(*top);
      Rect damage{0, 0, top->rect.Width(), top->rect.Height()};
      if (note.changes == Pixels && !note.whole) {
        Rect r = note.damage;
        if (w != top) {
          Rect screen = ScreenRectOf(*w);
          r = r.Offset(screen.left - top->rect.left, screen.top - top->rect.top);
        }
        damage = IntersectRects(r, damage);
      }
      if (note.changes & (Pixels | Shown | Hidden | Moved | Reparented | Created | Styled | Destroyed))
        mirror.damage = UnionRects(mirror.damage, damage);
    }
    if (layout) PlaceViews();
    for (auto& [handle, mirror] : mMirrors) Present(handle, mirror);
    // Presenting may raise the window (a bare X server has no keep-above), so
    // the stacking order is set after it. Only the program's own activation
    // is asked for (see Note), or the foreground window again when an X
    // window was made again.
    bool remade = std::exchange(mRemade, false);
    if ((askActivation || remade) && PresentForeground()) CheckActivationLater();
    if (layout || activated || remade) Restack(activated || remade);
    gdk_display_flush(gdk_display_get_default());
    mFlushing = false;
  }

 private:
  struct Pending {
    uint32_t changes = 0;
    Rect damage;         // window coordinates of the noted window
    bool whole = false;  // the whole window changed
  };

  void Note(WindowHandle window, uint32_t changes, const Rect* damage) {
    {
      std::lock_guard<std::mutex> guard(mLock);
      Pending& note = mPending[window];
      note.changes |= changes;
      // An activation that follows the X server's own focus is not asked
      // of it again: each such request would come back as a focus notice,
      // and two in flight would make activation bounce between our windows
      // without end. The last activation decides.
      if (changes & Activated) mAskActivation = !(changes & ActivatedByDisplay);
      if (damage) note.damage = UnionRects(note.damage, *damage);
      else note.whole = true;
    }
    // A new window icon is the tray's picture too; a destroyed window's icons go.
    if (changes & (Styled | Destroyed)) mTrayChanged = true;
    if (CurrentUiThreadId() != mThread) Wake();
  }

  Mirror& MirrorFor(WindowObject& top) {
    auto found = mMirrors.find(top.handle);
    if (found != mMirrors.end()) return found->second;
    Mirror& mirror = mMirrors[top.handle];
    CreateNative(top, mirror);
    return mirror;
  }

  void CreateNative(WindowObject& top, Mirror& mirror) {
    mirror.layered = (top.exStyle & WS_EX_LAYERED) != 0;
    // A combo box's drop-down list is the one window the window manager does
    // not manage: it opens under the box at once and holds the pointer.
    mirror.dropDown = top.windowClass->name == kComboListClass;
    mirror.window = gtk_window_new(mirror.dropDown ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(mirror.window);
    GtkWindow* window = GTK_WINDOW(mirror.window);
    gtk_window_set_decorated(window, FALSE);
    // Mapped without asking the window manager to focus it: a window shown
    // without activation keeps away from the keyboard, and one that is
    // activated gets it through its activation's request.
    gtk_window_set_focus_on_map(window, FALSE);
    if (mirror.dropDown) {
      gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_COMBO);
      g_signal_connect(mirror.window, "map-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                         GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
                         gdk_seat_grab(seat, gtk_widget_get_window(widget), GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE,
                                       nullptr, nullptr, nullptr, nullptr);
                         return FALSE;
                       }), nullptr);
      g_signal_connect(mirror.window, "unmap-event", G_CALLBACK(+[](GtkWidget* widget, GdkEvent*, gpointer) -> gboolean {
                         gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
                         return FALSE;
                       }), nullptr);
    }
    gtk_widget_set_app_paintable(mirror.window, TRUE);
    if (GdkVisual* visual = mirror.layered ? LayeredVisual(mirror.window) : nullptr) {
      gtk_widget_set_visual(mirror.window, visual);
      mirror.rgba = true;
    }
    mirror.overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(mirror.window), mirror.overlay);
    gtk_widget_show(mirror.overlay);
    g_signal_connect(mirror.overlay, "get-child-position",
                     G_CALLBACK(+[](GtkOverlay*, GtkWidget* holder, GdkRectangle* place, gpointer) -> gboolean {
                       return Instance().HolderPlace(holder, place);
                     }), nullptr);
    gpointer key = top.handle;
    g_signal_connect(mirror.window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
                       Instance().Draw(static_cast<WindowHandle>(data), cr);
                       return FALSE;
                     }), key);
    ConnectWindowInput(mirror.window, top.handle);
    g_signal_connect(mirror.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                       PostMessage(static_cast<WindowHandle>(data), WM_CLOSE, 0, 0);  // the window manager's close
                       return TRUE;
                     }), key);
    g_signal_connect(mirror.window, "configure-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* event, gpointer data) -> gboolean {
                       Instance().Configured(static_cast<WindowHandle>(data), event);
                       return FALSE;
                     }), key);
    g_signal_connect(mirror.window, "window-state-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer data) -> gboolean {
                       Instance().StateChanged(static_cast<WindowHandle>(data), event);
                       return FALSE;
                     }), key);
    mirror.style = ~top.style;  // forces the first sync of the styles
  }

  void DropMirror(WindowHandle handle) {
    auto found = mMirrors.find(handle);
    if (found == mMirrors.end()) return;
    Mirror& mirror = found->second;
    // Views survive: they leave the window before it goes.
    for (View& view : mViews)
      if (view.host == handle) {
        gtk_container_remove(GTK_CONTAINER(mirror.overlay), view.holder);
        view.host = nullptr;
      }
    if (mirror.settleCheck) g_source_remove(mirror.settleCheck);
    if (mKeyboard == handle) mKeyboard = nullptr;
    gtk_widget_destroy(mirror.window);
    g_object_unref(mirror.window);
    if (mirror.pixels) cairo_surface_destroy(mirror.pixels);
    if (mirror.shape) cairo_region_destroy(mirror.shape);
    mMirrors.erase(found);
  }

  static uint64_t NowMilliseconds() { return uint64_t(g_get_monotonic_time() / 1000); }

  // The X server reports where the window is now (screen coordinates for a
  // top-level window). A place the desktop imposed is taken at the next safe
  // point; while requests of ours are unanswered, a check runs once they
  // have had their time.
  void Configured(WindowHandle handle, const GdkEventConfigure* event) {
    Mirror* mirror = MirrorOf(handle);
    if (!mirror || mirror->dropDown) return;
    Rect seen{event->x, event->y, event->x + event->width, event->y + event->height};
    if (std::optional<Rect> imposed = mirror->geometry.Configured(seen, NowMilliseconds())) Impose(*mirror, *imposed);
    else if (mirror->geometry.Waiting()) ScheduleSettleCheck(handle, *mirror);
  }

  void ScheduleSettleCheck(WindowHandle handle, Mirror& mirror) {
    if (mirror.settleCheck) return;
    mirror.settleCheck = g_timeout_add(guint(ImposedGeometry::kAnswerLimit + 50), [](gpointer data) -> gboolean {
      auto handle = static_cast<WindowHandle>(data);
      Mirror* mirror = Instance().MirrorOf(handle);
      if (!mirror) return G_SOURCE_REMOVE;
      mirror->settleCheck = 0;
      if (std::optional<Rect> imposed = mirror->geometry.Settle(NowMilliseconds())) Instance().Impose(*mirror, *imposed);
      else if (mirror->geometry.Waiting()) Instance().ScheduleSettleCheck(handle, *mirror);
      return G_SOURCE_REMOVE;
    }, handle);
  }

  // `place` is where the desktop put the X window; the window goes where it
  // shows the same part of itself there.
  void Impose(Mirror& mirror, const Rect& place) {
    if (place == mirror.rect) return;
    mirror.imposed = Rect{place.left - mirror.shift.x, place.top - mirror.shift.y,
                          place.right + (mirror.windowRect.right - mirror.rect.right),
                          place.bottom + (mirror.windowRect.bottom - mirror.rect.bottom)};
    mirror.imposedPlace = place;
    mImposedWaiting = true;
  }

  // The window takes the places the desktop imposed, through SetWindowPos, so
  // that it gets WM_WINDOWPOSCHANGING (which may still change them), WM_SIZE
  // and WM_MOVE as for a move of its own.
  void TakeImposedPlaces() {
    if (!mImposedWaiting) return;
    mImposedWaiting = false;
    std::vector<std::pair<WindowHandle, Rect>> places;
    for (auto& [handle, mirror] : mMirrors)
      if (mirror.imposed) {
        places.emplace_back(handle, *mirror.imposed);
        mirror.fromDesktop = mirror.imposedPlace;
        mirror.imposed.reset();
      }
    for (const auto& [handle, place] : places)
      SetWindowPos(handle, nullptr, place.left, place.top, place.Width(), place.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }

  // The window's big icon, else its class icon, for the task bar and the window switcher.
  static void SyncIcon(WindowObject& top, Mirror& mirror) {
    std::shared_ptr<const Image> icon = GetShownIcon(top.handle);
    if (icon == mirror.icon) return;
    mirror.icon = icon;
    const Surface* frame = icon ? icon->Frame() : nullptr;
    GdkPixbuf* pixbuf = frame ? gdk_pixbuf_get_from_surface(frame->Native(), 0, 0, frame->Width(), frame->Height()) : nullptr;
    gtk_window_set_icon(GTK_WINDOW(mirror.window), pixbuf);
    if (pixbuf) g_object_unref(pixbuf);
  }

  // A window that becomes layered, or stops being layered, keeps its X
  // window wherever its visual stays: before the mirror is first realized the
  // visual is chosen again, and without a compositing manager both kinds have
  // the default visual and differ only in their shape (the next present
  // shapes the window from its alpha). False when only a new X window can
  // have the visual: with a compositing manager, once the window was realized.
  static bool FollowLayered(Mirror& mirror, bool layered) {
    GdkVisual* visual = layered ? LayeredVisual(mirror.window) : nullptr;
    if (gtk_widget_get_realized(mirror.window)) {
      if ((visual != nullptr) != mirror.rgba) return false;
    } else {
      gtk_widget_set_visual(mirror.window, visual);  // null: the screen's own
      mirror.rgba = visual != nullptr;
    }
    mirror.layered = layered;
    return true;
  }

  // The RGBA visual a layered window blends with what lies below, when a
  // compositing manager runs; null without one.
  static GdkVisual* LayeredVisual(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    return gdk_screen_is_composited(screen) ? gdk_screen_get_rgba_visual(screen) : nullptr;
  }

  void SyncMirror(WindowObject& top, Mirror& mirror, uint32_t changes) {
    GtkWindow* window = GTK_WINDOW(mirror.window);
    bool layered = (top.exStyle & WS_EX_LAYERED) != 0;
    if (layered != mirror.layered && !FollowLayered(mirror, layered)) {
      WindowHandle handle = top.handle;
      bool keyboard = mKeyboard == handle;
      DropMirror(handle);
      SyncMirror(top, MirrorFor(top), changes | Created);
      // The keyboard went back to the root with the old X window: it has
      // not left for another program, and it is asked for the new one (see
      // Flush), which the X server also maps on top of the others.
      if (keyboard) mKeyboard = handle;
      mRemade = true;
      return;
    }
    if (changes & Styled) {
      std::string title = ToUtf8(top.text.c_str(), int32_t(top.text.size()));
      gtk_window_set_title(window, title.c_str());
    }
    // The shown part is worked out again only when the window moved or was
    // maximised or restored: for a maximised window it reads the work area
    // from the X server, which a frame of new pixels should not wait for.
    bool placeChanged = !(top.rect == mirror.windowRect) || ((top.style ^ mirror.style) & WS_MAXIMIZE) != 0;
    if (top.style != mirror.style || top.exStyle != mirror.exStyle || top.owner != mirror.owner) {
      mirror.style = top.style;
      mirror.exStyle = top.exStyle;
      mirror.owner = top.owner;
      ApplyStyles(top, mirror);
    }
    SyncIcon(top, mirror);
    Rect shown = placeChanged ? ShownPart(top) : mirror.rect;
    if (!(top.rect == mirror.windowRect) || !(shown == mirror.rect)) {
      // A place taken from the desktop is where the X window is already.
      bool ask = !(mirror.fromDesktop && *mirror.fromDesktop == shown);
      if (mirror.rect.Width() != shown.Width() || mirror.rect.Height() != shown.Height()) {
        int32_t width = std::max(1, shown.Width()), height = std::max(1, shown.Height());
        ApplySizeHints(top, mirror);
        gtk_widget_set_size_request(mirror.overlay, width, height);
        if (ask) gtk_window_resize(window, width, height);
      }
      if (mirror.windowRect.Width() != top.rect.Width() || mirror.windowRect.Height() != top.rect.Height()) {
        int32_t width = std::max(1, top.rect.Width()), height = std::max(1, top.rect.Height());
        if (mirror.pixels) cairo_surface_destroy(mirror.pixels);
        mirror.pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        mirror.damage = {0, 0, width, height};
      }
      if (ask) {
        gtk_window_move(window, shown.left, shown.top);
        if (!mirror.dropDown) mirror.geometry.Requested(shown, NowMilliseconds());
      }
      Point shift{shown.left - top.rect.left, shown.top - top.rect.top};
      if (!(shift == mirror.shift)) mirror.damage = {0, 0, top.rect.Width(), top.rect.Height()};
      mirror.fromDesktop.reset();
      mirror.rect = shown;
      mirror.windowRect = top.rect;
      mirror.shift = shift;
    }
    bool visible = (top.style & WS_VISIBLE) != 0;
    bool minimized = (top.style & WS_MINIMIZE) != 0;
    if (visible && !mirror.shown) {
      gtk_widget_show(mirror.window);
      mirror.shown = true;
    } else if (!visible && mirror.shown) {
      gtk_widget_hide(mirror.window);
      mirror.shown = false;
    }
    if ((changes & Cursor) && gtk_widget_get_realized(mirror.window)) ApplyCursor(mirror);
    if (minimized != mirror.iconified) {
      mirror.iconified = minimized;
      if (minimized) gtk_window_iconify(window);
      else gtk_window_deiconify(window);
    }
    // A flashing window asks for attention until it is active.
    if (changes & (Flashed | Activated)) gtk_window_set_urgency_hint(window, top.captionInverted && !gtk_window_is_active(window));
  }

  // The notices of one safe point are applied in no set order, so the window
  // manager is asked to activate only the window that is active now: asking
  // for each window activated since the last safe point would let the last
  // request in the map's order win.
  // False when no request was made.
  bool PresentForeground() {
    WindowObject* active = FindWindowRaw(GetForegroundWindow());
    Mirror* mirror = active && !active->parent && active->thread == mThread ? MirrorOf(active->handle) : nullptr;
    if (!mirror || !mirror->shown || mirror->iconified || mirror->dropDown) return false;
    gtk_window_present(GTK_WINDOW(mirror->window));
    return true;
  }

  // Keeps the X stacking order of our shown top-level windows as the window
  // system has it (each restacked just above the one below it). The window
  // manager takes the requests for the windows it manages.
  void Restack(bool presented) {
    std::vector<WindowHandle> order;  // bottom first
    const std::vector<WindowObject*>& tops = System().topLevel;
    for (auto w = tops.rbegin(); w != tops.rend(); ++w) {
      Mirror* mirror = (*w)->thread == mThread ? MirrorOf((*w)->handle) : nullptr;
      if (mirror && mirror->shown && !mirror->iconified && gtk_widget_get_realized(mirror->window))
        order.push_back((*w)->handle);
    }
    if (order == mStack && !presented) return;
    // The whole order is sent: the window manager may have moved any of them
    // since (a present, a window it mapped and raised).
    mStack = order;
    for (size_t i = 1; i < order.size(); ++i)
      gdk_window_restack(gtk_widget_get_window(MirrorOf(order[i])->window),
                         gtk_widget_get_window(MirrorOf(order[i - 1])->window), TRUE);
  }

  // The window system's cursor shape, shown over the mirror: the theme's cursor
  // of the same name, else the X core cursor of that shape.
  static void ApplyCursor(Mirror& mirror) {
    struct Shape {
      CursorHandle handle;
      const char* name;
      GdkCursorType core;
    };
    static const Shape kShapes[] = {
        {IDC_ARROW, "default", GDK_LEFT_PTR},         {IDC_IBEAM, "text", GDK_XTERM},
        {IDC_WAIT, "wait", GDK_WATCH},                {IDC_SIZENWSE, "nwse-resize", GDK_BOTTOM_RIGHT_CORNER},
        {IDC_SIZENESW, "nesw-resize", GDK_BOTTOM_LEFT_CORNER}, {IDC_SIZEWE, "ew-resize", GDK_SB_H_DOUBLE_ARROW},
        {IDC_SIZENS, "ns-resize", GDK_SB_V_DOUBLE_ARROW}, {IDC_SIZEALL, "move", GDK_FLEUR},
        {IDC_HAND, "pointer", GDK_HAND2},
    };
    CursorHandle wanted = GetCursor();
    const Shape* shape = &kShapes[0];
    for (const Shape& s : kShapes)
      if (s.handle == wanted) shape = &s;
    GdkDisplay* display = gtk_widget_get_display(mirror.window);
    GdkCursor* cursor = gdk_cursor_new_from_name(display, shape->name);
    if (!cursor) cursor = gdk_cursor_new_for_display(display, shape->core);
    gdk_window_set_cursor(gtk_widget_get_window(mirror.window), cursor);
    if (cursor) g_object_unref(cursor);
  }

  void ApplyStyles(WindowObject& top, Mirror& mirror) {
    GtkWindow* window = GTK_WINDOW(mirror.window);
    bool tool = (top.exStyle & WS_EX_TOOLWINDOW) != 0;
    gtk_window_set_skip_taskbar_hint(window, tool);
    gtk_window_set_skip_pager_hint(window, tool);
    gtk_window_set_keep_above(window, (top.exStyle & WS_EX_TOPMOST) != 0);
    WindowObject* ownerWindow = top.owner ? FindWindowRaw(top.owner) : nullptr;
    Mirror* owner = ownerWindow && !ownerWindow->parent && ownerWindow->thread == mThread ? &MirrorFor(*ownerWindow) : nullptr;
    gtk_window_set_transient_for(window, owner ? GTK_WINDOW(owner->window) : nullptr);
    // Sizes the window manager makes keep to what the window allows; moves and
    // sizes of our own go through the window system's default processing.
    bool sizable = (top.style & WS_THICKFRAME) != 0;
    gtk_window_set_resizable(window, sizable);
    if (sizable) {
      MinMaxInfo info;
      info.minTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
      info.maxTrackSize = {1 << 15, 1 << 15};
      SendMessage(top.handle, WM_GETMINMAXINFO, 0, LParam(&info));
      mirror.minSize = info.minTrackSize;
      mirror.maxSize = info.maxTrackSize;
    }
    ApplySizeHints(top, mirror);
  }

  // The limits hold for the window manager's sizes; a size we set ourselves
  // beyond them (the program may) widens them, or GTK would undo it.
  //
  // The program places its windows itself, as the system it stands in for
  // lets it: the place is given as the user's own (USPosition), which window
  // managers keep, where a place of the program's (PPosition) may be replaced
  // by the manager's own placement when it maps the window.
  void ApplySizeHints(const WindowObject& top, Mirror& mirror) {
    GdkGeometry hints{};
    auto which = GdkWindowHints(GDK_HINT_USER_POS);
    if (top.style & WS_THICKFRAME) {
      Rect shown = ShownPart(top);
      int32_t width = std::max(1, shown.Width()), height = std::max(1, shown.Height());
      hints.min_width = std::clamp(mirror.minSize.x, 1, width);
      hints.min_height = std::clamp(mirror.minSize.y, 1, height);
      hints.max_width = std::max(mirror.maxSize.x, width);
      hints.max_height = std::max(mirror.maxSize.y, height);
      which = GdkWindowHints(which | GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE);
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(mirror.window), nullptr, &hints, which);
  }

  // Composes the damaged part of the window and hands it to the X server.
  void Present(WindowHandle handle, Mirror& mirror) {
    if (mirror.damage.IsEmpty() || !mirror.pixels) return;
    WindowObject* top = FindWindowRaw(handle);
    if (!top) return;
    Rect damage = mirror.damage;
    mirror.damage = {};
    cairo_t* cr = cairo_create(mirror.pixels);
    cairo_rectangle(cr, damage.left, damage.top, damage.Width(), damage.Height());
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    ComposeWindow(cr, *top, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(mirror.pixels);
    GdkWindow* native = gtk_widget_get_window(mirror.window);
    // A window region leaves the pixels outside it transparent, so it shapes
    // the window the same way.
    if ((mirror.layered || top->region || mirror.shape) && native) ShapeFromAlpha(mirror, native);
    if (!native || !gtk_widget_get_mapped(mirror.window)) return;
    GdkRectangle area{damage.left - mirror.shift.x, damage.top - mirror.shift.y, damage.Width(), damage.Height()};
    gdk_window_invalidate_rect(native, &area, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(native, TRUE);  // paints now, not at the next frame
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  // A layered window takes input only where its pixels are not fully
  // transparent, with or without a compositing manager. Without one (no RGBA
  // visual) it is also shaped there, so what lies below shows through.
  static void ShapeFromAlpha(Mirror& mirror, GdkWindow* native) {
    cairo_region_t* region = cairo_region_create();
    int width = cairo_image_surface_get_width(mirror.pixels);
    int height = cairo_image_surface_get_height(mirror.pixels);
    int stride = cairo_image_surface_get_stride(mirror.pixels);
    const unsigned char* data = cairo_image_surface_get_data(mirror.pixels);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
      for (int x = 0; x < width;) {
        while (x < width && (row[x] >> 24) == 0) ++x;
        int start = x;
        while (x < width && (row[x] >> 24) != 0) ++x;
        if (x > start) {
          cairo_rectangle_int_t run{start, y, x - start, 1};
          cairo_region_union_rectangle(region, &run);
        }
      }
    }
    // The X server revalidates a window whose shape is set, so an unchanged
    // shape is not sent again.
    cairo_region_translate(region, -mirror.shift.x, -mirror.shift.y);
    if (mirror.shape && mirror.shapeWindow == native && cairo_region_equal(mirror.shape, region)) {
      cairo_region_destroy(region);
      return;
    }
    gdk_window_input_shape_combine_region(native, region, 0, 0);
    if (!mirror.rgba) gdk_window_shape_combine_region(native, region, 0, 0);
    if (mirror.shape) cairo_region_destroy(mirror.shape);
    mirror.shape = region;
    mirror.shapeWindow = native;
  }

  void PlaceViews() {
    for (View& view : mViews) {
      WindowObject* w = FindWindowRaw(view.window);
      if (!w) continue;
      WindowObject* top = TopLevelOf(w);
      Mirror& mirror = MirrorFor(*top);
      Rect client = ClientInTopLevel(*w, *top);
      Rect clip = IntersectRects(client, {0, 0, top->rect.Width(), top->rect.Height()});
      for (WindowObject* p = w->parent; p && !clip.IsEmpty(); p = p->parent)
        clip = IntersectRects(clip, ClientInTopLevel(*p, *top));
      // In the coordinates of the X window (which may not be made yet), and
      // inside it.
      Rect shown = ShownPart(*top);
      Point shift{shown.left - top->rect.left, shown.top - top->rect.top};
      client = client.Offset(-shift.x, -shift.y);
      clip = IntersectRects(clip.Offset(-shift.x, -shift.y), {0, 0, shown.Width(), shown.Height()});
      if (view.host != top->handle) {
        if (GtkWidget* parent = gtk_widget_get_parent(view.holder)) gtk_container_remove(GTK_CONTAINER(parent), view.holder);
        gtk_overlay_add_overlay(GTK_OVERLAY(mirror.overlay), view.holder);
        view.host = top->handle;
      }
      view.place = clip;
      if (!IsVisibleChain(*w) || clip.IsEmpty()) {
        gtk_widget_hide(view.holder);
        continue;
      }
      gtk_layout_move(GTK_LAYOUT(view.holder), view.view, client.left - clip.left, client.top - clip.top);
      gtk_widget_set_size_request(view.view, client.Width(), client.Height());
      gtk_widget_show(view.holder);
    }
    // A later view lies above an earlier one: the overlay draws its list in order.
    for (auto& [handle, mirror] : mMirrors) {
      int index = 0;
      for (View& view : mViews)
        if (view.host == handle) gtk_overlay_reorder_overlay(GTK_OVERLAY(mirror.overlay), view.holder, index++);
      if (index) gtk_widget_queue_resize(mirror.overlay);
    }
  }

  bool HolderPlace(GtkWidget* holder, GdkRectangle* place) {
    for (View& view : mViews)
      if (view.holder == holder) {
        *place = {view.place.left, view.place.top, view.place.Width(), view.place.Height()};
        return TRUE;
      }
    return FALSE;
  }

 public:
  static GtkDisplay& Instance() {
    static GtkDisplay* display = new GtkDisplay();  // lives for the whole process
    return *display;
  }

  bool Started() const { return mContext != nullptr; }

 private:
  UiThreadId mThread = 0;
  GMainContext* mContext = nullptr;
  int mInputOpcode = -1;  // the X input extension's, whose focus events the toolkit selects
  std::mutex mLock;  // guards mPending and mAskActivation
  std::unordered_map<WindowHandle, Pending> mPending;
  bool mAskActivation = false;  // the last activation was the program's: the X server is asked for it
  std::unordered_map<WindowHandle, Mirror> mMirrors;
  std::vector<View> mViews;  // in the order they were attached
  std::vector<WindowHandle> mStack;  // our shown mirrors as last restacked, bottom first
  bool mFlushing = false;
  GtkTrayIcons mTray;
  bool mImposedWaiting = false;  // a mirror holds a place the desktop imposed
  std::atomic<bool> mTrayChanged{false};
  WindowHandle mKeyboard = nullptr;  // the mirror the X server last gave the input focus, if it still has it
  bool mRemade = false;              // a mirror's X window was made again at this safe point
  WindowHandle mFocusLeft = nullptr;
  guint mFocusCheck = 0;
  guint mActivationCheck = 0;
  // Long enough for a window manager to answer an activation request.
  static constexpr guint kActivationCheckMilliseconds = 300;
};

}  // namespace

bool StartGtkDisplay() {
  GtkDisplay& display = GtkDisplay::Instance();
  if (display.Started()) return display.Thread() == CurrentUiThreadId();
  if (!display.Start()) return false;
  SetAlertWaiter(&display);
  SetDisplayBackend(&display);
  return true;
}

unsigned long GtkXWindowOf(WindowHandle window) {
  GtkDisplay& display = GtkDisplay::Instance();
  if (!display.Started() || CurrentUiThreadId() != display.Thread()) return 0;
  display.Flush();
  Mirror* mirror = display.MirrorOf(window);
  GdkWindow* native = mirror ? gtk_widget_get_window(mirror->window) : nullptr;
  return native ? gdk_x11_window_get_xid(native) : 0;
}

void* GtkXDisplay() {
  if (!GtkDisplay::Instance().Started()) return nullptr;
  return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

}  // namespace Nivra
