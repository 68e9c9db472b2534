#include "Launcher/ScriptLauncherClasses.h"

#include "Common/Variable.h"
#include "Script/ScriptTrampolines.h"

namespace Nivra {

namespace {

void SetTypeConstants(IScriptManager* manager, int32_t typeId, Text typeName) {
  Variable id(nullptr, kVariableInt32);
  id.SetInteger(typeId);
  Variable name(nullptr, kVariableString);
  name.SetString(typeName);
  // First on the class table, then on the class metatable.
  manager->SetConstant("typeid", id, 1);
  manager->SetConstant("typestr", name, 1);
  manager->SetConstant("typeid", id, 0);
  manager->SetConstant("typestr", name, 0);
}

int32_t GetOnClick(NivraLauncherButton*) { return 0; }

// The handler is kept in the button's script table under key 16; any value
// that is not a function leaves the button without a handler.
void SetOnClick(NivraLauncherButton* button) {
  IScriptManager* manager = ScriptHost();
  if (button->mClickHandler != 0) manager->ClearObjectFunction(button, button->mClickHandler);
  button->mClickHandler = manager->StoreFunctionArg(button, kButtonClickKey, 0);
}

}  // namespace

void RegisterLauncherClass(IScriptManager* manager) {
  BeginNativeClass<NivraLauncher>(manager);
  SetTypeConstants(manager, kLauncherTypeId, u"_Launcher");
  RegisterLauncherProperties(manager);
  RegisterLauncherWindowMethods(manager);
  RegisterLauncherChromeMethods(manager);
  RegisterLauncherGameMethods(manager);
  RegisterLauncherSystemMethods(manager);
  manager->EndClass();
}

void RegisterLauncherButtonClass(IScriptManager* manager) {
  BeginNativeClass<NivraLauncherButton>(manager);
  SetTypeConstants(manager, kLauncherButtonTypeId, u"_LauncherButton");
  manager->RegisterProperty("onClick", ToNativeFunction(&GetOnClick),
                            &MethodTrampoline<NivraLauncherButton, int32_t>::Call, ToNativeFunction(&SetOnClick),
                            &MethodTrampoline<NivraLauncherButton, void>::Call);
  manager->EndClass();
}

void RegisterLauncherScripting(IScriptManager* manager) {
  RegisterLauncherClass(manager);
  RegisterLauncherButtonClass(manager);
  manager->CreateGlobalObject("_launcher", NivraLauncher::kScriptClassName);
  RegisterScriptGlobals(manager);
}

void CallButtonClickHandler(IScriptManager* manager, NivraLauncherButton* button) {
  if (manager == nullptr || button == nullptr || button->mClickHandler == 0) return;
  manager->CallFunction0(button, button->mClickHandler);
}

}  // namespace Nivra
