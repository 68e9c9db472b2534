#include "Storage/ZipArchive.h"

#include <zlib.h>

#include <cstring>

#include "Common/DeflateBuffer.h"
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
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr int64_t kLocalHeaderSize = 30;
constexpr int64_t kCentralHeaderSize = 46;
constexpr int64_t kEndRecordSize = 22;
constexpr int64_t kZip64LocatorSize = 20;
constexpr int64_t kZip64EndRecordSize = 56;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kZip64Mark = 0xFFFFFFFF;
// Bit 7 is refused as the format rules say; bit 0 (encrypted data) cannot be
// read without a key either.
constexpr uint16_t kRefusedFlags = 0x0081;
// Sizes and CRC-32 follow the data in a data descriptor.
constexpr uint16_t kDescriptorFlag = 0x0008;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint64_t kMaxEntrySize = 0x7FFFFFFE;

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint64_t Read64(const uint8_t* p) { return uint64_t(Read32(p)) | (uint64_t(Read32(p + 4)) << 32); }

// A deflated entry decoded whole into exactly its size.
int Inflate(const uint8_t* in, uint64_t inSize, uint8_t* out, uint64_t outSize) {
  uint8_t none = 0;  // an empty member still decodes into a real buffer
  return DeflateDecode(DeflateFraming::kRaw, in, size_t(inSize), outSize > 0 ? out : &none, size_t(outSize)) ==
         DeflateResult::kOk;
}

// Replaces the 32-bit fields that hold the ZIP64 mark by the values of the
// ZIP64 extended information field, which lists only those, in this order.
bool ApplyZip64(const uint8_t* extra, uint32_t length, uint64_t* size, uint64_t* packed, uint64_t* offset) {
  uint64_t* fields[3] = {size, packed, offset};
  bool marked = false;
  for (uint64_t* field : fields) marked = marked || (field != nullptr && *field == kZip64Mark);
  if (!marked) return true;
  for (uint32_t at = 0; at + 4 <= length;) {
    const uint16_t id = Read16(extra + at);
    const uint32_t bytes = Read16(extra + at + 2);
    if (at + 4 + bytes > length) return false;
    if (id == kZip64ExtraId) {
      uint32_t used = 0;
      for (uint64_t* field : fields) {
        if (field == nullptr || *field != kZip64Mark) continue;
        if (used + 8 > bytes) return false;
        *field = Read64(extra + at + 4 + used);
        used += 8;
      }
      return true;
    }
    at += 4 + bytes;
  }
  return false;
}

// The end of central directory record: the last 22 bytes, or earlier when a
// comment follows it (the comment must reach the end of the image exactly).
int64_t FindEndRecord(const uint8_t* image, int64_t size) {
  for (int64_t at = size - kEndRecordSize; at >= 0 && at >= size - kEndRecordSize - 0xFFFF; --at)
    if (Read32(image + at) == kEndRecordSignature && at + kEndRecordSize + Read16(image + at + 20) == size) return at;
  return -1;
}

int Damaged(Text reason) {
  LogError(u"[RM] Zip file damaged (%ls)", reason);
  return 0;
}

void EntryName(char16_t (&buffer)[kNameBufferLength], const uint8_t* name, uint16_t length) {
  Utf8ToUnicode(buffer, kNameBufferLength, reinterpret_cast<const char*>(name), length);
}

int Refuse(const uint8_t* name, uint16_t length, Text reason) {
  char16_t buffer[kNameBufferLength];
  EntryName(buffer, name, length);
  LogError(u"[RM] Zip entry refused (%ls) : %ls", reason, buffer);
  return 0;
}

}  // namespace

struct ZipArchive::Entry {
  const uint8_t* name = nullptr;
  uint16_t nameLength = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t packed = 0;
  uint64_t size = 0;
  int64_t dataStart = 0;

  // Reads the fields that local and central headers share, in the same order
  // from flags to extra length; returns the extra length.
  uint16_t ReadFields(const uint8_t* fields) {
    flags = Read16(fields);
    method = Read16(fields + 2);
    crc = Read32(fields + 8);
    packed = Read32(fields + 12);
    size = Read32(fields + 16);
    nameLength = Read16(fields + 20);
    return Read16(fields + 22);
  }
};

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
  const int64_t endRecord = FindEndRecord(image, size);
  return endRecord >= 0 ? LoadCentral(image, endRecord) : LoadLocal(image, size);
}

