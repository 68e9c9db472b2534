#include "Platform/ResourceSection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Nivra {

namespace {

constexpr uint32_t kIndexRecordHeader = 14;  // offset, size, checksum, name length

uint32_t GetU32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

uint16_t GetU16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

char FoldAscii(char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch; }

ResourceSection Damaged(ResourceSection section, const std::string& problem) {
  section.state = ResourceSectionState::kDamaged;
  section.problem = problem;
  section.entries.clear();
  return section;
}

// Parses the index records; returns an empty text when they hold together.
std::string ParseIndex(const std::vector<uint8_t>& index, uint32_t count, uint32_t dataSize,
                       std::vector<ResourceEntry>& entries) {
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (index.size() - at < kIndexRecordHeader) return "index is truncated";
    ResourceEntry entry;
    entry.offset = GetU32(&index[at]);
    entry.size = GetU32(&index[at + 4]);
    entry.checksum = GetU32(&index[at + 8]);
    uint16_t nameLength = GetU16(&index[at + 12]);
    at += kIndexRecordHeader;
    if (nameLength == 0 || nameLength > kResourceMaxNameLength) return "entry name has a bad length";
    if (index.size() - at < nameLength) return "index is truncated";
    entry.name.assign(reinterpret_cast<const char*>(&index[at]), nameLength);
    at += nameLength;
    if (entry.name.find('\0') != std::string::npos) return "entry name holds a NUL byte";
    if (uint64_t(entry.offset) + entry.size > dataSize)
      return "entry \"" + entry.name + "\" lies outside the section";
    entries.push_back(std::move(entry));
  }
  if (at != index.size()) return "index has bytes after its last entry";
  return std::string();
}

}  // namespace

bool SameResourceName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

const ResourceEntry* ResourceSection::Find(const std::string& name) const {
  for (const ResourceEntry& entry : entries)
    if (SameResourceName(entry.name, name)) return &entry;
  return nullptr;
}

uint32_t ResourceChecksum(uint32_t crc, const void* data, size_t size) {
  const Bytef* bytes = static_cast<const Bytef*>(data);
  while (size > 0) {
    uInt part = uInt(std::min<size_t>(size, 1u << 30));
    crc = uint32_t(::crc32(crc, bytes, part));
    bytes += part;
    size -= part;
  }
  return crc;
}

std::string ChecksumProblem(const ResourceEntry& entry) {
  return "entry \"" + entry.name + "\" does not match its checksum";
}

bool ReadFileRange(int fd, uint64_t offset, void* buffer, size_t size) {
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    ssize_t got = ::pread(fd, bytes, size, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= size_t(got);
    offset += uint64_t(got);
  }
  return true;
}

ResourceSection ReadResourceSection(int fd) {
  ResourceSection section;
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    section.state = ResourceSectionState::kUnreadable;
    section.problem = std::strerror(errno);
    return section;
  }
  uint64_t fileSize = uint64_t(info.st_size);
  section.programSize = fileSize;
  if (fileSize < kResourceTrailerSize) return section;

  uint8_t trailer[kResourceTrailerSize];
  if (!ReadFileRange(fd, fileSize - kResourceTrailerSize, trailer, sizeof(trailer))) {
    section.state = ResourceSectionState::kUnreadable;
    section.problem = "cannot read the end of the file";
    return section;
  }
  if (std::memcmp(trailer + 24, kResourceMagic, sizeof(kResourceMagic)) != 0) return section;

  uint32_t version = GetU32(trailer);
  uint32_t count = GetU32(trailer + 4);
  uint32_t indexOffset = GetU32(trailer + 8);
  uint32_t indexSize = GetU32(trailer + 12);
  uint32_t sectionLength = GetU32(trailer + 16);
  if (version != kResourceVersion) return Damaged(section, "unknown version " + std::to_string(version));
  if (sectionLength < kResourceTrailerSize || sectionLength > fileSize ||
      sectionLength > kResourceMaxSectionLength)
    return Damaged(section, "section length " + std::to_string(sectionLength) + " does not fit the file");
  if (uint64_t(indexOffset) + indexSize + kResourceTrailerSize != sectionLength)
    return Damaged(section, "index does not end where the trailer begins");
  if (indexSize > kResourceMaxIndexSize || count > indexSize / (kIndexRecordHeader + 1))
    return Damaged(section, "entry count " + std::to_string(count) + " is impossible");

  section.programSize = fileSize - sectionLength;
  std::vector<uint8_t> index(indexSize);
  if (!ReadFileRange(fd, section.programSize + indexOffset, index.data(), indexSize))
    return Damaged(section, "index cannot be read");
  std::string problem = ParseIndex(index, count, indexOffset, section.entries);
  if (!problem.empty()) return Damaged(section, problem);
  section.state = ResourceSectionState::kPresent;
  return section;
}

void AppendResourceIndex(const std::vector<ResourceEntry>& entries, uint32_t dataSize,
                         std::vector<uint8_t>& out) {
  size_t indexStart = out.size();
  for (const ResourceEntry& entry : entries) {
    PutU32(out, entry.offset);
    PutU32(out, entry.size);
    PutU32(out, entry.checksum);
    out.push_back(uint8_t(entry.name.size()));
    out.push_back(uint8_t(entry.name.size() >> 8));
    out.insert(out.end(), entry.name.begin(), entry.name.end());
  }
  uint32_t indexSize = uint32_t(out.size() - indexStart);
  PutU32(out, kResourceVersion);
  PutU32(out, uint32_t(entries.size()));
  PutU32(out, dataSize);
  PutU32(out, indexSize);
  PutU32(out, dataSize + indexSize + kResourceTrailerSize);
  PutU32(out, 0);
  out.insert(out.end(), kResourceMagic, kResourceMagic + sizeof(kResourceMagic));
}

}  // namespace Nivra
