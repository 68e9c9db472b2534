#include "Launcher/LauncherWindows.h"

#include <memory>

#include "Launcher/LauncherState.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"

namespace Nivra {

MainWindow& GetLauncherMainWindow() {
  static std::unique_ptr<MainWindow> sRecord;
  LauncherState& state = GetLauncherState();
  if (state.mainWindow == nullptr) {
    sRecord = std::make_unique<MainWindow>();
    state.mainWindow = sRecord.get();
  }
  return *state.mainWindow;
}

void BindLauncherWindows() {
  LauncherState& state = GetLauncherState();
  BindFrameWindowTable(state.frameWindows, &state.bossHotkey, &state.bossKeyEnabled);
}

}  // namespace Nivra