int ZipArchive::LoadCentral(const uint8_t* image, int64_t endRecord) {
  const uint8_t* end = image + endRecord;
  uint64_t count = Read16(end + 10);
  uint64_t directorySize = Read32(end + 12);
  uint64_t directoryOffset = Read32(end + 16);
  int64_t directoryEnd = endRecord;
  // A ZIP64 end record comes with a locator right before the end record. It is
  // needed when a field holds the ZIP64 mark, but some writers (Info-ZIP
  // reading from a pipe) add it to small archives too: the directory then ends
  // at the ZIP64 record, and its values are the ones to take.
  const int64_t locator = endRecord - kZip64LocatorSize;
  const bool hasLocator = locator >= 0 && Read32(image + locator) == kZip64LocatorSignature;
  const bool marked = count == 0xFFFF || directorySize == kZip64Mark || directoryOffset == kZip64Mark;
  if (marked && !hasLocator) return Damaged(u"no ZIP64 end record");
  if (hasLocator) {
    const uint64_t record = Read64(image + locator + 8);
    if (locator < kZip64EndRecordSize || record > uint64_t(locator - kZip64EndRecordSize) ||
        Read32(image + record) != kZip64EndRecordSignature)
      return Damaged(u"no ZIP64 end record");
    count = Read64(image + record + 32);
    directorySize = Read64(image + record + 40);
    directoryOffset = Read64(image + record + 48);
    directoryEnd = int64_t(record);
  }
  // The directory lies right before its end record; anything else (data in
  // front of the archive, a cut file) would shift every offset in it.
  if (directoryOffset > uint64_t(directoryEnd) || directoryOffset + directorySize != uint64_t(directoryEnd))
    return Damaged(u"central directory out of place");
  const int64_t dataEnd = int64_t(directoryOffset);
  int64_t at = dataEnd;
  for (uint64_t index = 0; index < count; ++index) {
    if (at + kCentralHeaderSize > directoryEnd || Read32(image + at) != kCentralHeaderSignature)
      return Damaged(u"central directory cut short");
    const uint8_t* header = image + at;
    Entry entry;
    const uint16_t extraLength = entry.ReadFields(header + 8);
    const uint16_t commentLength = Read16(header + 32);
    uint64_t local = Read32(header + 42);
    entry.name = header + kCentralHeaderSize;
    const int64_t next = at + kCentralHeaderSize + entry.nameLength + extraLength + commentLength;
    if (next > directoryEnd) return Damaged(u"central directory cut short");
    if (!ApplyZip64(entry.name + entry.nameLength, extraLength, &entry.size, &entry.packed, &local))
      return Damaged(u"ZIP64 sizes missing");

    // The local header must be the same entry.
    if (dataEnd < kLocalHeaderSize || local > uint64_t(dataEnd - kLocalHeaderSize) ||
        Read32(image + local) != kLocalHeaderSignature)
      return Damaged(u"no local header where the directory says");
    const uint8_t* localHeader = image + local;
    const uint16_t localFlags = Read16(localHeader + 6);
    const uint16_t localNameLength = Read16(localHeader + 26);
    const uint16_t localExtraLength = Read16(localHeader + 28);
    entry.dataStart = int64_t(local) + kLocalHeaderSize + localNameLength + localExtraLength;
    if (entry.dataStart > dataEnd || entry.packed > uint64_t(dataEnd - entry.dataStart))
      return Damaged(u"entry data runs into the central directory");
    if (Read16(localHeader + 8) != entry.method || localNameLength != entry.nameLength ||
        std::memcmp(localHeader + kLocalHeaderSize, entry.name, entry.nameLength) != 0)
      return Damaged(u"local header disagrees with the central directory");
    entry.flags |= localFlags;
    const uint8_t* after = image + entry.dataStart + entry.packed;
    const int64_t room = dataEnd - (entry.dataStart + int64_t(entry.packed));
    if (!(localFlags & kDescriptorFlag)) {
      uint64_t localPacked = Read32(localHeader + 18), localSize = Read32(localHeader + 22);
      if (!ApplyZip64(localHeader + kLocalHeaderSize + localNameLength, localExtraLength, &localSize, &localPacked,
                      nullptr) ||
          Read32(localHeader + 14) != entry.crc || localPacked != entry.packed || localSize != entry.size)
        return Damaged(u"local header disagrees with the central directory");
    } else {
      // The data descriptor, with or without its signature, 32- or 64-bit sizes.
      const int64_t skip = room >= 4 && Read32(after) == kDescriptorSignature ? 4 : 0;
      const uint8_t* d = after + skip;
      const bool small = room - skip >= 12 && Read32(d + 4) == entry.packed && Read32(d + 8) == entry.size;
      const bool large = room - skip >= 20 && Read64(d + 4) == entry.packed && Read64(d + 12) == entry.size;
      if (room - skip < 12 || Read32(d) != entry.crc || !(small || large))
        return Damaged(u"data descriptor disagrees with the central directory");
    }
    if (!LoadEntry(image, entry)) return 0;
    at = next;
  }
  return 1;
}

