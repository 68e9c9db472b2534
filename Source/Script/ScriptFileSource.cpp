#include "Script/ScriptFileSource.h"

#include "Platform/File.h"

namespace Nivra {

int ReadScriptSource(Text path, MemoryBuffer& buffer) {
  // Seam for the storage layer: once the resource manager has its read
  // operation, a running one (gEngineCore->resourceManager) is asked first
  // here. Until then the disk is the only source.
  File file;
  if (!file.OpenRead(path)) return 0;
  return file.ReadAll(buffer);
}

}  // namespace Nivra
