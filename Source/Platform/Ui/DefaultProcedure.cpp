// DefWindowProc: the default processing of the messages this platform uses.
#include <algorithm>

#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

static CursorHandle CursorForHit(LResult hit, CursorHandle classCursor) {
  switch (hit) {
    case HTCLIENT: return classCursor;
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
  }
  return IDC_ARROW;
}

static void SendSystemCommandForButton(WindowObject& window, LResult hit) {
  uint32_t command = 0;
  if (hit == HTCLOSE) command = SC_CLOSE;
  else if (hit == HTMINBUTTON) command = SC_MINIMIZE;
  else if (hit == HTMAXBUTTON) command = (window.style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
  if (command) SendMessage(window.handle, WM_SYSCOMMAND, command, 0);
}

static void ShrinkToClient(const WindowObject& window, Rect& rect) {
  FrameMetrics frame = FrameMetricsFor(window.style, window.exStyle, window.menu != nullptr);
  rect.left += frame.left;
  rect.top += frame.top + frame.caption + frame.menu;
  rect.right -= frame.right;
  rect.bottom -= frame.bottom;
}

// A move or size started by the mouse carries the press point (screen) in lParam.
static LResult SystemCommand(WindowObject& window, WParam wParam, LParam lParam) {
  uint32_t command = uint32_t(wParam) & 0xFFF0;
  switch (command) {
    case SC_MOVE: StartDrag(window, HTCAPTION, LParamToPoint(lParam)); break;
    case SC_SIZE: {
      uint32_t edge = uint32_t(wParam) & 0xF;  // 1..8: left, right, top, top-left, top-right, bottom, ...
      if (edge >= 1 && edge <= 8) StartDrag(window, HTLEFT + LResult(edge) - 1, LParamToPoint(lParam));
      break;
    }
    case SC_MINIMIZE: ShowWindow(window.handle, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(window.handle, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(window.handle, SW_RESTORE); break;
    case SC_CLOSE: SendMessage(window.handle, WM_CLOSE, 0, 0); break;
  }
  return 0;
}

LResult DefWindowProc(WindowHandle handle, uint32_t message, WParam wParam, LParam lParam) {
  auto keep = FindWindow(handle);
  if (!keep) return 0;
  WindowObject& window = *keep;
  switch (message) {
    case WM_NCCREATE: {
      auto* parameters = reinterpret_cast<const CreateParameters*>(lParam);
      if (parameters && parameters->name) window.text = parameters->name;
      return 1;
    }
    case WM_NCCALCSIZE:
      if (wParam) ShrinkToClient(window, reinterpret_cast<NonClientSizeParameters*>(lParam)->rects[0]);
      else if (lParam) ShrinkToClient(window, *reinterpret_cast<Rect*>(lParam));
      return 0;
    case WM_NCHITTEST: return DefaultHitTest(window, LParamToPoint(lParam));
    case WM_SETCURSOR: {
      if (window.parent && SendMessage(window.parent->handle, WM_SETCURSOR, wParam, lParam)) return 1;
      LResult hit = int16_t(LowWord(uintptr_t(lParam)));
      if (hit == HTCLIENT && HandleFromNumber(wParam) != handle) return 0;
      SetCursor(CursorForHit(hit, window.windowClass->cursor));
      return hit == HTCLIENT ? 1 : 0;
    }
    case WM_MOUSEACTIVATE:
      if (window.parent) {
        LResult answer = SendMessage(window.parent->handle, WM_MOUSEACTIVATE, wParam, lParam);
        if (answer) return answer;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LowWord(wParam) != WA_INACTIVE && !(window.style & WS_MINIMIZE)) {
        WindowObject* focus = FindWindowRaw(CurrentQueue().focus);
        bool inside = false;
        for (WindowObject* w = focus; w; w = w->parent)
          if (w == &window) inside = true;
        if (!inside) SetFocus(handle);
      }
      return 0;
    case WM_NCACTIVATE:
      if (IsVisibleChain(window)) DefaultPaintFrame(window);
      return 1;
    case WM_NCPAINT:
      DefaultPaintFrame(window);
      return 0;
    case WM_ERASEBKGND: {
      if (window.windowClass->background == kNoBackground) return 0;
      auto* dc = reinterpret_cast<DeviceContext*>(wParam);
      FillSolidRect(dc, {0, 0, window.client.Width(), window.client.Height()}, window.windowClass->background);
      return 1;
    }
    case WM_PAINT: {
      PaintInfo paint;
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_SETTEXT:
      window.text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
      if ((window.style & WS_CAPTION) == WS_CAPTION && IsVisibleChain(window)) DefaultPaintFrame(window);
      GetDisplayBackend()->WindowChanged(window.handle, IDisplayBackend::Styled);
      return 1;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (!buffer || wParam == 0) return 0;
      size_t count = std::min<size_t>(wParam - 1, window.text.size());
      std::copy_n(window.text.data(), count, buffer);
      buffer[count] = 0;
      return LResult(count);
    }
    case WM_GETTEXTLENGTH: return LResult(window.text.size());
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* position = reinterpret_cast<const WindowPosition*>(lParam);
      if (!(position->flags & SWP_NOMOVE))
        SendMessage(handle, WM_MOVE, 0, MakeLParam(window.rect.left + window.client.left, window.rect.top + window.client.top));
      if (!(position->flags & SWP_NOSIZE)) {
        uint32_t type = (window.style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                        : (window.style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessage(handle, WM_SIZE, type, MakeLParam(window.client.Width(), window.client.Height()));
      }
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      switch (LResult(wParam)) {
        case HTCAPTION: SendMessage(handle, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam); break;
        case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT:
        case HTTOPRIGHT: case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
          SendMessage(handle, WM_SYSCOMMAND, SC_SIZE + (wParam - HTLEFT + 1), lParam);
          break;
        case HTMINBUTTON: case HTMAXBUTTON: case HTCLOSE: window.pressedHit = LResult(wParam); break;
        case HTMENU: BeginMenuClick(window, LParamToPoint(lParam)); break;
      }
      return 0;
    case WM_NCLBUTTONUP: {
      LResult pressed = window.pressedHit;
      window.pressedHit = HTNOWHERE;
      if (pressed != HTNOWHERE && pressed == LResult(wParam)) SendSystemCommandForButton(window, pressed);
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (LResult(wParam) == HTCAPTION && (window.style & WS_MAXIMIZEBOX))
        SendMessage(handle, WM_SYSCOMMAND, (window.style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (LResult(wParam) == HTSYSMENU)
        SendMessage(handle, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SYSCOMMAND: return SystemCommand(window, wParam, lParam);
    case WM_RBUTTONUP: {
      Point p = LParamToPoint(lParam);
      ClientToScreen(handle, &p);
      SendMessage(handle, WM_CONTEXTMENU, WParam(NumberFromHandle(handle)), PointToLParam(p));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessage(handle, WM_CONTEXTMENU, WParam(NumberFromHandle(handle)), lParam);
      return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      if (window.parent) return SendMessage(window.parent->handle, message, wParam, lParam);
      return 0;
    case WM_CANCELMODE:
      if (System().drag.window == handle) System().drag = DragState{};
      if (GetCapture() == handle) ReleaseCapture();
      window.pressedHit = HTNOWHERE;
      return 0;
  }
  return 0;
}

}  // namespace Nivra
