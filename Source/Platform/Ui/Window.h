#pragma once
// Windows: registered classes with their procedures, creation and destruction,
// the parent/owner tree and z-order, show states, rectangles, position changes,
// focus and activation, text, user data, regions, layered windows and caption
// flashing. Calls keep the system's semantics and numeric values.
//
// Threads: a window belongs to the thread that created it, and every function
// here that changes or reads the tree is called on that thread. PostMessage,
// SendMessage and IsWindow (MessageQueue.h) may be called from any thread.
#include <cstdint>

#include "Platform/Ui/Message.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class Menu;
class Region;
class DeviceContext;

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_MAXIMIZE = 0x01000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Extended styles.
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
constexpr uint32_t WS_EX_LAYERED = 0x00080000;

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;

constexpr int32_t CW_USEDEFAULT = int32_t(0x80000000);

// Special z-order positions for SetWindowPos.
inline const WindowHandle HWND_TOP = HandleFromNumber(0);
inline const WindowHandle HWND_BOTTOM = HandleFromNumber(1);
inline const WindowHandle HWND_TOPMOST = HandleFromNumber(uintptr_t(-1));
inline const WindowHandle HWND_NOTOPMOST = HandleFromNumber(uintptr_t(-2));

// SetWindowPos flags.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOREDRAW = 0x0008;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
constexpr uint32_t SWP_NOOWNERZORDER = 0x0200;
constexpr uint32_t SWP_NOSENDCHANGING = 0x0400;

// ShowWindow commands.
constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOWMINIMIZED = 2;
constexpr int32_t SW_MAXIMIZE = 3;
constexpr int32_t SW_SHOWMAXIMIZED = 3;
constexpr int32_t SW_SHOWNOACTIVATE = 4;
constexpr int32_t SW_SHOW = 5;
constexpr int32_t SW_MINIMIZE = 6;
constexpr int32_t SW_SHOWMINNOACTIVE = 7;
constexpr int32_t SW_SHOWNA = 8;
constexpr int32_t SW_RESTORE = 9;

// GetWindowLongPtr / SetWindowLongPtr indexes.
constexpr int32_t GWLP_WNDPROC = -4;
constexpr int32_t GWLP_HWNDPARENT = -8;
constexpr int32_t GWLP_ID = -12;
constexpr int32_t GWL_STYLE = -16;
constexpr int32_t GWL_EXSTYLE = -20;
constexpr int32_t GWLP_USERDATA = -21;

// GetWindow relations and GetAncestor kinds.
constexpr uint32_t GW_HWNDFIRST = 0;
constexpr uint32_t GW_HWNDLAST = 1;
constexpr uint32_t GW_HWNDNEXT = 2;
constexpr uint32_t GW_HWNDPREV = 3;
constexpr uint32_t GW_OWNER = 4;
constexpr uint32_t GW_CHILD = 5;
constexpr uint32_t GA_PARENT = 1;
constexpr uint32_t GA_ROOT = 2;
constexpr uint32_t GA_ROOTOWNER = 3;

// InvalidateRect / RedrawWindow.
constexpr uint32_t RDW_INVALIDATE = 0x0001;
constexpr uint32_t RDW_ERASE = 0x0004;
constexpr uint32_t RDW_FRAME = 0x0400;
constexpr uint32_t RDW_UPDATENOW = 0x0100;
constexpr uint32_t RDW_ALLCHILDREN = 0x0080;

// Cursor shapes (LoadCursor with no module): the numbers are the handles.
using CursorHandle = uintptr_t;
constexpr CursorHandle IDC_ARROW = 32512;
constexpr CursorHandle IDC_IBEAM = 32513;
constexpr CursorHandle IDC_WAIT = 32514;
constexpr CursorHandle IDC_SIZENWSE = 32642;
constexpr CursorHandle IDC_SIZENESW = 32643;
constexpr CursorHandle IDC_SIZEWE = 32644;
constexpr CursorHandle IDC_SIZENS = 32645;
constexpr CursorHandle IDC_SIZEALL = 32646;
constexpr CursorHandle IDC_HAND = 32649;

constexpr uint32_t kNoBackground = 0xFFFFFFFF;

struct WindowClass {
  uint32_t style = 0;
  WindowProcedure procedure = nullptr;
  const char16_t* name = nullptr;
  CursorHandle cursor = IDC_ARROW;
  uint32_t background = kNoBackground;  // 0xRRGGBB filled by the default WM_ERASEBKGND, or none
};

// Registers a class; 0 when the name is already registered or the record is bad.
uint16_t RegisterClass(const WindowClass& windowClass);
bool UnregisterClass(const char16_t* name);
bool GetClassInfo(const char16_t* name, WindowClass* out);
// Copies the window's class name; returns the length copied.
int32_t GetClassName(WindowHandle window, char16_t* buffer, int32_t size);

// Creates a window. For WS_CHILD, parent is the parent and menuOrId its child
// id; otherwise parent is the owner. Sends WM_GETMINMAXINFO, WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, then WM_SIZE and WM_MOVE, and shows it when
// WS_VISIBLE is given. Null when the class is unknown, a child has no parent,
// or WM_NCCREATE answers 0 or WM_CREATE answers -1.
WindowHandle CreateWindowEx(uint32_t exStyle, const char16_t* className, const char16_t* title,
                            uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                            WindowHandle parent, uintptr_t menuOrId, void* createParam);
// Destroys owned windows and children too; WM_DESTROY goes parent first,
// WM_NCDESTROY children first.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// The default processing of every message (the part of the system's default
// procedure that this platform needs: painting, non-client hit testing and
// mouse handling, activation, dragging, system commands, closing).
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult CallWindowProc(WindowProcedure procedure, WindowHandle window, uint32_t message, WParam wParam,
                       LParam lParam);

