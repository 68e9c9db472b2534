// switchLocation: the launcher page goes to another address (logging off, a
// server change, the exit page, a refresh), optionally in a fresh page, and
// the launcher's mode follows the address: a frame address that the page
// does not already show brings the launcher pages back (mode 1); anything
// else is shown in the main window (mode 0).
#include "Common/Log.h"
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// A fresh type-0 page in place of the launcher page: same parent, same place.
WebWindow* RecreateLauncherPage(WebWindow* page) {
  LauncherState& state = GetLauncherState();
  WindowHandle parent = GetParent(page->hwnd);
  // A page on the layered launcher window is a popup without a parent; its
  // owner is where a child page belongs.
  if (parent == nullptr) parent = page->owner;
  Rect rect;
  GetWindowRect(page->hwnd, &rect);
  Point at{rect.left, rect.top};
  ScreenToClient(parent, &at);
  state.pageList.destroyPagesOf(page->hwnd);
  GetLauncherGlobals().gamePage = nullptr;
  WebWindow* fresh = createWebWindow(parent, at.x, at.y, rect.Width(), rect.Height(), kWebWindowChild);
  installPageRoutines(fresh);
  for (char16_t letter : {u's', u'a', u'm', u'c'}) clearHostFlag(fresh->host, letter);
  state.pageList.addLauncherPage(fresh);
  return fresh;
}

}  // namespace

void switchLocation(bool restart, Text address) {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  PrintMessage(u"[MC] Switch location to: %ls, restart %d", address, int32_t(restart));
  globals.paramsWaitStart = 0;
  WebWindow* page = state.pageList.findLauncherPage();
  if (page == nullptr) return;
  if (restart) page = RecreateLauncherPage(page);
  // The address the page shows before it is sent on: the page engine reports
  // a requested address as current at once, so reading it after navigating
  // would always find the new one.
  String shown = pageAddress(page);
  navigate(page->host, address);
  if (shown != address && startsWithAny(address, state.frameUrls)) {
    state.mcType = kMcLauncherPages;
    PrintMessage(u"[MC] Switching to frame url %ls", address);
    globals.gameStage = kStageNone;
    globals.refreshGuard = 0;
  } else {
    state.mcType = kMcGameAddress;
  }
}

}  // namespace Nivra
