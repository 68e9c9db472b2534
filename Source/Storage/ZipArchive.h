#pragma once
// ZipArchive: a memory archive filled once from a ZIP file or image.
//
// A ZIP file as other tools write it ends with a central directory: the
// entries, their sizes and CRC-32 are taken from there, and each entry's
// local header must agree with it. This is what makes streamed entries (flag
// bit 3, sizes only in the data descriptor after the data, 0 in the local
// header) and ZIP64 sizes readable, and keeps a ZIP stored inside another one
// from being read as entries of the outer file. An image without an end of
// central directory record is walked by its local headers up to the first
// central directory header; a streamed entry is refused there, since its size
// is not known before its data.
//
// Stored and deflated entries are read; encrypted entries, other methods and
// anything inconsistent fail the load with an "[RM] Zip ..." error line. Each
// entry's info carries its CRC-32 in the first word. Folder entries are skipped.
#include "Storage/MemArchive.h"

namespace Nivra {

class ZipArchive : public MemArchive {
 public:
  ZipArchive(StorageContext& context, Text path, Text name);

  int32_t GetType() override { return kZipArchive; }
  int PackToBuffer(MemoryBuffer&) override { return 0; }

  int LoadFile(Text file);
  int LoadImage(const void* data, int64_t size);

 private:
  struct Entry;
  int LoadCentral(const uint8_t* image, int64_t endRecord);
  int LoadLocal(const uint8_t* image, int64_t size);
  // Checks, decodes and stores one entry whose sizes are known.
  int LoadEntry(const uint8_t* image, const Entry& entry);
};

}  // namespace Nivra
