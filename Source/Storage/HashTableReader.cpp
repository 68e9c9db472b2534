#include "Storage/HashTableReader.h"

#include "Common/Log.h"
#include "Common/MemoryBuffer.h"

namespace Nivra {

namespace {
int ReadAt(File& file, int64_t position, void* data, uint32_t bytes) {
  return file.Seek(position) && file.Read(data, bytes);
}
}  // namespace

int ReadHashTable(File& file, Text path, int64_t base, bool clearMark, HashTableHeader& header,
                  Array<HashItem>& items) {
  uint8_t bytes[kHashHeaderSize];
  if (!ReadAt(file, base, bytes, 8)) {
    LogError(u"[RM] Can't read file token: %ls", path);
    return 0;
  }
  const uint32_t token = GetU32(bytes), format = GetU32(bytes + 4);
  if (token != kHashFileToken || format != kHashFormatNumber) {
    LogError(u"[RM] Magic error: %ls 0x%x 0x%x", path, token, format);
    return 0;
  }
  if (!file.Read(bytes + 8, 4)) {
    LogError(u"[RM] Read version failed: %ls", path);
    return 0;
  }
  header.version = int32_t(GetU32(bytes + 8));
  if (!file.Read(bytes + kHashReservedOffset, kHashReservedSize)) {
    LogError(u"[RM] Read reserved failed: %ls", path);
    return 0;
  }
  header.closedCleanly = GetU32(bytes + kHashReservedOffset) == kHashFileToken;
  if (clearMark) {
    const uint8_t zeros[kHashReservedSize] = {};
    if (!file.Seek(base + kHashReservedOffset) || !file.Write(zeros, kHashReservedSize)) {
      LogError(u"[RM] Clear package flag failed: %ls", path);
      return 0;
    }
  }
  uint8_t countBytes[4];
  if (!ReadAt(file, base + 36, countBytes, 4)) {
    LogError(u"[RM] Read max file item count failed: %ls", path);
    return 0;
  }
  const uint32_t count = GetU32(countBytes);
  if (count < uint32_t(kMinHashItems) || count > uint32_t(kMaxHashItems)) {
    LogError(u"[RM] Max file item count error: %ls 0x%x", path, count);
    return 0;
  }
  MemoryBuffer table;
  if (!table.Allocate(int32_t(count * kHashRecordSize)) || !file.Read(table.Data(), uint32_t(table.Size()))) {
    LogError(u"[RM] Read file items failed: %ls", path);
    return 0;
  }
  items.Clear();
  for (uint32_t slot = 0; slot < count; ++slot)
    items.Append(DecodeRecord(table.Data() + int64_t(slot) * kHashRecordSize, int32_t(slot)));
  return 1;
}

}  // namespace Nivra
