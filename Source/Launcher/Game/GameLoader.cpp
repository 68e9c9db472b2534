#include "Launcher/Game/GameLoader.h"

namespace Nivra {

// Placeholder definitions until the game loader is built; every operation
// reports that nothing is loaded.
void configureLoader(Text, Text) {}
void chooseGameFolder(Text, uint32_t, bool) {}
void addSetupParam(Text, Text) {}
bool createGameWindow(WindowHandle, int32_t, int32_t, int32_t, int32_t) { return false; }
bool initLoadingScreen(WindowHandle) { return false; }
bool pollDownload() { return false; }
bool loadModule() { return false; }
void unloadModule() {}
void unloadAll() {}
bool isModuleLoaded() { return false; }
void tickGameLoader() {}
int32_t forwardMessage(uint32_t, WParam, LParam) { return 0; }
void InstallGameWindowHandlers() {}

}  // namespace Nivra
