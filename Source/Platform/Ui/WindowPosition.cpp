// Position, size, z-order, show states, activation and focus.
#include <algorithm>

#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

static void PlaceInZOrder(WindowObject& window, WindowHandle insertAfter) {
  auto& siblings = SiblingsOf(window);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &window), siblings.end());
  if (insertAfter == HWND_TOPMOST && !window.parent) window.exStyle |= WS_EX_TOPMOST;
  if (insertAfter == HWND_NOTOPMOST && !window.parent) window.exStyle &= ~WS_EX_TOPMOST;
  bool topmost = !window.parent && (window.exStyle & WS_EX_TOPMOST);
  auto bandStart = siblings.begin();
  auto bandEnd = siblings.end();
  if (!window.parent) {
    auto firstNormal = std::find_if(siblings.begin(), siblings.end(),
                                    [](WindowObject* w) { return !(w->exStyle & WS_EX_TOPMOST); });
    if (topmost) bandEnd = firstNormal;
    else bandStart = firstNormal;
  }
  if (insertAfter == HWND_BOTTOM) {
    siblings.insert(bandEnd, &window);
    return;
  }
  if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    auto after = std::find_if(bandStart, bandEnd, [&](WindowObject* w) { return w->handle == insertAfter; });
    if (after != bandEnd) {
      siblings.insert(after + 1, &window);
      return;
    }
  }
  siblings.insert(bandStart, &window);
}

