#pragma once
// Where the launcher keeps the game's files: the install folder and its marker
// "install.inf" in the user's profile, the working folder chosen at start,
// the settings files "mc.cfg" and "mcconfig.ini", the copy out of the
// browser's virtualized store, the program copy with its desktop shortcut, and
// the cache clean. File failures are silent and change nothing. Paths and the
// marker's format: InstallPaths.h; programs and modules are written as
// ReplaceFile.h says; docs/install-folders.md is the operator's guide.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

// The install folder: the current directory with useCurrentPath, else the
// marker's folder when it names one, else the default folder under the profile.
String installFolder();
// The marker's folder, or a folder chosen by free space (then written to the marker).
String chooseInstallFolder(Text name, uint32_t megabytes);

// Start-up: with appAutoStart, the Run value and the autostart entry, named
// by title, for the running program.
void applyAutoStart();
// Start-up: makes the working folder (install folder, or the hidden "data"
// folder with useCurrentPath) the current directory, writing the marker for a
// "data" folder beside the program as the rule allows.
void chooseWorkingFolder();
// The first line of "mc.cfg" in the current directory; empty when there is none.
String readMcConfigLine();
// Start-up: opens the log files (or the console) when the line asks for "mclog".
void applyLogSwitch(Text mcConfigLine);

// Thread body: copies the game files out of the browser's virtualized store
// when the launcher started there; sets copyDone.
void copyWorker();
// The cache copy was started and has not finished. It reads the profile and
// desktop folders from the environment, so the environment is changed only
// after it (the script's setEnvironment, browse).
bool cacheCopyRunning();
void installProgramCopy();
// 1 when the link was written, 0 otherwise (also before createShortcut was called).
int32_t createDesktopShortcut(Text name, Text target);
void cleanGameCache();
void loadBossKeySettings();
void saveBossKeySettings();

}  // namespace Nivra
