#pragma once
// The game's two browser plugins (Plugins/PluginRegistration.h says where
// they live and how they are registered). The program may carry reference
// copies as the resources "NIVRAGAMENPR" and "NIVRAGAMEOCX" (optionally
// compressed).
//
// A plugin counts as installed when its file is not empty, matches the
// carried copy byte for byte (when there is one), and its registration keys
// open. A build that carries no copy and has no "nivrasetup.exe" in the
// current folder counts it as installed: there is nothing to install and
// nothing to compare with, so the player is never offered a setup that
// cannot run.
//
// There is no system registration program here, so installActivex writes the
// control's keys itself, and the check passes after an install.
//
// Failures are silent: a check that keeps failing installs again at the next
// start. User-interface thread (start-up and shutdown).
#include "Launcher/Plugins/PluginRegistration.h"

namespace Nivra {

bool npapiInstalled();
bool activexInstalled();
// Install from the carried copy; nothing happens without one.
void installNpapi();
void installActivex();

// Start-up: installs each plugin whose check fails (the browser plugin first).
void installMissingPlugins();
// Shutdown: either check fails now.
bool anyPluginMissing();

}  // namespace Nivra
