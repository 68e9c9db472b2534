#pragma once
// DiskArchive: a directory holding one file per resource.
//
// On this platform file names are case-sensitive, so the directory keeps the
// case it was given (made absolute, trailing separators cut); resource names
// below it, and full paths, are canonical, hence lower case. Each piece of
// such a path that does not exist as written is matched to the entry of its
// folder with the same name in any case, so "data\ui\logo.png" finds
// "Data/UI/Logo.png"; a new file keeps the case of the folders that exist.
#include "Storage/DataArchive.h"

namespace Nivra {

class DiskArchive : public DataArchive {
 public:
  DiskArchive(StorageContext& context, Text path);

  // An empty directory means the current one; otherwise it must exist, or be
  // made when create is set. An opened archive is read-only, a created one not.
  int Open(Text directory, int create);
  Text GetDirectory() const { return mDirectory.Buffer(); }
  // The file that holds a resource (pieces matched without regard to case).
  String FilePath(Text name) const;

  int32_t GetType() override { return kDiskArchive; }
  IDataStream* OpenStream(Text name) override;
  int WriteResource(Text name, const void* data, int32_t length, const Digest& info) override;
  int DeleteResource(Text name) override;
  int GetInfo(Text name, int32_t* outLength, Digest* outInfo) override;
  int HasResource(Text name) override;
  int32_t Enumerate(ResourceCallback callback, void* context, void* userData) override;

 private:
  String mDirectory;
};

// Names that begin with a separator or a drive ("c:") are paths of their own.
int IsAbsoluteName(Text name);

}  // namespace Nivra
