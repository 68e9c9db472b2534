#pragma once
// MemArchive: resources held in memory, a hash table from canonical name to
// {reference-counted block, size, info}, enumerated in insertion order. When
// the archive has a name, every stored name whose extension differs from it
// gets "." and the name appended ("ui\logo" in the "png" archive is
// "ui\logo.png"). Streams share the entry's block.
#include "Common/Hash.h"
#include "Storage/DataArchive.h"

namespace Nivra {

class MemArchive : public DataArchive {
 public:
  MemArchive(StorageContext& context, Text path, Text name);
  ~MemArchive() override;

  int32_t GetType() override { return kMemArchive; }
  IDataStream* OpenStream(Text name) override;
  int WriteResource(Text name, const void* data, int32_t length, const Digest& info) override;
  int DeleteResource(Text name) override;
  int GetInfo(Text name, int32_t* outLength, Digest* outInfo) override;
  int HasResource(Text name) override;
  int32_t Enumerate(ResourceCallback callback, void* context, void* userData) override;

 protected:
  struct Entry {
    void* block = nullptr;
    int32_t size = 0;
    Digest info;
  };
  // The canonical name with the archive's extension rule applied.
  String StoredName(Text name) const;

  Hash<String, Entry> mEntries;
};

}  // namespace Nivra
