// The main loop: passes until quitState is set, each followed by showGame and
// the tear-down of what the pass built.
#include "Launcher/Flow/MainLoop.h"

#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Launcher/StopSignals.h"
#include "Net/NetState.h"
#include "Net/TaskThread.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

constexpr char16_t kImMenuCaption[] = u"VIP\u4E13\u7EBF";  // "VIP专线"

// The launcher page goes back onto the launcher window: a popup kept beside a
// layered window (which shows no children), else a child of the window.
void PutLauncherPageBack(WebWindow* page, FrameWindow* launcher) {
  hideWebWindow(page);
  if (launcher->type == kFrameLayered) {
    SetParent(page->hwnd, nullptr);
    setPageStyle(page->hwnd, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
    launcher->attachedWindow = page->hwnd;
  } else {
    setPageStyle(page->hwnd, WS_CHILD | WS_VISIBLE, 0);
    SetParent(page->hwnd, launcher->hwnd);
    launcher->attachedWindow = nullptr;
  }
}

void DestroyGameWindow(LauncherState& state) {
  auto game = static_cast<WindowHandle>(state.gameWindow);
  if (game == nullptr) return;
  GetLauncherGlobals().paramsWaitStart = 0;
  if (state.gameWindowDestroyed != nullptr) state.gameWindowDestroyed(game);
  DestroyWindow(game);
  state.gameWindow = nullptr;
}

void ResetMenuItems() {
  MainWindow* main = existingMainWindow();
  if (main == nullptr) return;
  UpdateMenuItem(main, kCommandIm, nullptr, kImMenuCaption, 0);
  for (int32_t id : {int32_t(kCommandUser), int32_t(kCommandDropDown), 1013}) UpdateMenuItem(main, id, nullptr, nullptr, 0);
}

}  // namespace

void endPass() {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  globals.gameStage = kStageNone;
  globals.gameSwitchPosted = 0;
  globals.loginDone = 0;
  globals.lastPageAddress = u"";
  DownloadSlot& slot = GetLauncherNetState().main;
  freeTaskThread(slot.task);
  slot.task = nullptr;
  destroyImAndVideoWindows();
  unloadModule();
  DestroyGameWindow(state);
  if (state.mcType == kMcLauncherPages) {
    WebWindow* page = state.pageList.findLauncherPage();
    FrameWindow* launcher = existingLauncherWindow();
    if (page != nullptr && launcher != nullptr) PutLauncherPageBack(page, launcher);
  }
  for (uint32_t id = 0; id < uint32_t(kFrameWindowSlots); ++id)
    if (FrameWindow* frame = FindFrameWindow(id)) ShowWindow(frame->hwnd, SW_HIDE);
  if (state.mcType == kMcLauncherPages)
    if (WindowHandle main = mainWindowHandle()) ShowWindow(main, SW_HIDE);
  ResetMenuItems();
}

void runMainLoop() {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  while (globals.quitState == kRunning) {
    switch (state.mcType) {
      case kMcLauncherPages: runLauncherPagesPass(); break;
      case kMcGameAddress: runGameAddressPass(); break;
      case kMcLocalLoader: runLocalLoaderPass(); break;
      default: break;
    }
    showGame();
    endPass();
    // A stop request from the system ends the run as a confirmed quit.
    if (StopRequested() && globals.quitState == kRunning) globals.quitState = kQuitConfirmed;
  }
}

}  // namespace Nivra
