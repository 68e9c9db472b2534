#pragma once
// ZipArchive: a memory archive filled once from a ZIP file or image. Only
// local file headers are read (stored and deflated entries); the load stops
// at the first central directory header. Each entry's info carries its CRC-32
// in the first word.
#include "Storage/MemArchive.h"

namespace Nivra {

class ZipArchive : public MemArchive {
 public:
  ZipArchive(StorageContext& context, Text path, Text name);

  int32_t GetType() override { return kZipArchive; }
  int PackToBuffer(MemoryBuffer&) override { return 0; }

  int LoadFile(Text file);
  int LoadImage(const void* data, int64_t size);
};

}  // namespace Nivra
