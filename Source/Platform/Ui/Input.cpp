// Input: key state, the simulation interface, and turning queued input into
// the messages a user's action produces (at retrieval time, on the thread of
// the window the input reached). Caption and border dragging run here too.
#include "Platform/Ui/Input.h"

#include <algorithm>

#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

uint32_t ModifierState(const uint8_t* keys) {
  uint32_t modifiers = 0;
  if (keys[VK_MENU] & 0x80) modifiers |= MOD_ALT;
  if (keys[VK_CONTROL] & 0x80) modifiers |= MOD_CONTROL;
  if (keys[VK_SHIFT] & 0x80) modifiers |= MOD_SHIFT;
  return modifiers;
}

uint32_t ButtonKey(MouseButton button) {
  return button == MouseButton::Left ? VK_LBUTTON : button == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

// The window that mouse input at the point reaches.
WindowHandle MouseTarget(Point point) {
  WindowSystem& system = System();
  if (system.drag.window) return system.drag.window;
  if (system.capture) return system.capture;
  return WindowFromPoint(point);
}

void QueueInput(WindowHandle target, const InputEvent& event) {
  auto window = FindWindow(target);
  if (!window) return;
  auto queue = QueueOf(window->thread);
  if (!queue) return;
  InputEvent queued = event;
  queued.target = target;
  queued.time = GetTickMillisecondsUi();
  {
    std::lock_guard<std::mutex> guard(queue->mutex);
    queue->input.push_back(queued);
  }
  WakeQueue(*queue);
}

// A window whose thread gets the input: the one under the point, else the
// foreground window, else any top-level window. The thread finds the exact
// window when it takes the input.
WindowHandle InjectionWindow(Point point) {
  if (WindowHandle target = MouseTarget(point)) return target;
  if (WindowHandle active = GetForegroundWindow()) return active;
  auto& windows = System().topLevel;
  return windows.empty() ? nullptr : windows.front()->handle;
}

WindowHandle KeyTarget() {
  WindowHandle active = GetForegroundWindow();
  auto window = FindWindow(active);
  if (!window) return nullptr;
  auto queue = QueueOf(window->thread);
  if (queue && queue->focus && IsWindow(queue->focus)) return queue->focus;
  return active;
}

uint32_t MouseKeyFlags(const uint8_t* keys) {
  uint32_t flags = 0;
  if (keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

uint32_t ButtonMessage(MouseButton button, bool down, bool doubleClick, bool nonClient) {
  uint32_t base = button == MouseButton::Left ? WM_LBUTTONDOWN : button == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  uint32_t message = base + (down ? (doubleClick ? 2 : 0) : 1);
  if (nonClient && button != MouseButton::Middle) message = message - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
  return message;
}

void ContinueDrag(Point point) {
  DragState& drag = System().drag;
  WindowObject* window = FindWindowRaw(drag.window);
  if (!window) {
    drag = DragState{};
    return;
  }
  int32_t dx = point.x - drag.start.x, dy = point.y - drag.start.y;
  Rect r = drag.startRect;
  if (drag.hit == HTCAPTION) {
    ChangeWindowPos(*window, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  LResult hit = drag.hit;
  if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left += dx;
  if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) r.right += dx;
  if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top += dy;
  if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) r.bottom += dy;
  MinMaxInfo info;
  info.minTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.maxTrackSize = {1 << 15, 1 << 15};
  SendMessage(window->handle, WM_GETMINMAXINFO, 0, LParam(&info));
  int32_t width = std::clamp(r.Width(), info.minTrackSize.x, info.maxTrackSize.x);
  int32_t height = std::clamp(r.Height(), info.minTrackSize.y, info.maxTrackSize.y);
  if (r.left != drag.startRect.left) r.left = r.right - width;
  else r.right = r.left + width;
  if (r.top != drag.startRect.top) r.top = r.bottom - height;
  else r.bottom = r.top + height;
  ChangeWindowPos(*window, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndDrag() {
  WindowHandle window = System().drag.window;
  System().drag = DragState{};
  if (IsWindow(window)) SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
}

// Posts WM_MOUSELEAVE / WM_NCMOUSELEAVE when the mouse left the tracked area.
void NoteHover(WindowHandle window, bool nonClient) {
  WindowSystem& system = System();
  if (system.hover && (system.hover != window || system.hoverNonClient != nonClient)) {
    if (WindowObject* old = FindWindowRaw(system.hover)) {
      bool wanted = (old->trackLeave & TME_LEAVE) && (((old->trackLeave & TME_NONCLIENT) != 0) == system.hoverNonClient);
      if (wanted) {
        old->trackLeave = 0;
        PostMessage(old->handle, system.hoverNonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
      }
    }
  }
  // The shape chosen for the window just entered (WM_SETCURSOR came first) is
  // shown over it.
  if (window && window != system.hover) GetDisplayBackend()->WindowChanged(window, IDisplayBackend::Cursor);
  system.hover = window;
  system.hoverNonClient = nonClient;
}

// The press in a native view: the view takes the click itself; its window
// hears WM_MOUSEACTIVATE and its top-level window is activated.
bool CookViewPress(ThreadQueue& queue, const InputEvent& event) {
  auto window = FindWindow(event.target);
  if (!window || window->thread != queue.thread) return false;
  WindowObject* top = TopLevelOf(window.get());
  LResult answer = SendMessage(window->handle, WM_MOUSEACTIVATE, WParam(NumberFromHandle(top->handle)),
                               MakeLParam(HTCLIENT, WM_LBUTTONDOWN));
  if (!IsWindow(window->handle)) return false;
  if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && queue.active != top->handle)
    ActivateWindow(top, WA_CLICKACTIVE);
  return false;
}

void CookFocusChange(ThreadQueue& queue, const InputEvent& event) {
  WindowObject* window = FindWindowRaw(event.target);
  if (!window || window->thread != queue.thread) return;
  if (event.kind == InputEvent::FocusGained) {
    if (queue.active != window->handle && !(window->style & WS_DISABLED)) ActivateWindow(window, WA_ACTIVE, true);
    return;
  }
  WindowHandle old = queue.active;
  if (!old) return;
  ActivateWindow(nullptr, WA_INACTIVE);
  if (IsWindow(old)) SendMessage(old, WM_ACTIVATEAPP, 0, 0);
}

// The wheel goes to the focus window (else the active one), as the system sends it.
bool CookWheel(ThreadQueue& queue, const InputEvent& event, Message* out) {
  WindowHandle target = queue.focus && IsWindow(queue.focus) ? queue.focus : queue.active;
  if (!target) target = MouseTarget(event.point);
  auto window = FindWindow(target);
  if (!window || window->thread != queue.thread) return false;
  uint32_t keys = MouseKeyFlags(queue.keyState);
  *out = Message{target, WM_MOUSEWHEEL, WParam((uint32_t(uint16_t(int16_t(event.delta))) << 16) | keys),
                 PointToLParam(event.point), event.time, event.point};
  return true;
}

}  // namespace

int16_t GetKeyState(uint32_t virtualKey) {
  return (CurrentQueue().keyState[virtualKey & 0xFF] & 0x80) ? int16_t(0x8000) : 0;
}

int16_t GetAsyncKeyState(uint32_t virtualKey) {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  return (System().asyncKeyState[virtualKey & 0xFF] & 0x80) ? int16_t(0x8000) : 0;
}

void MoveCursor(Point screenPoint) {
  SetCursorPos(screenPoint.x, screenPoint.y);
  InputEvent event;
  event.kind = InputEvent::Move;
  event.point = screenPoint;
  QueueInput(InjectionWindow(screenPoint), event);
}

// A press or release at the point; display input moves the cursor when taken.
static void QueueButton(MouseButton button, bool down, Point point, bool doubleClick, bool fromDisplay) {
  {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    System().asyncKeyState[ButtonKey(button)] = down ? 0x80 : 0;
  }
  InputEvent event;
  event.kind = down ? InputEvent::Down : InputEvent::Up;
  event.button = button;
  event.doubleClick = down && doubleClick;
  event.point = point;
  event.fromDisplay = fromDisplay;
  QueueInput(InjectionWindow(point), event);
}

void PressMouseButton(MouseButton button, bool doubleClick) {
  Point point;
  GetCursorPos(&point);
  QueueButton(button, true, point, doubleClick, false);
}

void ReleaseMouseButton(MouseButton button) {
  Point point;
  GetCursorPos(&point);
  QueueButton(button, false, point, false, false);
}

void ClickAt(Point screenPoint, MouseButton button) {
  MoveCursor(screenPoint);
  PressMouseButton(button);
  ReleaseMouseButton(button);
}

void DoubleClickAt(Point screenPoint) {
  ClickAt(screenPoint);
  PressMouseButton(MouseButton::Left, true);
  ReleaseMouseButton(MouseButton::Left);
}

void DragTo(Point from, Point to) {
  MoveCursor(from);
  PressMouseButton(MouseButton::Left);
  MoveCursor(to);
  ReleaseMouseButton(MouseButton::Left);
}

// Posts WM_HOTKEY when the combination is registered; false when it is not.
static bool PostHotKey(uint32_t modifiers, uint32_t virtualKey) {
  WindowSystem& system = System();
  std::lock_guard<std::recursive_mutex> guard(system.lock);
  for (const HotkeyRecord& hotkey : system.hotkeys)
    if (hotkey.key == virtualKey && hotkey.modifiers == modifiers) {
      LParam lParam = MakeLParam(int32_t(modifiers), int32_t(virtualKey));
      if (hotkey.window) PostMessage(hotkey.window, WM_HOTKEY, WParam(hotkey.id), lParam);
      return true;
    }
  return false;
}

void DisplayHotKey(uint32_t modifiers, uint32_t virtualKey) { PostHotKey(modifiers, virtualKey); }

void PressKey(uint32_t virtualKey) {
  WindowSystem& system = System();
  {
    std::lock_guard<std::recursive_mutex> guard(system.lock);
    system.asyncKeyState[virtualKey & 0xFF] = 0x80;
    if (PostHotKey(ModifierState(system.asyncKeyState), virtualKey)) return;
  }
  InputEvent event;
  event.kind = InputEvent::KeyDown;
  event.key = virtualKey;
  QueueInput(InjectionWindow({-1, -1}), event);
}

void ReleaseKey(uint32_t virtualKey) {
  {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    System().asyncKeyState[virtualKey & 0xFF] = 0;
  }
  InputEvent event;
  event.kind = InputEvent::KeyUp;
  event.key = virtualKey;
  QueueInput(InjectionWindow({-1, -1}), event);
}

void TypeKey(uint32_t virtualKey) {
  PressKey(virtualKey);
  ReleaseKey(virtualKey);
}

void DisplayMouseMove(Point screenPoint) {
  InputEvent event;
  event.kind = InputEvent::Move;
  event.point = screenPoint;
  event.fromDisplay = true;
  QueueInput(InjectionWindow(screenPoint), event);
}

void DisplayMouseButton(MouseButton button, bool down, Point screenPoint, bool doubleClick) {
  QueueButton(button, down, screenPoint, doubleClick, true);
}

void DisplayMouseWheel(Point screenPoint, int32_t delta) {
  InputEvent event;
  event.kind = InputEvent::Wheel;
  event.point = screenPoint;
  event.delta = delta;
  event.fromDisplay = true;
  QueueInput(InjectionWindow(screenPoint), event);
}

void DisplayKey(uint32_t virtualKey, bool down) {
  if (down) PressKey(virtualKey);
  else ReleaseKey(virtualKey);
}

void DisplayViewPressed(WindowHandle window, Point screenPoint) {
  InputEvent event;
  event.kind = InputEvent::ViewPress;
  event.point = screenPoint;
  event.fromDisplay = true;
  QueueInput(window, event);
}

void DisplayFocusChanged(WindowHandle window, bool gained) {
  InputEvent event;
  event.kind = gained ? InputEvent::FocusGained : InputEvent::FocusLost;
  QueueInput(window, event);
}

bool TrackMouseLeave(WindowHandle window, uint32_t flags) {
  WindowObject* w = FindWindowRaw(window);
  if (!w) return false;
  w->trackLeave = flags;
  return true;
}

void StartDrag(WindowObject& window, LResult hit, Point start) {
  if ((window.style & WS_MAXIMIZE) && hit == HTCAPTION) return;  // a maximised window does not move
  DragState& drag = System().drag;
  drag.window = window.handle;
  drag.hit = hit;
  drag.start = start;
  drag.startRect = window.rect;
  SendMessage(window.handle, WM_ENTERSIZEMOVE, 0, 0);
}

bool DragInProgress() { return System().drag.window != nullptr; }

bool CookInput(ThreadQueue& queue, const InputEvent& queued, Message* out) {
  // The window is found now, not when the input was queued: a press handled
  // before may have set the capture or started a drag.
  InputEvent event = queued;
  if (event.fromDisplay) {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    System().cursor = event.point;
  }
  bool key = event.kind == InputEvent::KeyDown || event.kind == InputEvent::KeyUp;
  if (event.kind == InputEvent::ViewPress) return CookViewPress(queue, event);
  if (event.kind == InputEvent::FocusGained || event.kind == InputEvent::FocusLost) {
    CookFocusChange(queue, event);
    return false;
  }
  if (event.kind == InputEvent::Wheel) return CookWheel(queue, event, out);
  WindowHandle target = key ? KeyTarget() : MouseTarget(event.point);
  if (!target && !key) NoteHover(nullptr, false);
  auto window = FindWindow(target);
  if (!window) {
    // Still keep the key and button state in step with the input.
    if (key) queue.keyState[event.key & 0xFF] = event.kind == InputEvent::KeyDown ? 0x80 : 0;
    else if (event.kind != InputEvent::Move) queue.keyState[ButtonKey(event.button)] = event.kind == InputEvent::Down ? 0x80 : 0;
    if (DragInProgress() && event.kind == InputEvent::Up) EndDrag();
    return false;
  }
  if (window->thread != queue.thread) {
    QueueInput(target, event);  // it belongs to another thread's window now
    return false;
  }
  event.target = target;
  WindowHandle handle = window->handle;
  *out = Message{handle, 0, 0, 0, event.time, event.point};

  if (event.kind == InputEvent::KeyDown || event.kind == InputEvent::KeyUp) {
    bool down = event.kind == InputEvent::KeyDown;
    queue.keyState[event.key & 0xFF] = down ? 0x80 : 0;
    bool alt = (queue.keyState[VK_MENU] & 0x80) && event.key != VK_MENU;
    out->message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    out->wParam = event.key;
    out->lParam = down ? 1 : LParam(0xC0000001u);
    return true;
  }

  if (event.kind != InputEvent::Move) queue.keyState[ButtonKey(event.button)] = event.kind == InputEvent::Down ? 0x80 : 0;
  if (DragInProgress()) {
    if (event.kind == InputEvent::Move) ContinueDrag(event.point);
    else if (event.kind == InputEvent::Up) EndDrag();
    return false;
  }

  bool captured = GetCapture() == handle;
  LResult hit = captured ? HTCLIENT : SendMessage(handle, WM_NCHITTEST, 0, PointToLParam(event.point));
  if (!IsWindow(handle)) return false;
  uint32_t mouseMessage = event.kind == InputEvent::Move
                              ? WM_MOUSEMOVE
                              : ButtonMessage(event.button, event.kind == InputEvent::Down, false, false);
  if (!captured)
    SendMessage(handle, WM_SETCURSOR, WParam(NumberFromHandle(handle)), MakeLParam(int32_t(hit), int32_t(mouseMessage)));
  if (!IsWindow(handle)) return false;

  if (event.kind == InputEvent::Down) {
    WindowObject* top = TopLevelOf(window.get());
    if (queue.active != top->handle || window->parent) {
      LResult answer = SendMessage(handle, WM_MOUSEACTIVATE, WParam(NumberFromHandle(top->handle)),
                                   MakeLParam(int32_t(hit), int32_t(mouseMessage)));
      if (!IsWindow(handle)) return false;
      if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && queue.active != top->handle)
        ActivateWindow(top, WA_CLICKACTIVE);
      if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return false;
      if (!IsWindow(handle)) return false;
    }
  }

  bool nonClient = hit != HTCLIENT;
  if (event.kind == InputEvent::Move) NoteHover(handle, nonClient);
  // Non-client double clicks come whatever the class style, as the system gives them.
  bool doubleClick = event.doubleClick && (nonClient || (window->windowClass->style & CS_DBLCLKS));
  if (nonClient) {
    if (hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT) return false;
    out->message = event.kind == InputEvent::Move
                       ? WM_NCMOUSEMOVE
                       : ButtonMessage(event.button, event.kind == InputEvent::Down, doubleClick, true);
    if (event.button == MouseButton::Middle && event.kind != InputEvent::Move) return false;
    out->wParam = WParam(hit);
    out->lParam = PointToLParam(event.point);
    return true;
  }
  out->message = event.kind == InputEvent::Move
                     ? WM_MOUSEMOVE
                     : ButtonMessage(event.button, event.kind == InputEvent::Down, doubleClick, false);
  out->wParam = MouseKeyFlags(queue.keyState);
  Point client = event.point;
  ScreenToClient(handle, &client);
  out->lParam = PointToLParam(client);
  return true;
}

}  // namespace Nivra
