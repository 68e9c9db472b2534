#include "Launcher/Flow/LauncherMessages.h"

namespace Nivra {

// Placeholder definitions until the message handlers are built.
void InstallLauncherHandlers() {}
int32_t mainWindowMessage(const MainWindowMessage&) { return 0; }
int32_t frameWindowFilter(const FrameMessage&) { return 0; }
void menuCommand(int32_t, Text, Text) {}
bool quitQuestion(WindowHandle, Text) { return true; }
void showConfirm(Text, int32_t) {}
void confirm(uint32_t) {}
void toggleMainWindow(bool) {}
bool openImWindow(Text, Text, bool) { return false; }
bool openVideoWindow(int32_t, int32_t, int32_t, int32_t, Text, Text) { return false; }
void destroyImAndVideoWindows() {}
void applyServerInfo() {}
void pollServerInfo() {}
void askCleanCache() {}

}  // namespace Nivra
