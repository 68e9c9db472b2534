// The main window's commands: its menu row, its title-bar buttons and its
// classic menu all report an id (and the entry's address) here.

#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Flow/MessageHandlers.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Shell/ShellExecute.h"
#include "Window/BrowserHost.h"
#include "Window/MainWindow.h"
#include "Window/PageList.h"

namespace Nivra {

namespace {

// The page list's pages live in the main window.
WebWindow* ShowMainPage(int32_t id, Text address, WebWindowCallback onDocumentReady, bool create) {
  LauncherState& state = GetLauncherState();
  MainWindow& main = *state.mainWindow;
  return state.pageList.showPage(main.hwnd, main.showLogo, id, address, onDocumentReady, create);
}

void BackToGame() {
  WindowHandle game = GameHandle();
  if (GetLauncherState().mcType == kMcLocalLoader) {
    if (game != nullptr) {
      ShowWindow(game, SW_SHOW);
      UpdateWindow(game);
    }
    ShowMainPage(kLauncherPageId, u"", nullptr, false);
  } else {
    ShowMainPage(kLauncherPageId, u"", documentCompleted, true);
  }
  if (game != nullptr) SetFocus(game);
}

String MainPageAddress() {
  const LauncherState& state = GetLauncherState();
  WebWindow* page = state.pageList.findLauncherPage();
  char16_t location[kLocationLength + 1] = {};
  if (page != nullptr && getLocation(page->host, location)) return String(location);
  return state.mainPageAddress;
}

void ReloadFirstVisiblePage() {
  for (const auto& [id, page] : GetLauncherState().pageList.Pages()) {
    if (page == nullptr || !IsWindowVisible(page->hwnd)) continue;
    refreshPage(page->host);
    return;
  }
}

void Refresh() {
  LauncherGlobals& globals = GetLauncherGlobals();
  WindowHandle game = GameHandle();
  if (!IsShown(game) || !isModuleLoaded()) {
    ReloadFirstVisiblePage();
    return;
  }
  // One refresh at a time: the game tick clears the guard.
  if (globals.refreshGuard > 0) return;
  ++globals.refreshGuard;
  if (GetLauncherState().mcType == kMcLocalLoader) {
    PrintMessage(u"[MC] Refresh, re-initializing");
    // The whole unload clears the published record address too, or the
    // module's second load would be refused.
    unloadAll();
    prepareLocalLoader();
    if (initLoadingScreen(game)) loadModule();
  } else if (globals.loginDone) {
    PrintMessage(u"[MC] Send msg to game, %d, %d, %d", int32_t(WM_GAME_REFRESH), 1, 0);
    forwardMessage(WM_GAME_REFRESH, 1, 0);
  } else {
    String address = MainPageAddress();
    PrintMessage(u"[MC] Refresh %ls", address);
    switchLocation(true, address.Buffer());
    PostQuitMessage(0);
  }
}

void Exit() {
  const String& exitAddress = GetLauncherState().exitAddress;
  PrintMessage(u"[MC] Exit to %ls", exitAddress);
  if (quitQuestion(MainHandle(), exitAddress.Buffer())) PostQuitMessage(0);
}

void Minimise() {
  for (uint32_t slot : {kServerDropDownSlot, kBossKeySlot, kConfirmSlot}) HideFrameSlot(slot);
  if (WebWindow* im = GetLauncherGlobals().imWindow) hideWebWindow(im);
  ShowWindow(MainHandle(), SW_MINIMIZE);
}

// A page of the menu row (forum, payment, service...) stays in sight once it
// has loaded, as the game page does; loaded, it takes the logo's place.
void OpenAsPage(int32_t id, Text address) {
  if (GetLauncherState().mcType == kMcLocalLoader) {
    ShowWindow(GameHandle(), SW_HIDE);
    SetFocus(nullptr);
  }
  ShowMainPage(id, address, documentCompleted, true);
}

}  // namespace

bool openWebAddress(Text address) {
  if (address == nullptr || address[0] == 0) return false;
  if (!IsWebAddress(address)) {
    PrintMessage(u"[MC] Not a web address, not opened: %ls", address);
    return false;
  }
  return ShellOpen(address, {});
}

void menuCommand(int32_t id, Text caption, Text text) {
  // The caption is the entry's label; no command needs it.
  static_cast<void>(caption);
  if (text == nullptr) text = u"";
  if (GetLauncherState().mainWindow == nullptr) return;
  WindowHandle main = MainHandle();
  switch (id) {
    case 0:
      openWebAddress(text);
      break;
    case kCommandGame:
      BackToGame();
      break;
    case kCommandRefresh:
      Refresh();
      break;
    case kCommandShortcut:
      createDesktopShortcut(text, u"");
      break;
    case kCommandCleanCache:
      askCleanCacheOver(MainHandle());
      break;
    case kCommandClose:
      Exit();
      break;
    case kCommandMaximise:
      if (!IsZoomed(main)) ShowWindow(main, SW_MAXIMIZE);
      break;
    case kCommandRestore:
      if (IsZoomed(main)) ShowWindow(main, SW_RESTORE);
      break;
    case kCommandMinimise:
      Minimise();
      break;
    case kCommandTray:
      toggleMainWindow(false);
      break;
    case kCommandIm:
      openImWindow(text, kImCaption, false);
      break;
    case kCommandDropDown:
    case kCommandUser:
      toggleServerDropDown();
      break;
    case kCommandBossKey:
      toggleBossKeyWindow();
      break;
    default:
      OpenAsPage(id, text);
      break;
  }
}

}  // namespace Nivra
