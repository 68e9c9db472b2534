#include "Platform/FileFunctions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Common/String.h"
#include "Platform/Directories.h"
#include "Platform/File.h"
#include "Platform/FileAttributes.h"
#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

constexpr uint32_t kCompareChunk = 65536;
constexpr uint32_t kCopyChunk = 65536;

void MakeFoldersOf(Text path) {
  String folder = GetParentFolder(path);
  if (!folder.IsEmpty()) MakeDirectories(folder);
}

// Copies the content of an open source to an open target, from the start.
bool CopyContent(File& source, File& target) {
  std::vector<uint8_t> chunk(kCopyChunk);
  for (;;) {
    uint32_t got = 0;
    if (!source.Read(chunk.data(), kCopyChunk, &got)) return false;
    if (got == 0) return true;
    if (!target.Write(chunk.data(), got)) return false;
  }
}

}  // namespace

bool SameSystemFile(Text a, Text b) {
  std::string pathA, pathB;
  struct stat infoA, infoB;
  return ToSystemPath(a, pathA) && ToSystemPath(b, pathB) && ::stat(pathA.c_str(), &infoA) == 0 &&
         ::stat(pathB.c_str(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
         infoA.st_ino == infoB.st_ino;
}

int64_t GetFileSize(Text path) {
  File file;
  if (!file.OpenRead(path)) return 0;
  return file.GetSize();
}

int SaveFile(Text path, const void* data, uint32_t bytes) {
  File file;
  if (!file.OpenReadWrite(path) && !file.Create(path)) return 0;
  if (!file.SetLength(bytes)) return 0;
  if (data != nullptr && !file.Write(data, bytes)) return 0;
  file.Close();
  return 1;
}

int DeleteFile(Text path) {
  if (!IsFile(path)) {
    // A dangling symbolic link is still a name that can be removed.
    std::string systemPath;
    struct stat info;
    if (!ToSystemPath(path, systemPath) || ::lstat(systemPath.c_str(), &info) != 0 ||
        !S_ISLNK(info.st_mode))
      return 0;
    return ::unlink(systemPath.c_str()) == 0 ? 1 : 0;
  }
  SetNormalAttributes(path);
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return 0;
  return ::unlink(systemPath.c_str()) == 0 ? 1 : 0;
}

int CopyFile(Text from, Text to) {
  if (!IsFile(from)) return 0;
  if (IsFile(to) && SameSystemFile(from, to)) return 0;
  File source;
  if (!source.OpenRead(from)) return 0;
  File target;
  if (!target.Create(to)) return 0;  // makes the folders of to
  if (!CopyContent(source, target)) return 0;
  struct stat info;
  if (::fstat(source.Handle(), &info) == 0) ::fchmod(target.Handle(), info.st_mode & 07777);
  return 1;
}

int MoveFile(Text from, Text to) {
  if (!IsFile(from)) return 0;
  MakeFoldersOf(to);
  std::string fromPath, toPath;
  if (!ToSystemPath(from, fromPath) || !ToSystemPath(to, toPath)) return 0;
  if (::rename(fromPath.c_str(), toPath.c_str()) == 0) return 1;
  if (errno != EXDEV) return 0;
  return CopyFile(from, to) && DeleteFile(from) ? 1 : 0;
}

int SameFileContent(Text a, Text b) {
  File fileA, fileB;
  if (!fileA.OpenRead(a) || !fileB.OpenRead(b)) return 0;
  if (fileA.GetSize() != fileB.GetSize()) return 0;
  std::vector<uint8_t> chunkA(kCompareChunk), chunkB(kCompareChunk);
  for (;;) {
    uint32_t gotA = 0, gotB = 0;
    if (!fileA.Read(chunkA.data(), kCompareChunk, &gotA) ||
        !fileB.Read(chunkB.data(), kCompareChunk, &gotB) || gotA != gotB)
      return 0;
    if (gotA == 0) return 1;
    if (std::memcmp(chunkA.data(), chunkB.data(), gotA) != 0) return 0;
  }
}

}  // namespace Nivra
