#include "Launcher/FrameButtonClicks.h"

#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Script/LuaScriptManager.h"
#include "Window/FrameWindow.h"

namespace Nivra {

namespace {

// Slots whose close button leaves the pass (the plugin prompts and the progress window).
bool LeavesThePass(uint32_t slot) { return slot == 4 || slot == 5 || slot == 6; }

}  // namespace

void FrameButtonClicked(int32_t kind, ScriptObject* buttonObject, FrameWindow* window) {
  if (window == nullptr) return;
  switch (kind) {
    case kCloseButton:
      if (LeavesThePass(window->id)) {
        PostQuitMessage(0);
        GetLauncherGlobals().quitState = kQuitForRestart;
      } else if (window->id == 0) {
        // The launcher window closes through its close message (the quit
        // question, when there is one, is asked by the message filter).
        PostMessage(window->hwnd, WM_CLOSE, 0, 0);
      } else {
        ShowWindow(window->hwnd, SW_HIDE);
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

void InstallFrameButtonHandler() { GetFrameWindowHooks().clickHandler = FrameButtonClicked; }

}  // namespace Nivra
