#pragma once
// The skinned windows' click hook is the launcher's frameButtonClicked
// (Flow/LauncherMessages.h), which start-up installs with the other handlers
// (InstallLauncherHandlers). This installs the click hook alone, for callers
// that need no other handler.
#include "Launcher/Flow/LauncherMessages.h"
#include "Window/FrameWindow.h"

namespace Nivra {

inline void InstallFrameButtonHandler() { GetFrameWindowHooks().clickHandler = frameButtonClicked; }

}  // namespace Nivra
