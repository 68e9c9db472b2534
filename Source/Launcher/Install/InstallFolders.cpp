#include "Launcher/Install/InstallFolders.h"

#include "Launcher/LauncherState.h"
#include "Platform/Directories.h"

namespace Nivra {

// Placeholder definitions until the install locations are built.
String installFolder() { return GetCurrentDirectory(); }
String chooseInstallFolder(Text, uint32_t) { return GetCurrentDirectory(); }
void chooseWorkingFolder() {}
String readMcConfigLine() { return String(); }
void applyLogSwitch(Text) {}
void copyWorker() { GetLauncherGlobals().copyDone = 1; }
void installProgramCopy() {}
int32_t createDesktopShortcut(Text, Text) { return 0; }
void cleanGameCache() {}
void loadBossKeySettings() {}
void saveBossKeySettings() {}

}  // namespace Nivra
