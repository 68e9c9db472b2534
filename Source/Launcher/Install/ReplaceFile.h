#pragma once
// Writing programs, modules and the small files the launcher keeps through
// the file layer's replacement (Platform/ReplacementFile.h): a temporary file
// in the target's folder, flushed, given its mode and renamed over the
// target, so a write that fails at any point leaves the old file whole and no
// temporary file behind.
#include <sys/types.h>

#include <cstdint>

#include "Common/Types.h"
#include "Platform/ReplacementFile.h"

namespace Nivra {

// Writes bytes as the new content of target (an engine path), making its
// folders. 1 on success.
int replaceFileContent(Text target, const void* data, uint32_t bytes, mode_t mode);
// Copies the file from to the file to the same way. The target keeps the
// source's permission bits, plus extraMode (kProgramFileMode for a program,
// so a copy is always runnable). 0 when from is not a file or is to itself.
int replaceFileWithCopy(Text from, Text to, mode_t extraMode);

}  // namespace Nivra
