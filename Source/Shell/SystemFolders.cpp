#include "Shell/SystemFolders.h"

#include <errno.h>
#include <sys/stat.h>

namespace Nivra {

bool IsSystemFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeSystemFolders(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string folder = path.substr(0, end);
    if (!folder.empty() && ::mkdir(folder.c_str(), mode) != 0 && !(errno == EEXIST && IsSystemFolder(folder)))
      return false;
    if (end == std::string::npos) return true;
  }
}

std::string SystemParentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace Nivra
