#pragma once
// Where the script manager reads script files: through the resource manager
// while one is running, otherwise from disk.
#include "Common/MemoryBuffer.h"
#include "Common/Types.h"

namespace Nivra {

// Reads the whole file into buffer; 0 when it cannot be read.
int ReadScriptSource(Text path, MemoryBuffer& buffer);

}  // namespace Nivra
