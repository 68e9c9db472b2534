#pragma once
// The seam between the window system and a display. The window system keeps
// all state and pixels itself; a backend only mirrors them to a real desktop
// and feeds the user's input back through Input.h. The headless backend (the
// default) does nothing, which makes the system run without any display.
//
// The gtk backend (Gtk/) mirrors the windows of one thread, the display
// thread: the thread that called StartDisplayBackend. Notices may come from
// any thread; the backend only records them there and applies them on the
// display thread at a safe point (when it pumps or waits), reading the window
// records then. A wait of the display thread dispatches the GLib main context
// (AlertableSleep.h's waiter), so its GetMessage, WaitForMessages and
// alertable sleeps serve the page engine too.
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

struct MessageBoxRequest;

class IDisplayBackend {
 public:
  virtual ~IDisplayBackend() = default;
  // What changed about a top-level window.
  // Notices come for top-level and child windows alike; Reparented follows a
  // SetParent (a window may have become or stopped being top-level), Styled a
  // change of styles, owner or text, Cursor a new cursor shape.
  // ActivatedByDisplay comes with Activated when the activation follows the
  // display's own focus change (DisplayFocusChanged): the display already
  // gave the window the keyboard, so it is not asked for it again.
  enum Change : uint32_t {
    Created = 1, Destroyed = 2, Shown = 4, Hidden = 8, Moved = 16, Pixels = 32,
    Reparented = 64, Styled = 128, Activated = 256, Cursor = 512, Flashed = 1024,
    ActivatedByDisplay = 2048
  };
  virtual void WindowChanged(WindowHandle window, uint32_t changes) = 0;
  // New pixels in `damage` (window coordinates of `window`, which may be a child).
  virtual void PixelsChanged(WindowHandle window, const Rect& damage) { (void)damage; WindowChanged(window, Pixels); }
  // Called by a thread that looks for input before it retrieves messages; a
  // real backend reads its events here and calls the Input.h functions.
  virtual void PumpEvents() = 0;

  // Native views (NativeView.h). A backend without them keeps these defaults.
  virtual bool HasNativeViews() const { return false; }
  virtual bool AttachNativeView(WindowHandle /*window*/, void* /*view*/) { return false; }
  virtual void DetachNativeView(WindowHandle /*window*/) {}
  // Gives the keyboard to the window's native view (SetFocus on it).
  virtual void FocusNativeView(WindowHandle /*window*/) {}

  // System-wide hotkeys (RegisterHotKey): a real display grabs the key, and
  // a grab it refuses makes the registration fail. The display reports a
  // pressed hotkey through DisplayHotKey (Input.h).
  virtual bool GrabHotKey(uint32_t /*modifiers*/, uint32_t /*virtualKey*/) { return true; }
  virtual void UngrabHotKey(uint32_t /*modifiers*/, uint32_t /*virtualKey*/) {}

  // Shows a message box (MessageBox.h) as a modal window owned by the
  // request's owner, dispatching messages until it is answered; returns the
  // button chosen, 0 when the box ended without one, -1 when the backend
  // shows no message boxes.
  virtual int32_t ShowMessageBox(const MessageBoxRequest& /*request*/) { return -1; }

  // Whether the desktop shows tray icons (Tray.h).
  virtual bool TrayHostExists() { return true; }
  // The tray icon records changed (from any thread); a real backend shows them.
  virtual void TrayIconsChanged() {}
  // Where the desktop shows an icon, in screen coordinates; false when it does not.
  virtual bool TrayIconPlace(WindowHandle /*window*/, uint32_t /*id*/, Rect* /*rect*/) { return false; }

  // The monitor's rectangle and work area, when the backend knows them.
  virtual bool ScreenAreas(Rect* /*screen*/, Rect* /*work*/) { return false; }
};

void SetDisplayBackend(IDisplayBackend* backend);  // null restores the headless backend
IDisplayBackend* GetDisplayBackend();

// Chooses the backend from the setting DISPLAY (environment NIVRA_DISPLAY):
// "headless", or "gtk" (GTK 3 on X11, through XWayland on a Wayland desktop).
// Unset, gtk is chosen when the environment names an X display. The calling
// thread becomes the display thread. A gtk backend that cannot open its
// display leaves the headless one in place. Returns the name in use.
const char* StartDisplayBackend();

}  // namespace Nivra
