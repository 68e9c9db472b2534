#include "Launcher/ScriptLauncherClasses.h"

namespace Nivra {

// Placeholder until the system methods are built.
void RegisterLauncherSystemMethods(IScriptManager*) {}

}  // namespace Nivra
