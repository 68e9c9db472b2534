#pragma once
// Internal to the gtk backend: the user's input on mirrors and native views,
// turned into the window system's input (Input.h).
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

typedef struct _GtkWidget GtkWidget;

namespace Nivra {

// The virtual-key code of an X key code, by the key's place on the keyboard
// (the evdev key codes every X server of a Linux desktop uses), so that the
// keyboard layout does not change it. 0 for keys without one.
uint32_t VirtualKeyFromKeycode(uint32_t keycode);

// Mouse, wheel and keys on the mirror of the top-level `window`.
void ConnectWindowInput(GtkWidget* mirror, WindowHandle window);
// A press inside a native view of `window` (the view still takes it).
void ConnectViewInput(GtkWidget* view, WindowHandle window);
void DisconnectViewInput(GtkWidget* view, WindowHandle window);

}  // namespace Nivra
