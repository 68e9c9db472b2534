#include "Launcher/ScriptLauncherClasses.h"

namespace Nivra {

// Placeholder until the game and service methods are built.
void RegisterLauncherGameMethods(IScriptManager*) {}

}  // namespace Nivra
