#pragma once
// Writing programs, modules and the small files the launcher keeps: the new
// content goes to a temporary file in the target's folder, is flushed to disk
// and then renamed over the target. A program that is running or a module
// that is mapped keeps its old file (the old name's data stays alive until
// its last user lets go), and a write that fails at any point leaves the old
// file whole and no temporary file behind. The bytes go through File::Write,
// so tests can interrupt them with SetWriteFault.
#include <sys/types.h>

#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

// Permission bits of the files the launcher writes: programs and modules are
// executable, data files are not.
constexpr mode_t kProgramFileMode = 0755;
constexpr mode_t kDataFileMode = 0644;

// Writes bytes as the new content of target (an engine path), making its
// folders. 1 on success.
int replaceFileContent(Text target, const void* data, uint32_t bytes, mode_t mode);
// Copies the file from to the file to the same way. The target keeps the
// source's permission bits, plus extraMode (kProgramFileMode for a program,
// so a copy is always runnable). 0 when from is not a file or is to itself.
int replaceFileWithCopy(Text from, Text to, mode_t extraMode);

}  // namespace Nivra
