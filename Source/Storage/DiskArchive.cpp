#include "Storage/DiskArchive.h"

#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Platform/Directories.h"
#include "Platform/Enumerate.h"
#include "Platform/FileDigest.h"
#include "Platform/FileFunctions.h"
#include "Storage/DataStream.h"

namespace Nivra {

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
  if (IsAbsoluteName(canonical)) return String(canonical.Get());
  String path = mDirectory;
  if (path.IsEmpty() || *path.CharAt(path.Length() - 1) != u'/') path.AppendChar(u'/');
  path += canonical.Get();
  return path;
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
