#pragma once
// Input: the keyboard and mouse state, and the simulation interface through
// which tests (and a display backend) act as the user. Each action is queued
// to the thread of the window it reaches and turns into messages when that
// thread retrieves it, in the order a user's action produces them:
// WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE (a press in an inactive
// window), then the client or non-client mouse message; keys go to the focus
// window (or the active window), and registered hotkeys become WM_HOTKEY.
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// Virtual-key codes ('0'-'9' and 'A'-'Z' are their ASCII codes).
constexpr uint32_t VK_LBUTTON = 0x01;
constexpr uint32_t VK_RBUTTON = 0x02;
constexpr uint32_t VK_MBUTTON = 0x04;
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;  // Alt
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_F1 = 0x70;

enum class MouseButton { Left, Right, Middle };

// State as the current thread's retrieved messages left it (high bit set when
// down), and the state at this moment.
int16_t GetKeyState(uint32_t virtualKey);
int16_t GetAsyncKeyState(uint32_t virtualKey);

// Simulation.
void MoveCursor(Point screenPoint);  // moves the cursor and produces a mouse move
// doubleClick marks the second press of a double click: classes with CS_DBLCLKS
// then receive the double-click message instead of the button-down message.
void PressMouseButton(MouseButton button, bool doubleClick = false);
void ReleaseMouseButton(MouseButton button);
void ClickAt(Point screenPoint, MouseButton button = MouseButton::Left);  // move, press, release
void DoubleClickAt(Point screenPoint);  // move, press, release, press (double), release
void DragTo(Point from, Point to);      // move, press, move, release
void PressKey(uint32_t virtualKey);
void ReleaseKey(uint32_t virtualKey);
void TypeKey(uint32_t virtualKey);  // press and release

// Input from a display backend, at the screen point where it happened. The
// cursor moves to that point when the thread takes the input (not when it is
// queued), so GetCursorPos while a message is handled tells where it happened.
// doubleClick: the display's own double-click time and distance were met; a
// non-client double click arrives as such whatever the class style.
constexpr int32_t WHEEL_DELTA = 120;
void DisplayMouseMove(Point screenPoint);
void DisplayMouseButton(MouseButton button, bool down, Point screenPoint, bool doubleClick);
void DisplayMouseWheel(Point screenPoint, int32_t delta);  // WHEEL_DELTA a notch, positive away from the user
void DisplayKey(uint32_t virtualKey, bool down);
// A press inside a native view of `window`: WM_MOUSEACTIVATE and activation,
// as a press on the window would give, without a mouse message.
void DisplayViewPressed(WindowHandle window, Point screenPoint);
// The display gave the keyboard to the top-level `window` (gained), or took it
// from the program's windows for another program (lost): the active window is
// then deactivated and hears WM_ACTIVATEAPP.
void DisplayFocusChanged(WindowHandle window, bool gained);

// Asks for WM_MOUSELEAVE / WM_NCMOUSELEAVE when the mouse leaves the window.
constexpr uint32_t TME_LEAVE = 0x0002;
constexpr uint32_t TME_NONCLIENT = 0x0010;
bool TrackMouseLeave(WindowHandle window, uint32_t flags);

}  // namespace Nivra