int ZipArchive::LoadLocal(const uint8_t* image, int64_t size) {
  int64_t at = 0;
  while (size - at >= kLocalHeaderSize) {
    const uint8_t* header = image + at;
    uint32_t signature = Read32(header);
    if (signature == kCentralHeaderSignature) return 1;
    if (signature != kLocalHeaderSignature) return Damaged(u"not a local header");
    Entry entry;
    const uint16_t extraLength = entry.ReadFields(header + 6);
    entry.name = header + kLocalHeaderSize;
    entry.dataStart = at + kLocalHeaderSize + entry.nameLength + extraLength;
    if (entry.dataStart > size) return Damaged(u"header runs past the end");
    if (!ApplyZip64(entry.name + entry.nameLength, extraLength, &entry.size, &entry.packed, nullptr))
      return Damaged(u"ZIP64 sizes missing");
    // Without a central directory a streamed entry's sizes are unknown: its
    // local header holds zeros, which must never be read as an empty entry.
    if ((entry.flags & kDescriptorFlag) && !(entry.flags & kRefusedFlags))
      return Refuse(entry.name, entry.nameLength, u"sizes only in its data descriptor");
    if (entry.packed > uint64_t(size - entry.dataStart)) return Damaged(u"entry data runs past the end");
    if (!LoadEntry(image, entry)) return 0;
    at = entry.dataStart + int64_t(entry.packed);
  }
  return 1;
}

int ZipArchive::LoadEntry(const uint8_t* image, const Entry& entry) {
  auto refuse = [&entry](Text reason) { return Refuse(entry.name, entry.nameLength, reason); };
  if (entry.flags & kRefusedFlags) return refuse(u"encrypted");
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) return refuse(u"unknown method");
  char16_t nameBuffer[kNameBufferLength];
  EntryName(nameBuffer, entry.name, entry.nameLength);
  const bool isFolder = entry.nameLength > 0 && entry.name[entry.nameLength - 1] == '/';
  bool kept = !isFolder && (mName.IsEmpty() || GetExtension(nameBuffer).EqualsIgnoreCase(mName));
  if (kept && IsClimbingName(nameBuffer)) {
    // Such a name would write outside the folder it is extracted into.
    LogError(u"[RM] Zip entry name refused (leaves its folder) : %ls", nameBuffer);
    kept = false;
  }
  if (!kept) return 1;
  if (entry.method == kMethodStored && entry.packed != entry.size) return refuse(u"stored sizes differ");
  if (entry.size > kMaxEntrySize) return refuse(u"too large");
  // A header claiming more than deflate can give is damaged, and is refused
  // before anything is allocated for it.
  if (entry.method == kMethodDeflated && entry.size > entry.packed * kDeflateMaxRatio + 64)
    return refuse(u"sizes impossible for deflate");
  MemoryBuffer data;
  if (!data.Allocate(int32_t(entry.size)) && entry.size > 0) return refuse(u"out of memory");
  const uint8_t* packed = image + entry.dataStart;
  if (entry.method == kMethodStored) {
    if (entry.size > 0) std::memcpy(data.Data(), packed, entry.size);
  } else if (!Inflate(packed, entry.packed, data.Data(), entry.size)) {
    return refuse(u"deflated data damaged");
  }
  const uint32_t actual = uint32_t(crc32(0L, data.Data(), uInt(entry.size)));
  if (actual != entry.crc) return refuse(u"CRC-32 differs");
  Digest info;
  info.w0 = entry.crc;
  if (!WriteResource(nameBuffer, data.Data(), int32_t(entry.size), info)) return refuse(u"cannot store");
  return 1;
}

}  // namespace Nivra
