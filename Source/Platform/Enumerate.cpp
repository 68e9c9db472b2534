#include "Platform/Enumerate.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/String.h"
#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

struct FolderListing {
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

bool ListFolder(const std::string& folder, FolderListing& listing) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info;
      isFolder = ::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    (isFolder ? listing.folders : listing.files).push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(listing.files.begin(), listing.files.end());
  std::sort(listing.folders.begin(), listing.folders.end());
  return true;
}

bool ToTrimmedSystemPath(Text path, std::string& systemPath) {
  if (!ToSystemPath(path, systemPath)) return false;
  while (systemPath.size() > 1 && systemPath.back() == '/') systemPath.pop_back();
  return true;
}

int32_t ReportFiles(const std::string& folder, const String& prefix, bool recursive,
                    EnumerateCallback callback, void* context, void* userData) {
  FolderListing listing;
  if (!ListFolder(folder, listing)) return 0;
  int32_t count = 0;
  for (const std::string& name : listing.files) {
    callback(prefix + FromSystemPath(name.c_str()), context, userData);
    ++count;
  }
  if (!recursive) return count;
  for (const std::string& name : listing.folders) {
    String inner = prefix + FromSystemPath(name.c_str()) + u"\\";
    count += ReportFiles(folder + "/" + name, inner, true, callback, context, userData);
  }
  return count;
}

}  // namespace

int32_t EnumerateFiles(void* userData, void* context, Text path, int recursive,
                       EnumerateCallback callback) {
  std::string folder;
  if (callback == nullptr || !ToTrimmedSystemPath(path, folder)) return 0;
  return ReportFiles(folder, String(), recursive != 0, callback, context, userData);
}

int32_t EnumerateDirectories(Text path, EnumerateCallback callback, void* context,
                             void* userData) {
  std::string folder;
  FolderListing listing;
  if (callback == nullptr || !ToTrimmedSystemPath(path, folder) || !ListFolder(folder, listing))
    return 0;
  for (const std::string& name : listing.folders)
    callback(FromSystemPath(name.c_str()), context, userData);
  return int32_t(listing.folders.size());
}

}  // namespace Nivra
