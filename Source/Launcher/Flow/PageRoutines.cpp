// The routines a page runs as its callbacks. navigationCompleted is where a
// game page is recognised: its address starts with one of the quiet
// addresses. Such a page is never shown by these routines; on the launcher
// window it makes the launcher leave its pump for the main window.
#include "Common/Log.h"
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/WebWindow.h"

namespace Nivra {

void navigationStarted(WebWindow* page) {
  if (page == GetLauncherGlobals().gamePage) return;
  PrintMessage(u"[MC] Onload called");
  hideWebWindow(page);
}

void navigationCompleted(WebWindow* page) {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  FrameWindow* launcher = existingLauncherWindow();
  if (launcher != nullptr && launcher->attachedWindow != nullptr && IsWindowVisible(launcher->hwnd)) {
    launcher->followEnabled = true;
    FollowAttachedWindow(launcher);
  }
  String address = pageAddress(page);
  if (address.IsEmpty()) return;
  bool isGame = startsWithAny(address, state.quietUrls);
  if (!isGame && !globals.gameSwitchPosted) showWebWindow(page);
  if (address == globals.lastPageAddress) return;
  if (isGame && globals.gameStage != kStageParameters) {
    PrintMessage(u"[MC] Found game url, %ls", address);
    globals.gameStage = kStageGamePage;
  }
  globals.lastPageAddress = address;
  WindowHandle main = mainWindowHandle();
  if ((main != nullptr && IsWindowVisible(main)) || state.mcType != kMcLauncherPages) return;
  if (startsWithAny(address, state.frameUrls)) return;
  if (!globals.gameSwitchPosted && isGame) {
    globals.gamePage = page;
    globals.gameSwitchPosted = 1;
    PostQuitMessage(0);
  }
}

void documentCompleted(WebWindow*) {
  if (MainWindow* main = GetLauncherState().mainWindow) main->showLogo = false;
}

}  // namespace Nivra
