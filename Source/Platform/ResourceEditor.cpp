#include "Platform/ResourceEditor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "Platform/AtomicFileWriter.h"

namespace Nivra {

namespace {

constexpr size_t kCopyChunk = 1 << 20;
constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};

ResourceResult Failure(ResourceError error, std::string message) {
  return ResourceResult{error, std::move(message)};
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// An open executable with its resource section read and checked.
class OpenExecutable {
 public:
  ~OpenExecutable() {
    if (mFd >= 0) ::close(mFd);
  }

  ResourceResult Open(const std::string& path) {
    mPath = path;
    mFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mFd < 0)
      return Failure(ResourceError::kFileMissing, "cannot open " + Quoted(path) + ": " + std::strerror(errno));
    if (::fstat(mFd, &mInfo) != 0 || !S_ISREG(mInfo.st_mode))
      return Failure(ResourceError::kFileMissing, Quoted(path) + " is not a regular file");
    uint8_t magic[4];
    if (!ReadFileRange(mFd, 0, magic, sizeof(magic)) || std::memcmp(magic, kElfMagic, 4) != 0)
      return Failure(ResourceError::kNotExecutable, Quoted(path) + " is not a launcher executable (no ELF header)");
    mSection = ReadResourceSection(mFd);
    if (mSection.state == ResourceSectionState::kDamaged)
      return Failure(ResourceError::kDamaged, "damaged resource section in " + Quoted(path) + ": " + mSection.problem);
    if (mSection.state == ResourceSectionState::kUnreadable)
      return Failure(ResourceError::kReadFailed, "cannot read " + Quoted(path) + ": " + mSection.problem);
    return VerifyEntries();
  }

  int Fd() const { return mFd; }
  mode_t Mode() const { return mInfo.st_mode; }
  const std::string& Path() const { return mPath; }
  const ResourceSection& Section() const { return mSection; }
  // File offset of an entry's first byte.
  uint64_t EntryStart(const ResourceEntry& entry) const { return mSection.programSize + entry.offset; }

 private:
  // Every entry's bytes must match their checksum, so that no edit carries a
  // damaged entry on as if it were sound.
  ResourceResult VerifyEntries() const {
    std::vector<uint8_t> chunk;
    for (const ResourceEntry& entry : mSection.entries) {
      uint32_t crc = 0;
      for (uint32_t done = 0; done < entry.size;) {
        size_t part = std::min<size_t>(entry.size - done, kCopyChunk);
        chunk.resize(part);
        if (!ReadFileRange(mFd, EntryStart(entry) + done, chunk.data(), part))
          return Failure(ResourceError::kReadFailed, "cannot read " + Quoted(mPath));
        crc = ResourceChecksum(crc, chunk.data(), part);
        done += uint32_t(part);
      }
      if (crc != entry.checksum)
        return Failure(ResourceError::kDamaged, "damaged resource section in " + Quoted(mPath) + ": " + ChecksumProblem(entry));
    }
    return ResourceResult{};
  }

  std::string mPath;
  int mFd = -1;
  struct stat mInfo {};
  ResourceSection mSection;
};

ResourceResult CheckName(const std::string& name) {
  if (name.empty() || name.size() > kResourceMaxNameLength || name.find('\0') != std::string::npos)
    return Failure(ResourceError::kBadName, "resource name must be 1 to 1024 bytes long");
  return ResourceResult{};
}

ResourceResult UnknownName(const OpenExecutable& file, const std::string& name) {
  return Failure(ResourceError::kUnknownName, "no resource named " + Quoted(name) + " in " + Quoted(file.Path()));
}

bool CopyRange(int fd, uint64_t offset, uint64_t size, AtomicFileWriter& writer) {
  std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(size, kCopyChunk)));
  while (size > 0) {
    size_t part = size_t(std::min<uint64_t>(size, chunk.size()));
    if (!ReadFileRange(fd, offset, chunk.data(), part) || !writer.Write(chunk.data(), part)) return false;
    offset += part;
    size -= part;
  }
  return true;
}

// One entry of the file being written: its bytes come from the old file or from memory.
struct PlannedEntry {
  std::string name;
  bool inMemory;          // data, or the old file's bytes at sourceOffset
  uint64_t sourceOffset;
  const void* data;
  uint32_t size;
  uint32_t checksum;
};

