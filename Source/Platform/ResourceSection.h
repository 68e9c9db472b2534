#pragma once
// The resource section: the named entries of type "ZIREZERI" that a program
// carries at the end of its own executable file.
//
// Layout (all numbers unsigned 32-bit little-endian unless noted; offsets
// count from the section start, which is file size - section length):
//
//   [ the executable, unchanged ]
//   section start:
//     entry data, the entries' bytes one after another
//     index, one record per entry:
//       offset       where the entry's bytes start
//       size         how many bytes it has (0 is allowed but loads as missing)
//       checksum     CRC-32 (zlib's) of the entry's bytes
//       name length  unsigned 16-bit, 1 .. 1024
//       name         UTF-8 bytes, no terminator; unique without regard to
//                    the case of A-Z
//     trailer, 32 bytes, the last bytes of the file:
//       version          1
//       entry count
//       index offset
//       index size       bytes; the index ends where the trailer begins
//       section length   bytes from the section start to the end of the file
//       reserved         0
//       magic            the 8 bytes "ZIREZERI"
//
// The executable's loader ignores bytes after the parts its headers name, so
// the program runs unchanged. A file whose last 8 bytes are not the magic has
// no resources. A file with the magic whose other fields do not hold together
// (section longer than the file, index not right before the trailer, an entry
// outside the data area, an unknown version, absurd counts or a truncated
// index) has a damaged section: readers report it and treat it as empty. An
// entry whose bytes do not match their checksum is damaged in the same way.
#include <cstdint>
#include <string>
#include <vector>

namespace Nivra {

constexpr char kResourceMagic[8] = {'Z', 'I', 'R', 'E', 'Z', 'E', 'R', 'I'};
constexpr uint32_t kResourceVersion = 1;
constexpr uint32_t kResourceTrailerSize = 32;
constexpr uint32_t kResourceMaxNameLength = 1024;
// The whole section stays below 2 GiB, so every entry fits a memory buffer.
constexpr uint64_t kResourceMaxSectionLength = 0x7FFFFFFF;
constexpr uint32_t kResourceMaxIndexSize = 64u << 20;

struct ResourceEntry {
  std::string name;  // UTF-8
  uint32_t offset;   // from the section start
  uint32_t size;
  uint32_t checksum;  // CRC-32 of the bytes
};

enum class ResourceSectionState {
  kAbsent,   // no magic at the end: no resources
  kPresent,  // a sound section
  kDamaged,  // magic present but the section does not hold together
  kUnreadable,
};

struct ResourceSection {
  ResourceSectionState state = ResourceSectionState::kAbsent;
  std::string problem;          // what is wrong when damaged or unreadable
  uint64_t programSize = 0;     // bytes before the section (the whole file when absent)
  std::vector<ResourceEntry> entries;

  // The entry with this name compared without regard to the case of A-Z, or null.
  const ResourceEntry* Find(const std::string& name) const;
};

// Reads and checks the section of an open file without reading past its end.
ResourceSection ReadResourceSection(int fd);

// Names are compared with A-Z folded to a-z; other bytes compare as they are.
bool SameResourceName(const std::string& a, const std::string& b);

// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadFileRange(int fd, uint64_t offset, void* buffer, size_t size);

// CRC-32 of bytes, continuing from crc (0 to start).
uint32_t ResourceChecksum(uint32_t crc, const void* data, size_t size);
// The problem text for an entry whose bytes fail their checksum.
std::string ChecksumProblem(const ResourceEntry& entry);

// Appends the index and trailer for entries (whose data starts at the section
// start) to out.
void AppendResourceIndex(const std::vector<ResourceEntry>& entries, uint32_t dataSize,
                         std::vector<uint8_t>& out);

}  // namespace Nivra
