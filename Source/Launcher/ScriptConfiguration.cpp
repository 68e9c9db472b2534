#include "Launcher/ScriptConfiguration.h"

#include "Common/MemoryBuffer.h"
#include "Platform/File.h"
#include "Platform/ProgramResources.h"

namespace Nivra {

int RunConfigurationScript(IScriptManager* manager) {
  MemoryBuffer buffer;
  if (LoadResourceData(nullptr, u"launcher.lua", buffer)) {
    manager->RunBuffer(buffer, kRunDiscardResult, u"");  // the built-in buffer has no name
    return 1;
  }
  File file;
  if (!file.OpenRead(u"launcher.lua") || !file.ReadAll(buffer)) return 0;
  manager->RunBuffer(buffer, kRunDiscardResult, u"launcher.lua");
  return 1;
}

}  // namespace Nivra
