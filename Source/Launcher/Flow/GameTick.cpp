// The game tick: the main window pump's idle routine while the game window
// shows. It obtains and loads the module, lets it update and render, polls
// the info query, blinks the highlighted menu item, and keeps watching the
// page for new parameters.
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Window/MainWindow.h"

namespace Nivra {

int32_t gameTick(uint32_t elapsedMilliseconds) {
  LauncherState& state = GetLauncherState();
  if (!isModuleLoaded() && pollDownload()) loadModule();
  tickGameLoader();
  if (!state.infoServer.queryTemplate.IsEmpty() || !state.pluginSetupUrl.IsEmpty()) pollServerInfo();
  if (MainWindow* main = existingMainWindow()) FlashTick(main);
  GetLauncherGlobals().refreshGuard = 0;
  gameParamWatch(elapsedMilliseconds);
  return 1;
}

}  // namespace Nivra
