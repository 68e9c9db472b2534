// Hiding the main window to the tray (the tray icon, the tray button) or away
// altogether (the boss key), and bringing it back.
#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Tray.h"
#include "Platform/Ui/Window.h"
#include "Shell/TrayIcon.h"
#include "Window/FrameWindow.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// Whether the IM window showed when the main window was hidden.
bool sImWasShown = false;

void HideMainWindow(WindowHandle main, bool withTray) {
  LauncherGlobals& globals = GetLauncherGlobals();
  if (withTray) {
    removeTrayIcon(main);
  } else if (!TrayHostExists()) {
    // No tray shows our icon on this desktop: hidden, the window could never
    // be got back, so it goes to the task bar instead.
    PrintMessage(u"[MC] No tray on this desktop, minimise main window 0x%x", HandleNumber(main));
    ShowWindow(main, SW_MINIMIZE);
    return;
  }
  ShowWindow(main, SW_HIDE);
  sImWasShown = globals.imWindow != nullptr && IsWindowVisible(globals.imWindow->hwnd);
  if (globals.imWindow != nullptr) ShowWindow(globals.imWindow->hwnd, SW_HIDE);
  // A hidden video would go on playing: it is closed, and the game opens it again.
  DestroyVideoWindow();
  for (uint32_t slot = 1; slot < uint32_t(kFrameWindowCount); ++slot) HideFrameSlot(slot);
}

void ShowMainWindow(WindowHandle main, bool withTray) {
  LauncherGlobals& globals = GetLauncherGlobals();
  if (withTray) addTrayIcon(main, GetLauncherState().title.Buffer());
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
  if (sImWasShown && globals.imWindow != nullptr) ShowWindow(globals.imWindow->hwnd, SW_SHOW);
  sImWasShown = false;
}

}  // namespace

void toggleMainWindow(bool withTray) {
  FrameWindow* launcher = FrameInSlot(0);
  if (launcher != nullptr && IsWindowVisible(launcher->hwnd)) return;
  WindowHandle main = MainHandle();
  if (main == nullptr) return;
  if (IsWindowVisible(main) && !IsIconic(main)) HideMainWindow(main, withTray);
  else ShowMainWindow(main, withTray);
}

}  // namespace Nivra
