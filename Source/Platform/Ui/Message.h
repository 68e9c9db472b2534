#pragma once
// Window messages: the record a queue delivers, the window procedure type, and
// the message numbers, which are the system's own values because scripts, web
// pages and the game module see them.
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

struct Message {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  uint32_t time = 0;  // tick count when the message was queued
  Point point;        // cursor position (screen) when the message was queued
};

using WindowProcedure = LResult (*)(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_GETTEXT = 0x000D;
constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_CANCELMODE = 0x001F;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_SETFONT = 0x0030;
constexpr uint32_t WM_GETFONT = 0x0031;
constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
constexpr uint32_t WM_CONTEXTMENU = 0x007B;
constexpr uint32_t WM_NCCREATE = 0x0081;
constexpr uint32_t WM_NCDESTROY = 0x0082;
constexpr uint32_t WM_NCCALCSIZE = 0x0083;
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_NCPAINT = 0x0085;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_NCMOUSEMOVE = 0x00A0;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
constexpr uint32_t WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
constexpr uint32_t WM_NCRBUTTONUP = 0x00A5;
constexpr uint32_t WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_ENTERSIZEMOVE = 0x0231;
constexpr uint32_t WM_EXITSIZEMOVE = 0x0232;
constexpr uint32_t WM_IME_REQUEST = 0x0288;
constexpr uint32_t WM_NCMOUSELEAVE = 0x02A2;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr uint32_t WM_HOTKEY = 0x0312;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// WM_ACTIVATE wParam.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE results.
constexpr LResult MA_ACTIVATE = 1;
constexpr LResult MA_ACTIVATEANDEAT = 2;
constexpr LResult MA_NOACTIVATE = 3;
constexpr LResult MA_NOACTIVATEANDEAT = 4;

// WM_SIZE wParam.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND wParam (the low four bits carry the hit code of a mouse start).
constexpr uint32_t SC_SIZE = 0xF000;
constexpr uint32_t SC_MOVE = 0xF010;
constexpr uint32_t SC_MINIMIZE = 0xF020;
constexpr uint32_t SC_MAXIMIZE = 0xF030;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_RESTORE = 0xF120;

// Mouse key-state flags in the wParam of client mouse messages.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// WM_NCHITTEST results.
constexpr LResult HTERROR = -2;
constexpr LResult HTTRANSPARENT = -1;
constexpr LResult HTNOWHERE = 0;
constexpr LResult HTCLIENT = 1;
constexpr LResult HTCAPTION = 2;
constexpr LResult HTSYSMENU = 3;
constexpr LResult HTMENU = 5;
constexpr LResult HTMINBUTTON = 8;
constexpr LResult HTMAXBUTTON = 9;
constexpr LResult HTLEFT = 10;
constexpr LResult HTRIGHT = 11;
constexpr LResult HTTOP = 12;
constexpr LResult HTTOPLEFT = 13;
constexpr LResult HTTOPRIGHT = 14;
constexpr LResult HTBOTTOM = 15;
constexpr LResult HTBOTTOMLEFT = 16;
constexpr LResult HTBOTTOMRIGHT = 17;
constexpr LResult HTBORDER = 18;
constexpr LResult HTCLOSE = 20;

// Records carried by pointer in lParam.
struct CreateParameters {  // WM_NCCREATE, WM_CREATE
  void* createParam = nullptr;
  WindowHandle parent = nullptr;
  int32_t cy = 0, cx = 0, y = 0, x = 0;
  uint32_t style = 0;
  const char16_t* name = nullptr;
  const char16_t* className = nullptr;
  uint32_t exStyle = 0;
};

struct WindowPosition {  // WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED
  WindowHandle window = nullptr;
  WindowHandle insertAfter = nullptr;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t flags = 0;
};

struct NonClientSizeParameters {  // WM_NCCALCSIZE with a non-zero wParam
  Rect rects[3];  // [0]: proposed window rectangle in, client rectangle out (parent coordinates)
  WindowPosition* position = nullptr;
};

struct MinMaxInfo {  // WM_GETMINMAXINFO
  Point reserved;
  Point maxSize;
  Point maxPosition;
  Point minTrackSize;
  Point maxTrackSize;
};

}  // namespace Nivra