bool ChangeWindowPos(WindowObject& window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t cx,
                     int32_t cy, uint32_t flags) {
  auto keep = FindWindow(window.handle);
  if (!keep) return false;
  WindowPosition position{window.handle, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    position.x = window.rect.left;
    position.y = window.rect.top;
  }
  if (flags & SWP_NOSIZE) {
    position.cx = window.rect.Width();
    position.cy = window.rect.Height();
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessage(window.handle, WM_WINDOWPOSCHANGING, 0, LParam(&position));
  if (!IsWindow(window.handle)) return false;
  position.cx = std::max(0, position.cx);
  position.cy = std::max(0, position.cy);
  Rect newRect{position.x, position.y, position.x + position.cx, position.y + position.cy};
  bool moved = newRect.left != window.rect.left || newRect.top != window.rect.top;
  bool sized = newRect.Width() != window.rect.Width() || newRect.Height() != window.rect.Height();
  Rect oldClient = window.client;
  window.rect = newRect;
  if (sized || (flags & SWP_FRAMECHANGED)) {
    RecalculateClient(window);
    EnsureSurface(window);
  }
  if (!(position.flags & SWP_NOZORDER)) PlaceInZOrder(window, position.insertAfter);
  bool clientMoved = moved || oldClient.left != window.client.left || oldClient.top != window.client.top;
  bool clientSized = oldClient.Width() != window.client.Width() || oldClient.Height() != window.client.Height();
  if (position.flags & SWP_SHOWWINDOW) {
    if (!(window.style & WS_VISIBLE)) {
      window.style |= WS_VISIBLE;
      InvalidateAll(window, true, true);
      NoteWindowShown(window);
      GetDisplayBackend()->WindowChanged(window.handle, IDisplayBackend::Shown);
    }
  }
  if (position.flags & SWP_HIDEWINDOW) HideWindowState(window);
  if ((sized || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW)) {
    bool redrawAll = (window.windowClass->style & (CS_HREDRAW | CS_VREDRAW)) || (flags & SWP_FRAMECHANGED);
    if (redrawAll || sized) InvalidateAll(window, true, true);
  }
  if (!moved && !sized) position.flags |= SWP_NOMOVE | SWP_NOSIZE;
  else {
    if (!clientMoved) position.flags |= SWP_NOMOVE;
    if (!clientSized && !sized) position.flags |= SWP_NOSIZE;
  }
  SendMessage(window.handle, WM_WINDOWPOSCHANGED, 0, LParam(&position));
  if (moved || sized || !(position.flags & SWP_NOZORDER))
    GetDisplayBackend()->WindowChanged(window.handle, IDisplayBackend::Moved);
  if (!(flags & SWP_NOACTIVATE) && !window.parent && (window.style & WS_VISIBLE) && !(flags & SWP_HIDEWINDOW) &&
      !(flags & SWP_NOZORDER))
    ActivateWindow(&window, WA_ACTIVE);
  return true;
}

bool SetWindowPos(WindowHandle handle, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags) {
  WindowObject* w = FindWindowRaw(handle);
  return w && ChangeWindowPos(*w, insertAfter, x, y, width, height, flags);
}

bool MoveWindow(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  return SetWindowPos(handle, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(WindowHandle handle) {
  return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The next visible top-level window of the thread to activate when one goes away.
static WindowObject* NextToActivate(const WindowObject& leaving) {
  for (WindowObject* w : System().topLevel)
    if (w != &leaving && (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) && !(w->style & WS_DISABLED) &&
        w->thread == leaving.thread && !(w->exStyle & WS_EX_TOOLWINDOW))
      return w;
  return nullptr;
}

void HideWindowState(WindowObject& window) {
  window.style &= ~WS_VISIBLE;
  ThreadQueue& queue = CurrentQueue();
  if (queue.focus) {
    WindowObject* focus = FindWindowRaw(queue.focus);
    for (WindowObject* w = focus; w; w = w->parent)
      if (w == &window) {
        SetFocus(window.parent ? window.parent->handle : nullptr);
        break;
      }
  }
  if (queue.active == window.handle) ActivateWindow(NextToActivate(window), WA_ACTIVE);
  GetDisplayBackend()->WindowChanged(window.handle, IDisplayBackend::Hidden);
}

static void SendSizeState(WindowObject& window, uint32_t type) {
  SendMessage(window.handle, WM_SIZE, type, MakeLParam(window.client.Width(), window.client.Height()));
}

static void Maximize(WindowObject& window) {
  if (!(window.style & (WS_MAXIMIZE | WS_MINIMIZE))) window.normalRect = window.rect;
  window.style = (window.style & ~WS_MINIMIZE) | WS_MAXIMIZE;
  Rect area = window.parent ? Rect{0, 0, window.parent->client.Width(), window.parent->client.Height()} : GetWorkArea();
  FrameMetrics frame = FrameMetricsFor(window.style, window.exStyle, window.menu != nullptr);
  MinMaxInfo info;
  info.maxSize = {area.Width() + frame.left + frame.right, area.Height() + frame.bottom + frame.top};
  info.maxPosition = {-frame.left, -frame.top};
  info.maxTrackSize = info.maxSize;
  SendMessage(window.handle, WM_GETMINMAXINFO, 0, LParam(&info));
  ChangeWindowPos(window, HWND_TOP, area.left + info.maxPosition.x, area.top + info.maxPosition.y,
                  info.maxSize.x, info.maxSize.y, SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

static void Restore(WindowObject& window) {
  bool wasMinimized = window.style & WS_MINIMIZE;
  if (wasMinimized && window.restoreToMaximized) {
    window.restoreToMaximized = false;
    window.style = (window.style & ~WS_MINIMIZE) | WS_MAXIMIZE;  // keeps the remembered normal position
    Maximize(window);
    return;
  }
  window.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  if (wasMinimized) GetDisplayBackend()->WindowChanged(window.handle, IDisplayBackend::Styled);
  Rect r = window.normalRect;
  ChangeWindowPos(window, HWND_TOP, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool ShowWindow(WindowHandle handle, int32_t command) {
  auto keep = FindWindow(handle);
  if (!keep) return false;
  WindowObject& window = *keep;
  bool wasVisible = (window.style & WS_VISIBLE) != 0;
  bool activate = false;
  if (command == SW_HIDE) {
    if (!wasVisible) return false;
    SendMessage(handle, WM_SHOWWINDOW, 0, 0);
    HideWindowState(window);
    return true;
  }
  if (!wasVisible) {
    SendMessage(handle, WM_SHOWWINDOW, 1, 0);
    if (!IsWindow(handle)) return false;
    window.style |= WS_VISIBLE;
    InvalidateAll(window, true, true);
    GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Shown);
  }
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (!(window.style & WS_MINIMIZE)) {
        window.restoreToMaximized = (window.style & WS_MAXIMIZE) != 0;
        if (!(window.style & WS_MAXIMIZE)) window.normalRect = window.rect;
        window.style = (window.style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        SendSizeState(window, SIZE_MINIMIZED);
        GetDisplayBackend()->WindowChanged(handle, IDisplayBackend::Styled);
        if (CurrentQueue().active == handle) ActivateWindow(NextToActivate(window), WA_ACTIVE);
      }
      break;
    case SW_MAXIMIZE:
      Maximize(window);
      activate = true;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      if (window.style & (WS_MINIMIZE | WS_MAXIMIZE)) Restore(window);
      activate = true;
      break;
    case SW_SHOW:
      activate = true;
      break;
    default:  // SW_SHOWNA, SW_SHOWNOACTIVATE
      break;
  }
  if (activate && !window.parent && IsWindow(handle)) ActivateWindow(&window, WA_ACTIVE);
  if (!wasVisible && IsWindow(handle)) NoteWindowShown(window);
  return wasVisible;
}

void ActivateWindow(WindowObject* window, uint32_t how, bool byDisplay) {
  ThreadQueue& queue = CurrentQueue();
  WindowHandle newActive = window ? TopLevelOf(window)->handle : nullptr;
  if (newActive) {
    WindowObject* top = FindWindowRaw(newActive);
    if (!top || (top->style & WS_DISABLED)) return;
    PlaceInZOrder(*top, HWND_TOP);
  }
  WindowHandle old = queue.active;
  if (old == newActive) return;
  queue.active = newActive;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, LParam(NumberFromHandle(newActive)));
  }
  {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    System().foreground = newActive;
  }
  if (newActive) {
    GetDisplayBackend()->WindowChanged(
        newActive, IDisplayBackend::Activated | (byDisplay ? IDisplayBackend::ActivatedByDisplay : 0u));
    SendMessage(newActive, WM_NCACTIVATE, 1, 0);
    SendMessage(newActive, WM_ACTIVATE, how, LParam(NumberFromHandle(old)));
  } else if (queue.focus) {
    SetFocus(nullptr);
  }
}

WindowHandle SetActiveWindow(WindowHandle handle) {
  WindowHandle old = CurrentQueue().active;
  WindowObject* w = FindWindowRaw(handle);
  if (handle && !w) return nullptr;
  ActivateWindow(w, WA_ACTIVE);
  return old;
}

WindowHandle GetActiveWindow() { return CurrentQueue().active; }

bool SetForegroundWindow(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return false;
  ActivateWindow(w, WA_ACTIVE);
  return true;
}

WindowHandle GetForegroundWindow() {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  return System().foreground;
}

WindowHandle SetFocus(WindowHandle handle) {
  ThreadQueue& queue = CurrentQueue();
  WindowHandle old = queue.focus;
  if (handle) {
    WindowObject* w = FindWindowRaw(handle);
    if (!w || (w->style & WS_DISABLED)) return nullptr;
    WindowObject* top = TopLevelOf(w);
    if (queue.active != top->handle) ActivateWindow(top, WA_ACTIVE);
    // Activation may have moved the focus already (the default WM_ACTIVATE).
    old = queue.focus == handle ? old : queue.focus;
  }
  if (queue.focus == handle) return old;
  queue.focus = handle;
  if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, WParam(NumberFromHandle(handle)), 0);
  if (handle && queue.focus == handle) {
    GetDisplayBackend()->FocusNativeView(handle);
    SendMessage(handle, WM_SETFOCUS, WParam(NumberFromHandle(old)), 0);
  }
  return old;
}

WindowHandle GetFocus() { return CurrentQueue().focus; }

bool EnableWindow(WindowHandle handle, bool enable) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return false;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable == !wasDisabled) return wasDisabled;
  if (enable) w->style &= ~WS_DISABLED;
  else {
    w->style |= WS_DISABLED;
    if (CurrentQueue().focus == handle) SetFocus(nullptr);
  }
  SendMessage(handle, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  return w && !(w->style & WS_DISABLED);
}

WindowHandle SetCapture(WindowHandle handle) {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  WindowHandle old = System().capture;
  System().capture = IsWindow(handle) ? handle : nullptr;
  return old;
}

WindowHandle GetCapture() {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  return System().capture;
}

bool ReleaseCapture() {
  SetCapture(nullptr);
  return true;
}

}  // namespace Nivra
