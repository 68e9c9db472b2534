#include "Storage/DiskArchive.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Platform/Directories.h"
#include "Platform/Enumerate.h"
#include "Platform/FileDigest.h"
#include "Platform/FileFunctions.h"
#include "Platform/SystemPath.h"
#include "Storage/DataStream.h"

namespace Nivra {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool EqualIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return a[i] == 0 && i == b.size();
}

// The entry of folder whose name equals name without regard to ASCII case;
// the first in byte order when several do. Empty when none does.
std::string FindEntry(const std::string& folder, const std::string& name) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return std::string();
  std::string found;
  while (dirent* entry = ::readdir(listing)) {
    if (EqualIgnoringCase(entry->d_name, name) && (found.empty() || found > entry->d_name)) found = entry->d_name;
  }
  ::closedir(listing);
  return found;
}

// Resource names reach the disk lower-cased, while the file system tells case
// apart: each piece of the path that does not exist as written is looked up
// in its folder without regard to case. Pieces from the first one that
// matches nothing stay as written (a file about to be created).
String FindIgnoringCase(const String& path) {
  std::string system;
  if (!ToSystemPath(path, system) || Exists(system)) return path;
  std::string result = system[0] == '/' ? "/" : "";
  size_t at = 0;
  bool matching = true;
  while (at < system.size()) {
    size_t end = system.find('/', at);
    if (end == std::string::npos) end = system.size();
    const std::string piece = system.substr(at, end - at);
    at = end + 1;
    if (piece.empty()) continue;
    std::string chosen = piece;
    if (matching && !Exists(result + piece)) {
      chosen = FindEntry(result, piece);
      if (chosen.empty()) {
        matching = false;
        chosen = piece;
      }
    }
    if (!result.empty() && result.back() != '/') result += '/';
    result += chosen;
  }
  return FromSystemPath(result.c_str());
}

}  // namespace

int IsAbsoluteName(Text name) {
  if (name == nullptr) return 0;
  return name[0] == u'\\' || name[0] == u'/' || IsFullPath(name);
}

DiskArchive::DiskArchive(StorageContext& context, Text path) : DataArchive(context, path, u"") {}

int DiskArchive::Open(Text directory, int create) {
  LockGuard guard(mContext.lock);
  String previous = GetCurrentDirectory();
  if (TextLength(directory) > 0) {
    if (create ? !MakeDirectories(directory) : !IsDirectory(directory)) return 0;
    // Made absolute by changing into it and reading the current directory back.
    if (!SetCurrentDirectory(directory)) return 0;
    mDirectory = GetCurrentDirectory();
    SetCurrentDirectory(previous);
  } else {
    mDirectory = previous;
  }
  if (mDirectory.IsEmpty()) return 0;
  while (mDirectory.Length() > 1 &&
         (*mDirectory.CharAt(mDirectory.Length() - 1) == u'\\' || *mDirectory.CharAt(mDirectory.Length() - 1) == u'/'))
    mDirectory.Remove(mDirectory.Length() - 1);
  mReadOnly = create ? 0 : 1;
  return 1;
}

String DiskArchive::FilePath(Text name) const {
  CanonicalText canonical(name);
  if (IsAbsoluteName(canonical)) return FindIgnoringCase(String(canonical.Get()));
  String path = mDirectory;
  if (path.IsEmpty() || *path.CharAt(path.Length() - 1) != u'/') path.AppendChar(u'/');
  path += canonical.Get();
  return FindIgnoringCase(path);
}

IDataStream* DiskArchive::OpenStream(Text name) {
  LockGuard guard(mContext.lock);
  String path = FilePath(name);
  if (!IsFile(path)) return nullptr;
  File file;
  if (mReadOnly ? !file.OpenRead(path) : (!file.OpenReadWrite(path) && !file.OpenRead(path))) return nullptr;
  CanonicalText canonical(name);
  char16_t streamName[kNameBufferLength];
  CombineName(streamName, mPath, canonical);
  return new DiskStream(mContext, streamName, std::move(file), DigestFile(path));
}

int DiskArchive::WriteResource(Text name, const void* data, int32_t length, const Digest&) {
  LockGuard guard(mContext.lock);
  if (length < 0) return 0;
  return SaveFile(FilePath(name), data, uint32_t(length));
}

int DiskArchive::DeleteResource(Text name) {
  LockGuard guard(mContext.lock);
  return DeleteFile(FilePath(name));
}

int DiskArchive::GetInfo(Text name, int32_t* outLength, Digest* outInfo) {
  LockGuard guard(mContext.lock);
  String path = FilePath(name);
  if (!IsFile(path)) return 0;
  if (outLength) *outLength = int32_t(GetFileSize(path));
  if (outInfo) *outInfo = DigestFile(path);
  return 1;
}

int DiskArchive::HasResource(Text name) {
  LockGuard guard(mContext.lock);
  return IsFile(FilePath(name));
}

int32_t DiskArchive::Enumerate(ResourceCallback callback, void* context, void* userData) {
  LockGuard guard(mContext.lock);
  if (callback == nullptr) return EnumerateFiles(userData, context, mDirectory, 1, [](Text, void*, void*) {});
  return EnumerateFiles(userData, context, mDirectory, 1, callback);
}

}  // namespace Nivra
