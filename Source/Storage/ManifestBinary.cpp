// The manifest's packed form ("FOC1", little-endian): magic, entry count,
// version number, then per entry: name length (characters, not 0), name
// (UTF-16, no terminator), digest (4 words), size, offset (0xFFFFFFFF: none),
// group length (0 keeps the previous entry's group) and group.
#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Platform/Clock.h"
#include "Storage/ResourceManifest.h"

namespace Nivra {

namespace {

// Reads from a byte range without ever passing its end.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, int32_t size) : mAt(data), mEnd(data + size) {}
  bool U32(uint32_t& out) {
    if (mEnd - mAt < 4) return false;
    out = uint32_t(mAt[0]) | (uint32_t(mAt[1]) << 8) | (uint32_t(mAt[2]) << 16) | (uint32_t(mAt[3]) << 24);
    mAt += 4;
    return true;
  }
  bool Chars(uint32_t count, String& out) {
    if (uint64_t(mEnd - mAt) < uint64_t(count) * 2) return false;
    out = u"";
    for (uint32_t i = 0; i < count; ++i) out.AppendChar(char16_t(mAt[2 * i] | (mAt[2 * i + 1] << 8)));
    mAt += size_t(count) * 2;
    return true;
  }

 private:
  const uint8_t* mAt;
  const uint8_t* mEnd;
};

}  // namespace

int ResourceManifest::LoadBinary(MemoryBuffer& buffer) {
  const int64_t start = GetPerformanceCounter();
  Clear();
  ByteReader reader(buffer.Data(), buffer.Data() ? buffer.Size() : 0);
  uint32_t magic = 0, count = 0, version = 0;
  int32_t entries = 0;
  bool ok = reader.U32(magic) && magic == kPackedManifestMagic && reader.U32(count) && reader.U32(version);
  if (ok) mVersion = Format(u"%ld", long(int32_t(version)));
  String group;
  for (uint32_t i = 0; ok && i < count; ++i) {
    uint32_t nameLength = 0, size = 0, offset = 0, groupLength = 0;
    String name;
    Digest digest;
    ok = reader.U32(nameLength) && nameLength != 0 && reader.Chars(nameLength, name) && reader.U32(digest.w0) &&
         reader.U32(digest.w1) && reader.U32(digest.w2) && reader.U32(digest.w3) && reader.U32(size) &&
         reader.U32(offset) && reader.U32(groupLength);
    if (ok && groupLength != 0) ok = reader.Chars(groupLength, group);
    if (!ok) break;
    SetEntry(name, int32_t(size), offset == 0xFFFFFFFFu ? -1 : int32_t(offset), digest, group);
    ++entries;
  }
  PrintMessage(u"[RM] Load manifest(bin) costs %3.2f ms", GetElapsedMilliseconds(start, GetPerformanceCounter()));
  return ok && entries > 0;
}

}  // namespace Nivra
