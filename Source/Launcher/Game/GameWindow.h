#pragma once
// The game window's pixels: one frame of the client size that the loading
// screen and the module's present call fill, shown in the window on every
// backend. On a display with native views the window carries a view of its
// own above the page, which shows the frame, takes the mouse and the keyboard
// (fed back as the window's messages) and gives a GPU renderer its X window.
#include <cstdint>

#include "Launcher/Game/NivraGameHost.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// Whether window is a game window this program made.
bool IsGameWindow(WindowHandle window);
// Shows the surface (drawn at the client's top left corner) in the game window.
void ShowGameFrame(WindowHandle window, const Surface& frame);
// The module renders from now on: the loading screen's frame is dropped, so
// a view whose module draws with the GPU is not painted over on exposure.
void ForgetGameFrame(WindowHandle window);
// Pixels 0x00RRGGBB from a module; false when window is not a game window.
bool PresentGamePixels(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);
// The client size and, with native views, the X display and X window.
bool DescribeGameSurface(WindowHandle window, NivraSurface* surface);

}  // namespace Nivra