// Writes program bytes + entries + index + trailer to a new file and renames
// it over the executable. No entries: the program bytes alone.
ResourceResult Rewrite(const OpenExecutable& file, const std::vector<PlannedEntry>& planned) {
  uint64_t dataSize = 0;
  std::vector<ResourceEntry> index;
  for (const PlannedEntry& entry : planned) {
    index.push_back(ResourceEntry{entry.name, uint32_t(dataSize), entry.size, entry.checksum});
    dataSize += entry.size;
    if (dataSize > kResourceMaxSectionLength)
      return Failure(ResourceError::kTooLarge, "resources of " + Quoted(file.Path()) + " would reach 2 GiB");
  }
  std::vector<uint8_t> tail;
  if (!planned.empty()) AppendResourceIndex(index, uint32_t(dataSize), tail);
  if (dataSize + tail.size() > kResourceMaxSectionLength)
    return Failure(ResourceError::kTooLarge, "resources of " + Quoted(file.Path()) + " would reach 2 GiB");

  AtomicFileWriter writer;
  auto writeFailed = [&file] {
    return Failure(ResourceError::kWriteFailed, "cannot write " + Quoted(file.Path()) + ": " + std::strerror(errno));
  };
  if (!writer.Open(file.Path(), file.Mode())) return writeFailed();
  if (!CopyRange(file.Fd(), 0, file.Section().programSize, writer)) return writeFailed();
  for (const PlannedEntry& entry : planned) {
    bool ok = entry.inMemory ? (entry.size == 0 || writer.Write(entry.data, entry.size))
                         : CopyRange(file.Fd(), entry.sourceOffset, entry.size, writer);
    if (!ok) return writeFailed();
  }
  if (!writer.Write(tail.data(), tail.size()) || !writer.Commit()) return writeFailed();
  return ResourceResult{};
}

std::vector<PlannedEntry> KeptEntries(const OpenExecutable& file, const std::string& except) {
  std::vector<PlannedEntry> planned;
  for (const ResourceEntry& entry : file.Section().entries) {
    if (!except.empty() && SameResourceName(entry.name, except)) continue;
    planned.push_back(PlannedEntry{entry.name, false, file.EntryStart(entry), nullptr, entry.size, entry.checksum});
  }
  return planned;
}

mode_t NewFileMode() {
  mode_t mask = ::umask(022);  // read the mask (the tool is single-threaded here)
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ResourceResult ListExecutableResources(const std::string& executable,
                                       std::vector<ResourceEntry>& entries) {
  entries.clear();
  OpenExecutable file;
  ResourceResult result = file.Open(executable);
  if (result.Ok()) entries = file.Section().entries;
  return result;
}

ResourceResult ReadExecutableResource(const std::string& executable, const std::string& name,
                                      std::vector<uint8_t>& data) {
  data.clear();
  OpenExecutable file;
  ResourceResult result = file.Open(executable);
  if (!result.Ok()) return result;
  const ResourceEntry* entry = file.Section().Find(name);
  if (entry == nullptr) return UnknownName(file, name);
  data.resize(entry->size);
  if (!ReadFileRange(file.Fd(), file.EntryStart(*entry), data.data(), data.size())) {
    data.clear();
    return Failure(ResourceError::kReadFailed, "cannot read " + Quoted(executable));
  }
  return result;
}

ResourceResult ExtractExecutableResource(const std::string& executable, const std::string& name,
                                         const std::string& output) {
  std::vector<uint8_t> data;
  ResourceResult result = ReadExecutableResource(executable, name, data);
  if (!result.Ok()) return result;
  struct stat existing;
  mode_t mode = ::stat(output.c_str(), &existing) == 0 ? existing.st_mode : NewFileMode();
  AtomicFileWriter writer;
  if (!writer.Open(output, mode) || !writer.Write(data.data(), data.size()) || !writer.Commit())
    return Failure(ResourceError::kWriteFailed, "cannot write " + Quoted(output) + ": " + std::strerror(errno));
  return result;
}

ResourceResult AddExecutableResource(const std::string& executable, const std::string& name,
                                     const void* data, size_t size) {
  ResourceResult result = CheckName(name);
  if (!result.Ok()) return result;
  if (data == nullptr && size > 0) return Failure(ResourceError::kReadFailed, "no data for resource " + Quoted(name));
  if (size > kResourceMaxSectionLength)
    return Failure(ResourceError::kTooLarge, "resource " + Quoted(name) + " is too large");
  OpenExecutable file;
  result = file.Open(executable);
  if (!result.Ok()) return result;
  PlannedEntry added{name, true, 0, data, uint32_t(size), ResourceChecksum(0, data, size)};
  std::vector<PlannedEntry> planned;
  bool replaced = false;
  for (PlannedEntry& entry : KeptEntries(file, std::string())) {
    if (SameResourceName(entry.name, name)) {  // replaced in place, under the new spelling
      entry = added;
      replaced = true;
    }
    planned.push_back(std::move(entry));
  }
  if (!replaced) planned.push_back(added);
  return Rewrite(file, planned);
}

ResourceResult RemoveExecutableResource(const std::string& executable, const std::string& name) {
  OpenExecutable file;
  ResourceResult result = file.Open(executable);
  if (!result.Ok()) return result;
  if (file.Section().Find(name) == nullptr) return UnknownName(file, name);
  return Rewrite(file, KeptEntries(file, name));
}

}  // namespace Nivra
