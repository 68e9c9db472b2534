// The boss key window (skinned-window slot 2: check box 0 switches the key
// on, hotkey box 0 holds it). The key is a system-wide hotkey of the main
// window that hides and shows the launcher.
#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MessageHandlers.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Shell/BossHotkey.h"
#include "Window/FrameWindow.h"

namespace Nivra {

namespace {

constexpr uint32_t kHotkeyModifiers = kHotkeyShift | kHotkeyControl | kHotkeyAlt;
// What the hotkey box offers while no key is set: Control alone, to be completed.
constexpr uint32_t kDefaultHotkey = kHotkeyControl;

}  // namespace

void setBossKey(uint32_t slot, int32_t controlId) {
  FrameWindow* window = FrameInSlot(slot);
  // Without the window there are no controls to read: the key stays as it is.
  if (window == nullptr) return;
  uint32_t value = GetFrameHotkey(slot, controlId);
  bool enabled = IsFrameChecked(slot, controlId);
  bool hasModifier = (value & kHotkeyModifiers) != 0;
  if (enabled && !hasModifier) {
    // A key alone would be taken from every other program: refused.
    if (FrameInSlot(kConfirmSlot) == nullptr) MessageBox(window->hwnd, kBossKeyTooSimpleText, BoxTitle(), MB_OKCANCEL);
    else showConfirm(kBossKeyTooSimpleText, kConfirmNone);
    return;
  }
  LauncherState& state = GetLauncherState();
  state.bossHotkey = hasModifier ? int32_t(value) : 0;
  state.bossKeyEnabled = enabled ? 1 : 0;
  if (WindowHandle main = MainHandle()) {
    if (!enabled) UnregisterHotKey(main, 0);
    else if (!setBossHotkey(main, uint32_t(state.bossHotkey)))
      // Another program holds the combination; the choice is kept for the next start.
      PrintMessage(u"[MC] Boss key 0x%x is taken by another program", state.bossHotkey);
  }
  saveBossKeySettings();
  ShowWindow(window->hwnd, SW_HIDE);
}

void toggleBossKeyWindow() {
  FrameWindow* window = FrameInSlot(kBossKeySlot);
  if (window == nullptr) return;
  if (HideIfShown(window->hwnd)) return;
  const LauncherState& state = GetLauncherState();
  CentreOverMainWindow(window->hwnd);
  SetFrameCheckState(kBossKeySlot, state.bossKeyEnabled != 0);
  SetFrameHotkey(kBossKeySlot, state.bossHotkey != 0 ? uint32_t(state.bossHotkey) : kDefaultHotkey);
  ShowPaintFocus(window->hwnd);
}

}  // namespace Nivra
