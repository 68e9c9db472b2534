// The global functions `print` and `_info`: one trace line that joins the
// text form of every argument with ", ".
#include "Common/Log.h"
#include "Common/String.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Script/ScriptTrampolines.h"

namespace Nivra {

namespace {

void ScriptPrint() {
  IScriptManager* manager = ScriptHost();
  String line;
  int32_t count = manager->GetArgCount();
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) line += u", ";
    line += manager->GetArgString(i);
  }
  PrintMessage(u"%ls", line.Buffer());
}

}  // namespace

void RegisterScriptGlobals(IScriptManager* manager) {
  BindGlobalFunction(manager, "_info", &ScriptPrint);
  BindGlobalFunction(manager, "print", &ScriptPrint);
}

}  // namespace Nivra
