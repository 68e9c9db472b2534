#pragma once
// The gtk display backend: GTK 3 on X11 (GDK's X11 backend is forced, so a
// Wayland desktop runs it through XWayland; the scale is fixed at 1 so skins
// stay pixel-exact). Every top-level window of the display thread is mirrored
// as an undecorated native window that shows the window's composed pixels;
// native views (GtkWidget*) sit at their windows' client rectangles inside it.
// DisplayBackend.h says how notices, the display thread and the wait fit.
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// Opens the display and makes the gtk backend current, with the calling thread
// as the display thread. False (and nothing changed) when the X display cannot
// be opened. Starting again on the same thread does nothing and returns true.
bool StartGtkDisplay();

// The X display's own connection (a Display*), for code that speaks X itself
// (tests, key grabs); null before StartGtkDisplay.
void* GtkXDisplay();

// The X window that mirrors the top-level `window` (0 when it has none yet).
unsigned long GtkXWindowOf(WindowHandle window);

}  // namespace Nivra
