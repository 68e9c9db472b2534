#pragma once
// The program's own data resources (type "ZIREZERI"): named entries carried
// in the executable file's resource section (layout in ResourceSection.h,
// operator guide in docs/resources.md).
#include "Common/MemoryBuffer.h"
#include "Common/Types.h"

namespace Nivra {

// A loaded program module: null is the running program; otherwise a handle
// returned by dlopen, whose file is searched.
using ModuleHandle = void*;

// Gives buffer an owned copy of the named entry's bytes; the name is compared
// without regard to the case of A-Z. Fails without looking on an empty name,
// and fails on a missing or empty entry. A damaged section is reported with
// LogError ("[KL] Damaged resource section in <file>: <problem>") and treated
// as having no entries.
int LoadResourceData(ModuleHandle module, Text name, MemoryBuffer& buffer);

// The same over an executable file named by an engine path.
int LoadResourceDataFromFile(Text path, Text name, MemoryBuffer& buffer);

}  // namespace Nivra
