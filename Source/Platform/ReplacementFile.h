#pragma once
// Writing a program or a small file the launcher keeps, so that a failure at
// any point leaves either the old file or the new one whole: the new content
// goes to a temporary file in the target's folder, is flushed to disk, gets
// its permission bits and is then renamed over the target. A program that is
// running or a module that is mapped keeps its old file (the old name's data
// stays alive until its last user lets go). A replacement that is not
// committed removes its temporary file.
//
// The bytes go through File::Write, so tests interrupt them at any write with
// SetWriteFault (Platform/File.h).
#include <sys/types.h>

#include <cstdint>

#include "Common/Types.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/File.h"

namespace Nivra {

// Permission bits of the files the launcher writes: programs and modules are
// executable, data files are not.
constexpr mode_t kProgramFileMode = 0755;
constexpr mode_t kDataFileMode = 0644;

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { mFile.Detach(); }

  // Starts the temporary file beside target (an engine path), making the
  // target's folders.
  bool Open(Text target, mode_t mode);
  bool Write(const void* data, uint32_t bytes);
  // Flushes, closes and renames the temporary file over the target.
  bool Commit();

 private:
  AtomicFileWriter mWriter;
  File mFile;
};

// Writes bytes as the new content of target (an engine path), making its
// folders. 1 on success; on failure the old target is untouched and no
// temporary file is left.
int ReplaceFileBytes(Text target, const void* data, uint32_t bytes, mode_t mode);

}  // namespace Nivra
