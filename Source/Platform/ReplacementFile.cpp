#include "Platform/ReplacementFile.h"

#include <string>

#include "Common/String.h"
#include "Platform/Directories.h"
#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

constexpr uint32_t kWriteChunk = 65536;

}  // namespace

bool ReplacementFile::Open(Text target, mode_t mode) {
  String folder = GetParentFolder(target);
  if (!folder.IsEmpty()) MakeDirectories(folder);
  std::string systemPath;
  if (!ToSystemPath(target, systemPath) || !mWriter.Open(systemPath, mode)) return false;
  mFile.Attach(mWriter.Handle());
  return true;
}

bool ReplacementFile::Write(const void* data, uint32_t bytes) { return bytes == 0 || mFile.Write(data, bytes) != 0; }

bool ReplacementFile::Commit() {
  mFile.Detach();  // the writer owns the descriptor and closes it
  return mWriter.Commit();
}

int ReplaceFileBytes(Text target, const void* data, uint32_t bytes, mode_t mode) {
  ReplacementFile file;
  if (!file.Open(target, mode)) return 0;
  const uint8_t* next = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    uint32_t step = bytes < kWriteChunk ? bytes : kWriteChunk;
    if (!file.Write(next, step)) return 0;
    next += step;
    bytes -= step;
  }
  return file.Commit() ? 1 : 0;
}

}  // namespace Nivra
