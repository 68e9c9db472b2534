#include "Platform/Directories.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Common/TextHelpers.h"
#include "Platform/Enumerate.h"
#include "Platform/FileAttributes.h"
#include "Platform/FileFunctions.h"
#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

constexpr int32_t kMaxDirectoryLength = 1024;

bool IsSeparator(char16_t ch) { return ch == u'\\' || ch == u'/'; }

bool StatSystem(Text path, struct stat& info) {
  std::string systemPath;
  return ToSystemPath(path, systemPath) && ::stat(systemPath.c_str(), &info) == 0;
}

// Creates one folder; an existing directory counts as created.
bool CreateOneFolder(Text path) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return false;
  if (::mkdir(systemPath.c_str(), 0777) == 0) return true;
  return errno == EEXIST && IsDirectory(path);
}

void RemoveFileInTree(Text name, void* context, void*) {
  DeleteFile(*static_cast<const String*>(context) + u"\\" + name);
}

void RemoveFolderInTree(Text name, void* context, void*) {
  RemoveTree(*static_cast<const String*>(context) + u"\\" + name);
}

}  // namespace

int IsFile(Text path) {
  struct stat info;
  return StatSystem(path, info) && !S_ISDIR(info.st_mode) ? 1 : 0;
}

int IsDirectory(Text path) {
  struct stat info;
  return StatSystem(path, info) && S_ISDIR(info.st_mode) ? 1 : 0;
}

String GetParentFolder(Text path) {
  int32_t length = TextLength(path);
  for (int32_t i = length - 1; i >= 0; --i) {
    if (IsSeparator(path[i])) return String(path, i == 0 ? 1 : i);
  }
  return String();
}

int MakeDirectories(Text path) {
  int32_t length = TextLength(path);
  if (length == 0) return 0;
  if (IsDirectory(path) || path[length - 1] == u':') return 1;
  String folder;
  for (int32_t i = 1; i < length; ++i) {
    if (!IsSeparator(path[i]) || path[i - 1] == u':') continue;
    folder.Assign(path, i);
    if (!IsDirectory(folder) && !CreateOneFolder(folder)) return 0;
  }
  return CreateOneFolder(path) ? 1 : 0;
}

int RemoveTree(Text path) {
  std::string systemPath;
  struct stat info;
  if (!ToSystemPath(path, systemPath) || ::lstat(systemPath.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode))
    return 0;
  SetNormalAttributes(path);  // so that its entries can be listed and removed
  String folder(path);
  EnumerateFiles(nullptr, &folder, path, 0, RemoveFileInTree);
  EnumerateDirectories(path, RemoveFolderInTree, &folder, nullptr);
  return ::rmdir(systemPath.c_str()) == 0 ? 1 : 0;
}

String GetCurrentDirectory() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof(buffer)) == nullptr) return String();
  String directory = FromSystemPath(buffer);
  if (directory.Length() > kMaxDirectoryLength) return String();
  return directory;
}

int SetCurrentDirectory(Text path) {
  if (!MakeDirectories(path)) return 0;
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return 0;
  return ::chdir(systemPath.c_str()) == 0 ? 1 : 0;
}

uint64_t GetFreeDiskSpace(Text path) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return 0;
  struct statvfs volume;
  while (::statvfs(systemPath.c_str(), &volume) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || systemPath == "/" || systemPath == ".") return 0;
    while (systemPath.size() > 1 && systemPath.back() == '/') systemPath.pop_back();
    size_t slash = systemPath.rfind('/');
    if (slash == std::string::npos) {
      systemPath.assign(1, '.');
    } else {
      systemPath.resize(slash == 0 ? 1 : slash);
    }
  }
  return uint64_t(volume.f_bavail) * uint64_t(volume.f_frsize);
}

}  // namespace Nivra
