#pragma once
// The user's special folders, as the shell gives them on this platform:
// profile = $HOME, configuration = $XDG_CONFIG_HOME (~/.config), local
// application data = $XDG_DATA_HOME (~/.local/share), desktop = the XDG user
// folder "DESKTOP" (user-dirs.dirs, ~/Desktop when unnamed). Results are
// system paths as engine text, without a trailing separator; a relative XDG
// value is ignored, as the XDG rules say.
#include <string>

#include "Common/String.h"

namespace Nivra {

// The user's profile folder (at most 1023 characters; empty when unknown).
String userProfileFolder();

// The same folders as UTF-8 system paths, empty when unknown.
std::string HomeFolderPath();
std::string ConfigFolderPath();
std::string DataFolderPath();
std::string DesktopFolderPath();

String LocalAppDataFolder();
String DesktopFolder();

}  // namespace Nivra
