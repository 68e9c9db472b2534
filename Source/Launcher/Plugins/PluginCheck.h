#pragma once
// The game's two browser plugins: "npnivragame.dll" for browsers with the
// plugin interface, "nivragame.ocx" for the page control the launcher hosts.
// Both live in the plugin folder (local application data + "\Nivra\"). The
// program may carry reference copies as the resources "NIVRAGAMENPR" and
// "NIVRAGAMEOCX" (optionally compressed).
//
// A plugin counts as installed when its file is not empty, matches the
// carried copy byte for byte (when there is one), and its registration keys
// open. A build that carries no copy and has no "nivrasetup.exe" in the
// current folder counts it as installed: there is nothing to install and
// nothing to compare with, so the player is never offered a setup that
// cannot run.
//
// Registration: the browser plugin key under HKEY_CURRENT_USER with its five
// values and MIME type sub-key; the control's two class keys and its type
// library key under HKEY_CLASSES_ROOT. There is no system registration
// program here, so installActivex writes those three keys itself (each class
// key's default value names the file), and the check passes after an install.
//
// Failures are silent: a check that keeps failing installs again at the next
// start. User-interface thread (start-up and shutdown).
#include "Common/String.h"

namespace Nivra {

// The plugin folder: local application data + "\Nivra\" (with the separator).
String pluginFolder();
// The browser plugin key below HKEY_CURRENT_USER
// ("SOFTWARE\MozillaPlugins\@<domain>/NivraGame,version=1.0.0.1").
String npapiPluginKey();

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
