#pragma once
// ChunkArchive: a read-only view of one chunk file whose layout the manifest
// in EngineCore lists (each packed entry's offset and size inside the file).
#include "Common/Hash.h"
#include "Storage/PackArchive.h"

namespace Nivra {

class ChunkArchive : public PackArchive {
 public:
  ChunkArchive(StorageContext& context, Text path) : PackArchive(context, path) { mReadOnly = 1; }

  // Fails when writing is requested or EngineCore holds no manifest.
  int Open(Text file, int writable, int64_t baseOffset, int64_t size);

  int32_t GetType() override { return kChunkArchive; }
  IDataStream* OpenStream(Text name) override;
  int WriteResource(Text, const void*, int32_t, const Digest&) override { return 0; }
  int DeleteResource(Text) override { return 0; }
  int GetInfo(Text name, int32_t* outLength, Digest* outInfo) override;
  int HasResource(Text name) override;
  int32_t Enumerate(ResourceCallback callback, void* context, void* userData) override;

 private:
  struct Entry {
    int64_t position = 0;
    int32_t length = 0;
    Digest info;
  };
  static void AddEntry(Text name, int32_t size, int32_t offset, const Digest& digest, Text group, void* context,
                       void* userData);

  Hash<String, Entry> mEntries;
};

}  // namespace Nivra
