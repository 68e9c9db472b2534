#include "Launcher/Install/ReplaceFile.h"

#include <sys/stat.h>

#include <vector>

#include "Platform/Directories.h"
#include "Platform/File.h"
#include "Platform/FileFunctions.h"

namespace Nivra {

namespace {

constexpr uint32_t kCopyChunk = 65536;

}  // namespace

int replaceFileWithCopy(Text from, Text to, mode_t extraMode) {
  if (!IsFile(from)) return 0;
  File source;
  if (!source.OpenRead(from)) return 0;
  struct stat sourceInfo;
  if (::fstat(source.Handle(), &sourceInfo) != 0) return 0;
  // Copying a file onto itself would replace it by an empty file.
  if (SameSystemFile(from, to)) return 0;
  ReplacementFile file;
  if (!file.Open(to, (sourceInfo.st_mode & 07777) | extraMode)) return 0;
  std::vector<uint8_t> chunk(kCopyChunk);
  for (;;) {
    uint32_t got = 0;
    if (!source.Read(chunk.data(), kCopyChunk, &got)) return 0;
    if (got == 0) break;
    if (!file.Write(chunk.data(), got)) return 0;
  }
  return file.Commit() ? 1 : 0;
}

}  // namespace Nivra
