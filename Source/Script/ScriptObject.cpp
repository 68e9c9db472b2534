#include "Script/ScriptObject.h"

#include "Common/EngineCore.h"
#include "Script/LuaScriptManager.h"

namespace Nivra {

ScriptObject::~ScriptObject() {
  if (mBinding == nullptr) return;
  if (gEngineCore->scriptManager != nullptr) {
    gEngineCore->scriptManager->UnbindObject(this);
  } else {
    // The manager and its states are gone; only the record is left to free.
    delete mBinding;
  }
  mBinding = nullptr;
}

}  // namespace Nivra
