// The main window's message handler (it also gets the game window's
// messages) and the installation of every launcher handler at start.
#include "Common/Log.h"
#include "Launcher/Flow/HallMessage.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Flow/MessageHandlers.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Net/NetState.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Shell/TrayIcon.h"
#include "Window/BrowserHost.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"

namespace Nivra {

namespace {

constexpr uint32_t kFrameSlotLimit = uint32_t(kFrameWindowCount);

MainWindow* Main() { return GetLauncherState().mainWindow; }

void Flash(int32_t id) {
  if (MainWindow* main = Main()) StartFlash(main, id);
}

void PageNamedServer(Text name) {
  PrintMessage(u"[MC] Got gs name: %ls", name);
  if (MainWindow* main = Main()) UpdateMenuItem(main, kImItem, u"", name, kItemShown);
  if (WindowHandle main = MainHandle()) SendMessage(main, WM_NCACTIVATE, 1, 0);
}

void Logoff() {
  const String& address = GetLauncherNetState().loginDoneAddress;
  if (address.IsEmpty()) return;
  PrintMessage(u"[MC] Logoff to %ls", address);
  switchLocation(false, address.Buffer());
  PostQuitMessage(0);
}

// The pages and the game window follow the main window's client area.
void FitClientArea() {
  LauncherGlobals& globals = GetLauncherGlobals();
  globals.resizing = 1;
  Rect client;
  GetClientRect(MainHandle(), &client);
  GetLauncherState().pageList.resizePages(client.Width(), client.Height());
  if (WindowHandle game = GameHandle()) MoveWindow(game, 0, 0, client.Width(), client.Height(), true);
  globals.resizing = 0;
}

void HidePopupSlots() {
  for (uint32_t slot : {kServerDropDownSlot, kBossKeySlot, kConfirmSlot}) HideFrameSlot(slot);
}

void FocusIfThere(WindowHandle window) {
  if (window != nullptr) SetFocus(window);
}

}  // namespace

int32_t mainWindowMessage(const MainWindowMessage& m) {
  LauncherGlobals& globals = GetLauncherGlobals();
  switch (m.message) {
    case WM_HALL_MESSAGE:
      handleHallMessage(m.wParam);
      return 1;
    case WM_LAUNCHER_INVOKE:
      return handleInvoke(m.wParam, m.lParam);
    case kTrayCallbackMessage:
      if (m.wParam == 0 && uint32_t(m.lParam) == WM_LBUTTONDOWN) toggleMainWindow(false);
      return 1;
    case WM_HOTKEY:
      toggleMainWindow(true);
      return 1;
    case WM_PAGE_NEW_MESSAGE:
      PrintMessage(u"[MC] Got new message");
      Flash(kImItem);
      return 1;
    case WM_PAGE_SERVER_NAME:
      PageNamedServer(reinterpret_cast<Text>(m.wParam));
      return 1;
    case WM_POPUP_HIDDEN_OR_RESTORED:
      PrintMessage(u"[MC] Clear blur state");
      Flash(0);
      return 1;
    case MSG_CS:
      changeServer(uint32_t(m.wParam), int32_t(m.lParam));
      return 1;
    case MSG_LOGOFF:
      Logoff();
      return 1;
    case MSG_SETBOSS:
      if (m.wParam < kFrameSlotLimit) setBossKey(uint32_t(m.wParam), int32_t(m.lParam));
      return 1;
    case MSG_CONFIRM:
      confirm(uint32_t(m.wParam));
      return 1;
    case MSG_CLOSEFRM:
      if (m.wParam < kFrameSlotLimit) HideFrameSlot(uint32_t(m.wParam));
      return 1;
    case WM_CLOSE_NOTICE:
      PrintMessage(u"[MC] Notify to be closed");
      globals.quitState = kQuitConfirmed;
      PostQuitMessage(0);
      return 1;
    case WM_CLOSE:
      if (!quitQuestion(MainHandle(), GetLauncherState().exitAddress.Buffer())) return 1;
      forwardMessage(m.message, m.wParam, m.lParam);
      PostQuitMessage(0);
      return 1;
    case WM_ACTIVATE:
      if (globals.videoWindow != nullptr) setFloatingTopmost(globals.videoWindow, m.wParam != 0 ? Main() : nullptr);
      break;
    case WM_WINDOWPOSCHANGED:
      if (globals.videoWindow != nullptr) followOwner(globals.videoWindow);
      break;
    case WM_SIZE:
      if (globals.resizing != 0 || MainHandle() == nullptr) break;
      FitClientArea();
      return 1;
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
      HidePopupSlots();
      if (m.message == WM_LBUTTONDOWN) FocusIfThere(GameHandle());
      break;
    case WM_RBUTTONDOWN:
      FocusIfThere(GameHandle());
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      FocusIfThere(MainHandle());
      break;
    default:
      break;
  }
  // What the launcher does not take (or only looks at) is the game module's.
  return forwardMessage(m.message, m.wParam, m.lParam);
}

void InstallLauncherHandlers() {
  MainWindow& main = GetLauncherMainWindow();
  main.messageFilter = mainWindowMessage;
  main.commandHook = menuCommand;
  FrameWindowHooks& hooks = GetFrameWindowHooks();
  hooks.messageFilter = frameWindowFilter;
  hooks.clickHandler = frameButtonClicked;
}

}  // namespace Nivra
