#include "Platform/FileAttributes.h"

#include <sys/stat.h>

#include <string>

#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

bool StatPath(Text path, std::string& systemPath, struct stat& info) {
  return ToSystemPath(path, systemPath) && ::stat(systemPath.c_str(), &info) == 0;
}

}  // namespace

int SetReadOnlyAttribute(Text path, int readOnly) {
  std::string systemPath;
  struct stat info;
  if (!StatPath(path, systemPath, info)) return 0;
  mode_t mode = info.st_mode & 07777;
  mode_t wanted = readOnly ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
  if (wanted == mode) return 1;
  return ::chmod(systemPath.c_str(), wanted) == 0 ? 1 : 0;
}

int IsReadOnlyAttribute(Text path) {
  std::string systemPath;
  struct stat info;
  if (!StatPath(path, systemPath, info)) return 0;
  return (info.st_mode & S_IWUSR) ? 0 : 1;
}

int SetNormalAttributes(Text path) {
  std::string systemPath;
  struct stat info;
  if (!StatPath(path, systemPath, info)) return 0;
  mode_t mode = info.st_mode & 07777;
  mode_t wanted = mode | S_IWUSR | (S_ISDIR(info.st_mode) ? (S_IRUSR | S_IXUSR) : 0);
  if (wanted == mode) return 1;
  return ::chmod(systemPath.c_str(), wanted) == 0 ? 1 : 0;
}

int SetHiddenAttribute(Text path, int /*hidden*/) {
  std::string systemPath;
  struct stat info;
  return StatPath(path, systemPath, info) ? 1 : 0;
}

int IsHiddenName(Text path) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return 0;
  while (systemPath.size() > 1 && systemPath.back() == '/') systemPath.pop_back();
  size_t slash = systemPath.rfind('/');
  std::string name = slash == std::string::npos ? systemPath : systemPath.substr(slash + 1);
  return name.size() > 1 && name[0] == '.' && name != ".." ? 1 : 0;
}

}  // namespace Nivra