// Tree.
WindowHandle GetParent(WindowHandle window);  // the parent of a child, else the owner
WindowHandle SetParent(WindowHandle window, WindowHandle newParent);  // returns the old parent
WindowHandle GetAncestor(WindowHandle window, uint32_t kind);
WindowHandle GetWindow(WindowHandle window, uint32_t relation);
WindowHandle GetTopWindow(WindowHandle parent);  // null parent: the topmost top-level window
WindowHandle GetDesktopWindow();
bool IsChild(WindowHandle parent, WindowHandle window);

// Long values.
intptr_t GetWindowLongPtr(WindowHandle window, int32_t index);
intptr_t SetWindowLongPtr(WindowHandle window, int32_t index, intptr_t value);  // returns the old value

// Show states. ShowWindow returns whether the window was visible before.
bool ShowWindow(WindowHandle window, int32_t command);
bool IsWindowVisible(WindowHandle window);  // WS_VISIBLE on the window and all its ancestors
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);

constexpr uint32_t WPF_RESTORETOMAXIMIZED = 0x0002;
struct WindowPlacement {
  uint32_t length = sizeof(WindowPlacement);
  uint32_t flags = 0;
  uint32_t showCommand = 0;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
  Point minPosition;
  Point maxPosition;
  Rect normalPosition;  // screen coordinates for top-level windows
};
bool GetWindowPlacement(WindowHandle window, WindowPlacement* placement);

// Rectangles and coordinates.
bool GetWindowRect(WindowHandle window, Rect* rect);  // screen coordinates
bool GetClientRect(WindowHandle window, Rect* rect);  // (0, 0, width, height)
bool ClientToScreen(WindowHandle window, Point* point);
bool ScreenToClient(WindowHandle window, Point* point);
// Maps points from one window's client coordinates to another's (null = screen).
int32_t MapWindowPoints(WindowHandle from, WindowHandle to, Point* points, uint32_t count);
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool hasMenu, uint32_t exStyle);
WindowHandle WindowFromPoint(Point screenPoint);
WindowHandle ChildWindowFromPoint(WindowHandle parent, Point clientPoint);

// Position and z-order. Sends WM_WINDOWPOSCHANGING (unless SWP_NOSENDCHANGING),
// WM_NCCALCSIZE on a size or frame change, WM_WINDOWPOSCHANGED (whose default
// processing sends WM_MOVE and WM_SIZE).
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags);
bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool BringWindowToTop(WindowHandle window);

// Focus, activation, foreground, enable state.
WindowHandle SetFocus(WindowHandle window);  // returns the previous focus
WindowHandle GetFocus();
WindowHandle SetActiveWindow(WindowHandle window);
WindowHandle GetActiveWindow();
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();
bool EnableWindow(WindowHandle window, bool enable);  // returns whether it was disabled
bool IsWindowEnabled(WindowHandle window);
WindowHandle SetCapture(WindowHandle window);
WindowHandle GetCapture();
bool ReleaseCapture();

// Text (sent as WM_SETTEXT / WM_GETTEXT, which the default procedure stores).
bool SetWindowText(WindowHandle window, const char16_t* text);
int32_t GetWindowText(WindowHandle window, char16_t* buffer, int32_t size);
int32_t GetWindowTextLength(WindowHandle window);

// Painting: invalid areas produce WM_PAINT when the queue is otherwise empty.
bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);  // null rect: all
bool ValidateRect(WindowHandle window, const Rect* rect);
bool RedrawWindow(WindowHandle window, const Rect* rect, uint32_t flags);
bool UpdateWindow(WindowHandle window);  // sends WM_PAINT now when something is invalid
bool GetUpdateRect(WindowHandle window, Rect* rect);

// Window regions (the window takes ownership of the region; null removes it).
// The region is in window coordinates and limits drawing, screenshots and hit testing.
bool SetWindowRgn(WindowHandle window, Region* region, bool redraw);
const Region* GetWindowRegion(WindowHandle window);

// Layered windows: the window's pixels become the source context's pixels with
// their alpha; pixels with alpha 0 are transparent and let clicks through.
struct BlendFunction {
  uint8_t operation = 0;  // AC_SRC_OVER
  uint8_t flags = 0;
  uint8_t sourceConstantAlpha = 255;
  uint8_t alphaFormat = 1;  // AC_SRC_ALPHA
};
constexpr uint8_t AC_SRC_OVER = 0;
constexpr uint8_t AC_SRC_ALPHA = 1;
constexpr uint32_t ULW_COLORKEY = 1;
constexpr uint32_t ULW_ALPHA = 2;
constexpr uint32_t ULW_OPAQUE = 4;
bool UpdateLayeredWindow(WindowHandle window, DeviceContext* screen, const Point* destination,
                         const Size* size, DeviceContext* source, const Point* sourcePoint,
                         uint32_t colorKey, const BlendFunction* blend, uint32_t flags);

// Caption flashing: each call inverts the caption's highlighted look when
// invert is true; the count of flashes is kept for tests.
bool FlashWindow(WindowHandle window, bool invert);
int32_t GetFlashCount(WindowHandle window);

// The title-bar rectangle in screen coordinates (empty when there is no caption).
struct TitleBarInfo {
  uint32_t size = sizeof(TitleBarInfo);
  Rect titleBar;
};
bool GetTitleBarInfo(WindowHandle window, TitleBarInfo* info);

// The handle's number for log lines ("window 0x%x").
inline uint32_t HandleNumber(WindowHandle window) { return uint32_t(NumberFromHandle(window)); }

}  // namespace Nivra
