// showGame, after every pass: once a game page gave its parameters (or a
// local loader was chosen), the launcher window gives way to the main window,
// the page moves into it, and the game window is laid over the page. The
// main window's pump then runs the game tick until the pass ends.
#include "Common/Log.h"
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/MessagePump.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// The innermost window along the first children below window.
WindowHandle InnermostFirstChild(WindowHandle window) {
  for (WindowHandle child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(window, GW_CHILD))
    window = child;
  return window;
}

// Moves the game page into the main window's client area; the game window's parent.
WindowHandle MovePageIntoMainWindow(WebWindow* page, WindowHandle main, const Rect& client) {
  hideWebWindow(page);
  setPageStyle(page->hwnd, WS_CHILD | WS_VISIBLE, 0);
  SetParent(page->hwnd, main);
  MoveWindow(page->hwnd, 0, 0, client.Width(), client.Height(), true);
  installPageRoutines(page);
  return InnermostFirstChild(page->hwnd);
}

}  // namespace

void showGame() {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  PrintMessage(u"[MC] Show game window, game stage %d, mc type %d", globals.gameStage, state.mcType);
  if (globals.gameStage != kStageParameters && state.mcType != kMcLocalLoader) return;
  if (!ensureMainWindow()) {
    PrintMessage(u"[MC] Create main window fail");
    return;
  }
  WindowHandle main = mainWindowHandle();
  globals.gameSwitchPosted = 0;
  globals.launcherWindowShown = 0;
  if (FrameWindow* launcher = existingLauncherWindow()) ShowWindow(launcher->hwnd, SW_HIDE);
  showAndPaint(main);
  if (state.windowFlags & kWindowMaximiseAtStart) ShowWindow(main, SW_SHOWMAXIMIZED);
  Rect client;
  GetClientRect(main, &client);

  WebWindow* page = globals.gamePage;
  WindowHandle parent = page != nullptr ? MovePageIntoMainWindow(page, main, client) : main;
  auto game = static_cast<WindowHandle>(state.gameWindow);
  if (game == nullptr) {
    createGameWindow(parent, 0, 0, client.Width(), client.Height());
    game = static_cast<WindowHandle>(state.gameWindow);
  } else if (initLoadingScreen(game)) {
    loadModule();
  }
  if (page != nullptr) {
    logPageState(page, u"Show", 1);
    page->wantShown = true;
    ShowWindow(page->hwnd, SW_SHOW);
  }
  if (game != nullptr) {
    showAndPaint(game);
    SetFocus(game);
  }
  globals.refreshGuard = 0;
  pumpMessages(main, gameTick, nullptr);
}

}  // namespace Nivra
