// The quit question, the confirm window (skinned-window slot 3) that stands in
// for the question boxes when the script builds one, and the cache-cleaning
// question.
#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Flow/MessageHandlers.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"

namespace Nivra {

namespace {

// The window a question box over the launcher window belongs to: its page,
// when one is attached, so the box stands in front of what the player sees.
WindowHandle BoxOwner(WindowHandle window) {
  FrameWindow* launcher = FrameInSlot(0);
  if (launcher != nullptr && window == launcher->hwnd && launcher->attachedWindow != nullptr)
    return launcher->attachedWindow;
  return window;
}

}  // namespace

bool quitQuestion(WindowHandle window, Text exitAddress) {
  LauncherGlobals& globals = GetLauncherGlobals();
  if (globals.quitState == kQuitConfirmed || globals.quitState == kQuitForRestart) return true;
  // The question is already open: a second close request waits for its answer.
  if (globals.quitState == kQuitQuestion) return false;
  if (exitAddress != nullptr && exitAddress[0] != 0) {
    // The pass ends and the operator's exit page shows instead of quitting.
    switchLocation(false, exitAddress);
    return true;
  }
  if (FrameInSlot(kConfirmSlot) != nullptr) {
    showConfirm(kQuitQuestionText, kConfirmQuit);
    return false;
  }
  globals.quitState = kQuitQuestion;
  int32_t answer = MessageBox(BoxOwner(window), kQuitQuestionText, BoxTitle(), MB_YESNO | MB_ICONQUESTION);
  // A box that cannot be shown must not trap the player in the launcher.
  bool allowed = answer == IDYES || answer == 0;
  globals.quitState = allowed ? kQuitConfirmed : kRunning;
  return allowed;
}

void showConfirm(Text text, int32_t action) {
  FrameWindow* window = FrameInSlot(kConfirmSlot);
  if (window == nullptr) return;
  LauncherState& state = GetLauncherState();
  CentreOverMainWindow(window->hwnd);
  // Another question replaces the one showing: it is taken down first so the
  // player sees the change.
  if (action != state.pendingConfirm) ShowWindow(window->hwnd, SW_HIDE);
  state.pendingConfirm = action;
  SetFrameLabelText(kConfirmSlot, 0, u"");
  SetFrameLabelText(kConfirmSlot, 1, text);
  ShowPaintFocus(window->hwnd);
}

void confirm(uint32_t slot) {
  LauncherState& state = GetLauncherState();
  HideFrameSlot(slot);
  switch (state.pendingConfirm) {
    case kConfirmQuit:
      GetLauncherGlobals().quitState = kQuitConfirmed;
      PostQuitMessage(0);
      break;
    case kConfirmCleanCache:
      cleanGameCache();
      break;
    case kConfirmRefresh:
      menuCommand(1001, u"", u"");
      break;
    default:
      break;
  }
  state.pendingConfirm = kConfirmNone;
}

void askCleanCacheOver(WindowHandle owner) {
  const LauncherState& state = GetLauncherState();
  if (FrameInSlot(kConfirmSlot) != nullptr) {
    showConfirm(state.cleanPromptText.Buffer(), kConfirmCleanCache);
    return;
  }
  if (MessageBox(owner, state.cleanPromptText.Buffer(), state.cleanPromptCaption.Buffer(),
                 MB_YESNO | MB_ICONQUESTION) == IDYES)
    cleanGameCache();
}

void askCleanCache() {
  // The script's question, asked once at a time, over the launcher window's page.
  static bool sAsking = false;
  if (sAsking) return;
  sAsking = true;
  FrameWindow* launcher = FrameInSlot(0);
  askCleanCacheOver(launcher == nullptr ? nullptr : BoxOwner(launcher->hwnd));
  sAsking = false;
}

}  // namespace Nivra
