#include "Launcher/Install/ReplaceFile.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Common/String.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/Directories.h"
#include "Platform/File.h"
#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

constexpr uint32_t kCopyChunk = 65536;

// The temporary file of an AtomicFileWriter, written through a File so the
// write-fault counter of the file layer sees every write.
class ReplacementFile {
 public:
  bool Open(Text target, mode_t mode) {
    String folder = GetParentFolder(target);
    if (!folder.IsEmpty()) MakeDirectories(folder);
    std::string systemPath;
    if (!ToSystemPath(target, systemPath) || !mWriter.Open(systemPath, mode)) return false;
    mFile.Attach(mWriter.Handle());
    return true;
  }
  bool Write(const void* data, uint32_t bytes) { return bytes == 0 || mFile.Write(data, bytes) != 0; }
  bool Commit() {
    mFile.Detach();  // the writer owns the descriptor and closes it
    return mWriter.Commit();
  }
  ~ReplacementFile() { mFile.Detach(); }

 private:
  AtomicFileWriter mWriter;
  File mFile;
};

}  // namespace

int replaceFileContent(Text target, const void* data, uint32_t bytes, mode_t mode) {
  ReplacementFile file;
  if (!file.Open(target, mode)) return 0;
  const uint8_t* next = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    uint32_t step = bytes < kCopyChunk ? bytes : kCopyChunk;
    if (!file.Write(next, step)) return 0;
    next += step;
    bytes -= step;
  }
  return file.Commit() ? 1 : 0;
}

int replaceFileWithCopy(Text from, Text to, mode_t extraMode) {
  if (!IsFile(from)) return 0;
  File source;
  if (!source.OpenRead(from)) return 0;
  struct stat sourceInfo;
  if (::fstat(source.Handle(), &sourceInfo) != 0) return 0;
  std::string targetPath;
  struct stat targetInfo;
  // Copying a file onto itself would replace it by an empty file.
  if (ToSystemPath(to, targetPath) && ::stat(targetPath.c_str(), &targetInfo) == 0 &&
      targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino)
    return 0;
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
