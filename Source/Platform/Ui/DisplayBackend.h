#pragma once
// The seam between the window system and a display. The window system keeps
// all state and pixels itself; a backend only mirrors them to a real desktop
// and feeds the user's input back through Input.h. The headless backend (the
// default) does nothing, which makes the system run without any display.
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class IDisplayBackend {
 public:
  virtual ~IDisplayBackend() = default;
  // What changed about a top-level window.
  enum Change : uint32_t { Created = 1, Destroyed = 2, Shown = 4, Hidden = 8, Moved = 16, Pixels = 32 };
  virtual void WindowChanged(WindowHandle window, uint32_t changes) = 0;
  // Called by a thread that looks for input before it retrieves messages; a
  // real backend reads its events here and calls the Input.h functions.
  virtual void PumpEvents() = 0;

  // Native views (NativeView.h). A backend without them keeps these defaults.
  virtual bool HasNativeViews() const { return false; }
  virtual bool AttachNativeView(WindowHandle /*window*/, void* /*view*/) { return false; }
  virtual void DetachNativeView(WindowHandle /*window*/) {}
};

void SetDisplayBackend(IDisplayBackend* backend);  // null restores the headless backend
IDisplayBackend* GetDisplayBackend();

}  // namespace Nivra
