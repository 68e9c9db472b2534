// The main window is made on demand, the first time a pass needs it, with
// what the script set: title, size, style bits, menu, tray icon, boss key.
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Screen.h"
#include "Shell/BossHotkey.h"
#include "Shell/TrayIcon.h"
#include "Window/MainWindow.h"

namespace Nivra {

bool ensureMainWindow() {
  if (existingMainWindow() != nullptr) return true;
  LauncherState& state = GetLauncherState();
  MainWindow* main = state.mainWindow;
  if (main == nullptr) return false;
  Size screen = GetScreenSize();
  int32_t x = (screen.cx - state.width) / 2;
  int32_t y = (screen.cy - state.height) / 2;
  if (!CreateMainWindow(main, x, y, state.width, state.height, state.title, state.windowFlags)) return false;
  SetMainWindowIcon(main);
  BuildClassicMenu(main, state.menuDefinitions);
  addTrayIcon(main->hwnd, state.title);
  if (state.bossKeyEnabled) setBossHotkey(main->hwnd, uint32_t(state.bossHotkey));
  return true;
}

}  // namespace Nivra
