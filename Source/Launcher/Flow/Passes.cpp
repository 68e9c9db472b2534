// The three passes of the main loop, one for each mode: the launcher window
// with the operator's pages (1), a game address in the main window (0), and
// a local loader started without any page (2).
#include "Common/Log.h"
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/MessagePump.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// The main window's pump while a game page is watched for its parameters.
void PumpMainWindowForParams() {
  bool busy = true;
  pumpMessages(mainWindowHandle(), gameParamWatch, &busy);
}

}  // namespace

void runLauncherPagesPass() {
  LauncherGlobals& globals = GetLauncherGlobals();
  PrintMessage(u"[MC] Show frame window, %d, %d", globals.gameSwitchPosted, globals.refreshGuard);
  if (!globals.gameSwitchPosted) {
    globals.launcherWindowShown = 1;
    FrameWindow* launcher = existingLauncherWindow();
    WindowHandle launcherHandle = launcher != nullptr ? launcher->hwnd : nullptr;
    showAndPaint(launcherHandle);
    releaseBrowserViews();
    if (WindowHandle main = mainWindowHandle()) ShowWindow(main, SW_HIDE);
    if (WebWindow* game = globals.gamePage) {
      if (game->type != kWebWindowLauncher && launcherHandle != nullptr) SetParent(game->hwnd, launcherHandle);
      showWebWindow(game);
    }
    if (launcherHandle != nullptr) SetFocus(launcherHandle);
    if (!globals.refreshGuard) pumpMessages(launcherHandle, nullptr, nullptr);
    if (!globals.gameSwitchPosted && !globals.refreshGuard) {
      PrintMessage(u"[MC] Show frame window return, %d, %d", 0, 0);
      return;
    }
  }
  releaseBrowserViews();
  if (!ensureMainWindow()) return;
  WebWindow* game = globals.gamePage;
  if ((game == nullptr || !IsWindowVisible(game->hwnd)) && (globals.gameSwitchPosted || globals.refreshGuard)) {
    PrintMessage(u"[MC] No game window, continue loop main window.");
    PumpMainWindowForParams();
  }
}

void runGameAddressPass() {
  LauncherState& state = GetLauncherState();
  PrintMessage(u"[MC] Show web window");
  if (existingMainWindow() == nullptr) {
    if (!ensureMainWindow()) return;
    MainWindow* main = state.mainWindow;
    WebWindow* page = state.pageList.showPage(main->hwnd, main->showLogo, kLauncherPageId, nullptr, nullptr, true);
    page->onNavigateComplete = navigationCompleted;
    page->onDocumentReady = documentCompleted;
    for (char16_t letter : {u'a', u'm', u's', u'c'}) clearHostFlag(page->host, letter);
    PrintMessage(u"[MC] Show page at: %ls", state.gameAddress);
    navigate(page->host, state.gameAddress);
  }
  MainWindow* main = state.mainWindow;
  showAndPaint(main->hwnd);
  releaseBrowserViews();
  if (WebWindow* page = state.pageList.findLauncherPage()) {
    if (IsIconic(main->hwnd)) ShowWindow(main->hwnd, SW_RESTORE);
    Rect client;
    GetClientRect(main->hwnd, &client);
    MoveWindow(page->hwnd, 0, 0, client.Width(), client.Height(), true);
    showWebWindow(page);
  }
  PumpMainWindowForParams();
}

void runLocalLoaderPass() {
  if (!ensureMainWindow()) return;
  showAndPaint(mainWindowHandle());
  releaseBrowserViews();
  prepareLocalLoader();
}

void prepareLocalLoader() {
  LauncherState& state = GetLauncherState();
  configureLoader(String(kLocalLoaderSource) + state.loaderFile, u"");
  bool here = state.useCurrentPath != 0;
  chooseGameFolder(here ? Text(u"") : Text(state.appName), uint32_t(state.appSize), here);
  for (int32_t i = 0; i < state.loaderParams.Length(); ++i)
    if (!state.loaderParams[i].IsEmpty()) addSetupParam(state.loaderParams[i], u"");
}

}  // namespace Nivra
