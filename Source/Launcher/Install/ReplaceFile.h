#pragma once
// Copying programs and game files through the file layer's replacement
// (Platform/ReplacementFile.h, which also writes bytes): a temporary file in
// the target's folder, flushed, given its mode and renamed over the target,
// so a copy that fails at any point leaves the old file whole and no
// temporary file behind.
#include <sys/types.h>

#include <cstdint>

#include "Common/Types.h"
#include "Platform/ReplacementFile.h"

namespace Nivra {

// Copies the file from to the file to the same way. The target keeps the
// source's permission bits, plus extraMode (kProgramFileMode for a program,
// so a copy is always runnable). 0 when from is not a file or is to itself.
int replaceFileWithCopy(Text from, Text to, mode_t extraMode);

}  // namespace Nivra
