#include "Launcher/Flow/MessageSupport.h"

#include "Launcher/LauncherState.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"

namespace Nivra {

WindowHandle MainHandle() {
  MainWindow* main = GetLauncherState().mainWindow;
  return main == nullptr ? nullptr : main->hwnd;
}

WindowHandle GameHandle() { return static_cast<WindowHandle>(GetLauncherState().gameWindow); }

bool IsShown(WindowHandle window) { return window != nullptr && IsWindowVisible(window); }

FrameWindow* FrameInSlot(uint32_t slot) {
  FrameWindow* window = FindFrameWindow(slot);
  return window != nullptr && window->hwnd != nullptr ? window : nullptr;
}

void HideFrameSlot(uint32_t slot) {
  if (FrameWindow* window = FrameInSlot(slot)) ShowWindow(window->hwnd, SW_HIDE);
}

bool HideIfShown(WindowHandle window) {
  if (!IsWindowVisible(window)) return false;
  ShowWindow(window, SW_HIDE);
  return true;
}

void ShowPaintFocus(WindowHandle window) {
  InvalidateRect(window, nullptr, false);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetFocus(window);
}

void CentreOverMainWindow(WindowHandle window) {
  Rect over{0, 0, GetScreenSize().cx, GetScreenSize().cy};
  FrameWindow* launcher = FrameInSlot(0);
  if (IsShown(MainHandle())) GetWindowRect(MainHandle(), &over);
  else if (launcher != nullptr && IsShown(launcher->hwnd)) GetWindowRect(launcher->hwnd, &over);
  Rect rect;
  GetWindowRect(window, &rect);
  int32_t x = over.left + (over.Width() - rect.Width()) / 2;
  int32_t y = over.top + (over.Height() - rect.Height()) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MenuItemOnScreen(int32_t id, Rect* rect) {
  MainWindow* main = GetLauncherState().mainWindow;
  Rect item, window;
  if (main == nullptr || main->hwnd == nullptr || !GetMenuItemRectangle(main, id, &item)) return false;
  // Items are laid out in window coordinates; one never painted keeps its
  // off-window placeholder edges.
  if (item.left < 0 || item.bottom <= 0 || !GetWindowRect(main->hwnd, &window)) return false;
  *rect = item.Offset(window.left, window.top);
  return true;
}

Text BoxTitle() { return GetLauncherState().title.Buffer(); }

}  // namespace Nivra
