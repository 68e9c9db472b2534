// The skinned windows' pre-filter: the hall installer's start, closing each
// slot, the plugin setup and confirm buttons, and keeping the main window out
// of sight while the launcher window is the one that shows.
#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/Hall/HallInstaller.h"
#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Script/LuaScriptManager.h"
#include "Window/FrameWindow.h"

namespace Nivra {

namespace {

// The plugin offer, the plugin setup notice and the progress window: closing
// one leaves the launcher (for the setup program, or because start-up is abandoned).
bool LeavesTheLauncher(uint32_t slot) { return slot == 4 || slot == 5 || slot == 6; }

void CloseSlot(FrameWindow* window) {
  if (LeavesTheLauncher(window->id)) {
    PostQuitMessage(0);
    GetLauncherGlobals().quitState = kQuitForRestart;
  } else if (window->id == 0) {
    if (quitQuestion(window->hwnd, u"")) PostQuitMessage(0);
  } else {
    ShowWindow(window->hwnd, SW_HIDE);
  }
}

// Both windows showing at once is a fault of the mode switch: the launcher
// window wins while it is the one the pass shows.
void KeepMainWindowAway(const FrameMessage& m) {
  FrameWindow* launcher = FrameInSlot(0);
  WindowHandle main = MainHandle();
  if (!GetLauncherGlobals().launcherWindowShown || launcher == nullptr || !IsShown(main) || !IsShown(launcher->hwnd))
    return;
  PrintMessage(u"[MC] !!!!!!Mainwindow 0x%x shown when frame 0x%x shown, hide main msg 0x%x(0x%x,0x%x)",
               HandleNumber(main), HandleNumber(launcher->hwnd), m.message, uint32_t(m.wParam), uint32_t(m.lParam));
  ShowWindow(main, SW_HIDE);
}

}  // namespace

int32_t frameWindowFilter(const FrameMessage& m) {
  // The hall installer starts on the first message after its download completed.
  runHallInstaller();
  switch (m.message) {
    case WM_CLOSE:
      CloseSlot(m.window);
      return 1;
    case MSG_SETUPPLUGIN:
      runPluginSetup();
      return 1;
    case MSG_CONFIRM:
      confirm(uint32_t(m.wParam));
      break;
    default:
      break;
  }
  KeepMainWindowAway(m);
  return 0;
}

void frameButtonClicked(int32_t buttonId, ScriptObject* buttonObject, FrameWindow* window) {
  if (window == nullptr) return;
  switch (buttonId) {
    case kCloseButton:
      if (window->id == 0) {
        // The close message asks nothing more once the question was answered.
        if (quitQuestion(window->hwnd, u"")) SendMessage(window->hwnd, WM_CLOSE, 0, 0);
      } else {
        CloseSlot(window);
      }
      break;
    case kMinimizeButton:
      ShowWindow(window->hwnd, SW_MINIMIZE);
      break;
    default:
      CallButtonClickHandler(ScriptHost(), dynamic_cast<NivraLauncherButton*>(buttonObject));
      break;
  }
}

}  // namespace Nivra
