#include "Script/ScriptTrampolines.h"

namespace Nivra {

void SetClassConstant(IScriptManager* manager, const char* name, const Variable& value) {
  manager->SetConstant(name, value, 1);
  manager->SetConstant(name, value, 0);
}

}  // namespace Nivra
