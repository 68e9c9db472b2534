#pragma once
// The script classes of the launcher: `_Launcher` (native NivraLauncher, the
// global `_launcher`) and `_LauncherButton` (NivraLauncherButton), and the
// registration the entry point runs before the configuration script.
#include <cstdint>

#include "Script/IScriptManager.h"
#include "Script/ScriptObject.h"

namespace Nivra {

constexpr int32_t kLauncherTypeId = 29;
constexpr int32_t kLauncherButtonTypeId = 30;
// Key of a button's click handler in its script table.
constexpr int32_t kButtonClickKey = 16;

// Every NivraLauncher works on the one LauncherState, so all instances behave alike.
class NivraLauncher : public ScriptObject {
 public:
  static constexpr const char* kScriptClassName = "_Launcher";
};

class NivraLauncherButton : public ScriptObject {
 public:
  static constexpr const char* kScriptClassName = "_LauncherButton";
  int32_t mClickHandler = 0;  // key of the onClick function, 0 when none
};

// `_Launcher` with its constants and properties (the methods of later parts
// are registered where the properties are).
void RegisterLauncherClass(IScriptManager* manager);
void RegisterLauncherProperties(IScriptManager* manager);
// The window and control methods, then the chrome and menu methods.
void RegisterLauncherWindowMethods(IScriptManager* manager);
void RegisterLauncherChromeMethods(IScriptManager* manager);
// The game and service methods, then the system methods.
void RegisterLauncherGameMethods(IScriptManager* manager);
void RegisterLauncherSystemMethods(IScriptManager* manager);
void RegisterLauncherButtonClass(IScriptManager* manager);
// `_info` and `print`.
void RegisterScriptGlobals(IScriptManager* manager);

// Start-up step 7: both classes, the global `_launcher`, `_info` and `print`.
void RegisterLauncherScripting(IScriptManager* manager);

// The button-click hook's script side: calls the button's onClick handler.
void CallButtonClickHandler(IScriptManager* manager, NivraLauncherButton* button);

}  // namespace Nivra
