#include "Window/WebWindow.h"

#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindowFrame.h"

namespace Nivra {

namespace {

constexpr int32_t kFloatingTopMargin = 50;  // the floating window keeps below the owner's title

uint32_t HostNumber(const WebWindow* window) { return uint32_t(reinterpret_cast<uintptr_t>(window->host)); }

WebWindow* RecordOf(WindowHandle hwnd) { return reinterpret_cast<WebWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

void LogState(const WebWindow* window, Text what) {
  PrintMessage(u"[MC] %ls page 0x%x in window 0x%x, pagedone %d, ready %d, force %d", what, HostNumber(window),
               HandleNumber(window->hwnd), int32_t(window->pageDone), int32_t(window->ready), 0);
}

// Shows the window once its page may be seen, else keeps it hidden.
void ApplyShowRule(WebWindow* window) {
  ShowWindow(window->hwnd, window->pageDone || window->ready ? SW_SHOW : SW_HIDE);
}

void Reveal(WebWindow* window) {
  LogState(window, u"Show");
  window->wantShown = true;
  ApplyShowRule(window);
  if (window->type == kWebWindowLauncher && window->owner && IsWindowVisible(window->owner)) SetFocus(window->owner);
}

// The close button of a popup with hideOnClose, or its close message.
void HideAndTellOwner(WebWindow* window, WParam wParam, LParam lParam) {
  LogState(window, u"Hide");
  window->wantShown = false;
  ShowWindow(window->hwnd, SW_HIDE);
  SendMessage(window->owner, WM_POPUP_HIDDEN_OR_RESTORED, wParam, lParam);
}

Point WindowPoint(WindowHandle hwnd, LParam screenPoint) {
  Rect rect;
  GetWindowRect(hwnd, &rect);
  Point point = LParamToPoint(screenPoint);
  return {point.x - rect.left, point.y - rect.top};
}

bool InsideClose(const WebWindow* window, Point point) {
  const Rect& r = window->closeRect;
  return point.x > r.left && point.x < r.right && point.y > r.top && point.y < r.bottom;
}

// Keeps the floating window inside its owner's window rectangle.
void ClampFloating(const WebWindow* window, WindowPosition* position) {
  if (position->flags & SWP_NOMOVE) return;
  Rect owner;
  if (!GetWindowRect(window->owner, &owner)) return;
  int32_t margin = IsZoomed(window->owner) ? 10 : 0;
  if (position->x < owner.left + margin) position->x = owner.left + margin;
  if (position->x > owner.right - window->width - margin) position->x = owner.right - window->width - margin;
  if (position->y < owner.top + margin + kFloatingTopMargin) position->y = owner.top + margin + kFloatingTopMargin;
  if (position->y > owner.bottom - window->height - margin) position->y = owner.bottom - window->height - margin;
}

LResult PopupProcedure(WebWindow* window, uint32_t message, WParam wParam, LParam lParam, bool* handled) {
  WindowHandle hwnd = window->hwnd;
  *handled = true;
  switch (message) {
    case WM_CLOSE:
      if (!window->hideOnClose) break;
      HideAndTellOwner(window, wParam, lParam);
      return 0;
    case WM_CONTEXTMENU:
    case WM_NCRBUTTONDOWN:
      if (message == WM_CONTEXTMENU && HandleFromNumber(wParam) != hwnd) break;
      SendMessage(hwnd, WM_CANCELMODE, 0, 0);
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (window->type == kWebWindowFloating) ClampFloating(window, reinterpret_cast<WindowPosition*>(lParam));
      break;
    case WM_WINDOWPOSCHANGED:
      if (window->type == kWebWindowFloating && !IsIconic(window->owner)) {
        Rect own, owner;
        if (GetWindowRect(hwnd, &own) && GetWindowRect(window->owner, &owner)) {
          window->offsetX = own.left - owner.left;
          window->offsetY = own.top - owner.top;
        }
      }
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) != SC_RESTORE) break;
      PrintMessage(u"webpage restored, clear blur");
      SendMessage(window->owner, WM_POPUP_HIDDEN_OR_RESTORED, SC_RESTORE, 0);
      break;
    case WM_NCCALCSIZE:
      if (wParam == 0) break;
      {
        LResult result = DefWindowProc(hwnd, message, wParam, lParam);
        AdjustFrameClientRect(window, reinterpret_cast<NonClientSizeParameters*>(lParam));
        return result;
      }
    case WM_NCHITTEST: {
      LResult hit = DefWindowProc(hwnd, message, wParam, lParam);
      return hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTCLOSE ? HTCAPTION : hit;
    }
    case WM_NCPAINT:
      PaintWebWindowFrame(window, false);
      return 0;
    case WM_NCACTIVATE:
      PaintWebWindowFrame(window, false);
      return 1;
    case WM_NCMOUSEMOVE:
    case WM_NCMOUSELEAVE: {
      bool hovered = message == WM_NCMOUSEMOVE && InsideClose(window, WindowPoint(hwnd, lParam));
      PaintWebWindowCloseButton(window, hovered);
      break;
    }
    case WM_NCLBUTTONDOWN:
      if (!InsideClose(window, WindowPoint(hwnd, lParam))) break;
      if (window->hideOnClose) {
        HideAndTellOwner(window, wParam, lParam);
        return 0;
      }
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAGE_NEW_MESSAGE:
      if (GetForegroundWindow() == hwnd && IsWindowVisible(hwnd)) {
        PrintMessage(u"webpage got new msg, but window foreground");
      } else {
        PrintMessage(u"webpage got new msg");
        SendMessage(window->owner, WM_PAGE_NEW_MESSAGE, wParam, lParam);
      }
      if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOWMINIMIZED);
      FlashWindow(hwnd, true);
      return 0;
    case WM_PAGE_SERVER_NAME: {
      String title = Format(u"%ls%ls", reinterpret_cast<Text>(wParam), Text(window->titleSuffix));
      SetWindowText(hwnd, title);
      SendMessage(window->owner, WM_PAGE_SERVER_NAME, wParam, lParam);
      RedrawWindow(hwnd, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
      return 0;
    }
    default:
      break;
  }
  *handled = false;
  return 0;
}

LResult WebWindowProcedure(WindowHandle hwnd, uint32_t message, WParam wParam, LParam lParam) {
  WebWindow* window = RecordOf(hwnd);
  if (!window) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_BROWSER_BEFORE_NAVIGATE:
      if (window->ready) {
        window->ready = false;
        window->pageDone = false;
        if (window->onNavigateStart) window->onNavigateStart(window);
      }
      return 0;
    case WM_BROWSER_NAVIGATE_COMPLETE:
      if (window->onNavigateComplete) window->onNavigateComplete(window);
      return 0;
    case WM_BROWSER_DOCUMENT_COMPLETE:
      // ready is set whether or not a callback waits for it: a page without
      // one must still become visible.
      if (!window->ready) {
        if (window->onDocumentReady && isDocumentComplete(window->host)) window->onDocumentReady(window);
        window->ready = true;
      }
      if (window->wantShown && !IsWindowVisible(hwnd)) {
        PrintMessage(u"[MC] Page 0x%x ready in window 0x%x, doc ready %d", HostNumber(window), HandleNumber(hwnd),
                     int32_t(isDocumentComplete(window->host)));
        Reveal(window);
      }
      return 0;
    case WM_BROWSER_NAVIGATE_ERROR:
      PrintMessage(u"[MC] Page 0x%x visit error, pagedone %d, ready %d", HostNumber(window),
                   int32_t(window->pageDone), int32_t(window->ready));
      return 0;
    case WM_BROWSER_BEFORE_SCRIPT:
      if (window->showOnScript) {
        window->pageDone = true;
        if (window->wantShown && !IsWindowVisible(hwnd)) {
          PrintMessage(u"[MC] Page 0x%x done in window 0x%x, show is %d", HostNumber(window), HandleNumber(hwnd),
                       int32_t(window->wantShown));
          Reveal(window);
        }
      } else {
        PrintMessage(u"[MC] Start to load page, but not shown");
      }
      return 0;
    case WM_PAGE_CONSOLE_LOG:
      PrintMessage(u"[MC] WEB 0x%x LOG: %ls", HostNumber(window), reinterpret_cast<Text>(wParam));
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_SIZE:
      resizeBrowser(window->host, XFromLParam(lParam) & 0xFFFF, YFromLParam(lParam) & 0xFFFF);
      return 0;
    case WM_PAINT: {
      PaintInfo paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // A click activates as on the system. The press lands in the page view,
      // which takes the keyboard for itself on every click (as an embedded
      // page control does), so the page gets the focus whatever the type;
      // handing it to the launcher page's owner first would only race the view.
      SetFocus(hwnd);
      return MA_ACTIVATE;
    case WM_ERASEBKGND:
    case WM_MOUSEWHEEL:
      return 0;
    default:
      break;
  }
  if (window->type == kWebWindowChat || window->type == kWebWindowFloating) {
    bool handled = false;
    LResult result = PopupProcedure(window, message, wParam, lParam, &handled);
    if (handled) return result;
  } else if (message == WM_CLOSE) {
    if (window->owner) SendMessage(window->owner, WM_CLOSE, 0, 0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterWebWindowClass() {
  WindowClass existing;
  if (GetClassInfo(kWebWindowClass, &existing)) return;
  WindowClass windowClass;
  windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  windowClass.procedure = WebWindowProcedure;
  windowClass.name = kWebWindowClass;
  windowClass.cursor = IDC_ARROW;
  RegisterClass(windowClass);
}

}  // namespace

WebWindow* createWebWindow(WindowHandle owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t type) {
  WebWindow* window = new WebWindow();
  window->type = type;
  window->owner = owner;
  window->offsetX = x;
  window->offsetY = y;
  window->width = width;
  window->height = height;
  RegisterWebWindowClass();

  uint32_t style = 0, exStyle = 0;
  WindowHandle parent = nullptr;
  Point at{x, y};
  Rect ownerRect;
  bool ownerPlaced = GetWindowRect(owner, &ownerRect);
  switch (type) {
    case kWebWindowChild:
      style = WS_CHILD | WS_VISIBLE;
      parent = owner;
      break;
    case kWebWindowTool:
      style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      exStyle = WS_EX_TOOLWINDOW;
      parent = owner;
      break;
    case kWebWindowLauncher:
      style = WS_POPUP | WS_VISIBLE;
      exStyle = WS_EX_TOOLWINDOW;
      if (ownerPlaced) at = {ownerRect.left + x, ownerRect.top + y};
      break;
    case kWebWindowChat:
      style = WS_OVERLAPPED;
      break;
    case kWebWindowFloating:
      style = WS_OVERLAPPED;
      exStyle = WS_EX_TOOLWINDOW;
      if (ownerPlaced) at = {ownerRect.left + x, ownerRect.top + y};
      break;
    default:
      break;
  }
  window->hwnd = CreateWindowEx(exStyle, kWebWindowClass, u"", style, at.x, at.y, width, height, parent, 0, nullptr);
  if (window->hwnd) {
    window->host = createBrowserHost(window->hwnd);
    window->activeObject = getActiveObject(window->host);
    SetWindowLongPtr(window->hwnd, GWLP_USERDATA, reinterpret_cast<intptr_t>(window));
    if (type != kWebWindowChat) {
      LogState(window, u"Show");
      window->wantShown = true;
      ApplyShowRule(window);
    }
  }
  window->closeRect = Rect();
  window->frameWidth = GetSystemMetrics(SM_CXDLGFRAME);
  return window;
}

void destroyWebWindow(WebWindow* window) {
  if (!window) return;
  window->activeObject = nullptr;
  destroyBrowserHost(window->host);
  window->host = nullptr;
  if (window->hwnd && IsWindow(window->hwnd)) {
    SetWindowLongPtr(window->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(window->hwnd);
  }
  delete window;
}

void showWebWindow(WebWindow* window) {
  if (!window) return;
  LogState(window, u"Show");
  window->wantShown = true;
  ApplyShowRule(window);
}

void hideWebWindow(WebWindow* window) {
  if (!window) return;
  LogState(window, u"Hide");
  window->wantShown = false;
  ShowWindow(window->hwnd, SW_HIDE);
}

void followOwner(WebWindow* window) {
  if (!window || window->type != kWebWindowFloating) return;
  Rect owner;
  if (!GetWindowRect(window->owner, &owner)) return;
  SetWindowPos(window->hwnd, nullptr, owner.left + window->offsetX, owner.top + window->offsetY, window->width,
               window->height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void setFloatingTopmost(WebWindow* window, const void* active) {
  if (!window) return;
  bool wanted = active != nullptr;
  if (wanted == window->topmost) return;
  SetWindowPos(window->hwnd, wanted ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  window->topmost = wanted;
}

bool forwardAccelerator(const Message* message) {
  if (!message || message->message != WM_KEYDOWN) return false;
  char16_t name[64];
  for (WindowHandle hwnd = message->window; hwnd; hwnd = GetAncestor(hwnd, GA_PARENT)) {
    if (GetClassName(hwnd, name, 64) > 0 && String(name) == kWebWindowClass) return true;
  }
  return false;
}

}  // namespace Nivra
