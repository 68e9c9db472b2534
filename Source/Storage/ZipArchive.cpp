#include "Storage/ZipArchive.h"

#include <zlib.h>

#include <cstring>

#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Platform/File.h"
#include "Storage/ExtractionPaths.h"

namespace Nivra {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr int64_t kLocalHeaderSize = 30;
// Bit 7 is refused as the format rules say; bit 0 (encrypted data) cannot be
// read without a key either.
constexpr uint16_t kRefusedFlags = 0x0081;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// Deflate cannot expand data by more than about 1032 to 1; a header claiming
// more is damaged, and is refused before anything is allocated for it.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kMaxEntrySize = 0x7FFFFFFE;

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

int Inflate(const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize) {
  z_stream stream;
  std::memset(&stream, 0, sizeof(stream));
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return 0;
  stream.next_in = const_cast<uint8_t*>(in);
  stream.avail_in = inSize;
  stream.next_out = out;
  stream.avail_out = outSize;
  int result = inflate(&stream, Z_FINISH);
  bool ok = result == Z_STREAM_END && stream.total_out == outSize;
  inflateEnd(&stream);
  return ok;
}

}  // namespace

ZipArchive::ZipArchive(StorageContext& context, Text path, Text name) : MemArchive(context, path, name) {
  char16_t buffer[kNameBufferLength];
  mPath = FormatPath(buffer, mPath, kNameBufferLength);
}

int ZipArchive::LoadFile(Text file) {
  File input;
  MemoryBuffer image;
  if (!input.OpenRead(file) || !input.ReadAll(image)) return 0;
  return LoadImage(image.Data(), image.Size());
}

int ZipArchive::LoadImage(const void* data, int64_t size) {
  LockGuard guard(mContext.lock);
  if (data == nullptr || size <= kLocalHeaderSize) return 0;
  const uint8_t* image = static_cast<const uint8_t*>(data);
  int64_t at = 0;
  while (size - at >= kLocalHeaderSize) {
    const uint8_t* header = image + at;
    uint32_t signature = Read32(header);
    if (signature == kCentralHeaderSignature) return 1;
    uint16_t flags = Read16(header + 6);
    uint16_t method = Read16(header + 8);
    if (signature != kLocalHeaderSignature || (flags & kRefusedFlags) ||
        (method != kMethodStored && method != kMethodDeflated))
      return 0;
    uint32_t crc = Read32(header + 14);
    uint32_t packedSize = Read32(header + 18);
    uint32_t size32 = Read32(header + 22);
    uint16_t nameLength = Read16(header + 26);
    uint16_t extraLength = Read16(header + 28);
    int64_t nameStart = at + kLocalHeaderSize;
    int64_t dataStart = nameStart + nameLength + extraLength;
    if (dataStart > size) return 0;
    if (int64_t(packedSize) > size - dataStart) return 0;

    char16_t nameBuffer[kNameBufferLength];
    Utf8ToUnicode(nameBuffer, kNameBufferLength, reinterpret_cast<const char*>(image + nameStart), nameLength);
    bool isFolder = nameLength > 0 && image[nameStart + nameLength - 1] == '/';
    bool kept = !isFolder && (mName.IsEmpty() || GetExtension(nameBuffer).EqualsIgnoreCase(mName));
    if (kept && IsClimbingName(nameBuffer)) {
      // Such a name would write outside the folder it is extracted into.
      LogError(u"[RM] Zip entry name refused (leaves its folder) : %ls", nameBuffer);
      kept = false;
    }
    if (kept) {
      if (method == kMethodStored && packedSize != size32) return 0;
      if (size32 > kMaxEntrySize) return 0;
      if (method == kMethodDeflated && size32 > uint64_t(packedSize) * kMaxDeflateRatio + 64) return 0;
      MemoryBuffer entry;
      if (!entry.Allocate(int32_t(size32))) return 0;
      const uint8_t* packed = image + dataStart;
      if (method == kMethodStored) {
        if (size32 > 0) std::memcpy(entry.Data(), packed, size32);
      } else if (!Inflate(packed, packedSize, entry.Data(), size32)) {
        return 0;
      }
      uint32_t actual = uint32_t(crc32(0L, entry.Data(), size32));
      if (actual != crc) return 0;
      Digest info;
      info.w0 = crc;
      if (!WriteResource(nameBuffer, entry.Data(), int32_t(size32), info)) return 0;
    }
    at = dataStart + packedSize;
  }
  return 1;
}

}  // namespace Nivra
