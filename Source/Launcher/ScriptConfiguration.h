#pragma once
// Start-up step 11: the configuration script "launcher.lua", from the
// program's resources or, when the resource is absent, from the current
// directory.
#include "Script/IScriptManager.h"

namespace Nivra {

// Runs the configuration script in mode 0; its result is ignored. Returns 1
// when a script was found (whether or not it ran cleanly), 0 when neither the
// resource nor the file exists.
int RunConfigurationScript(IScriptManager* manager);

}  // namespace Nivra
