#include "Platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "Common/Assert.h"
#include "Platform/Directories.h"
#include "Platform/FileAttributes.h"
#include "Platform/SystemPath.h"

namespace Nivra {

namespace {

std::atomic<bool> gFaultSet{false};
std::atomic<bool> gFaultTears{false};
std::atomic<int64_t> gFaultAt{0};
std::atomic<int64_t> gWriteCount{0};

// Counts one write; false when it must fail. *bytes becomes what it may still
// write (half of it for the tearing write, 0 after it).
bool PassWriteFault(uint32_t* bytes) {
  if (!gFaultSet.load(std::memory_order_relaxed)) return true;
  const int64_t number = ++gWriteCount;
  const int64_t failAt = gFaultAt.load();
  if (failAt == 0 || number < failAt) return true;
  *bytes = number == failAt && gFaultTears.load() ? *bytes / 2 : 0;
  return false;
}

FileHandle OpenSystem(Text path, int flags) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return kNullFileHandle;
  int fd;
  do {
    fd = ::open(systemPath.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNullFileHandle;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {  // folders are not files
    ::close(fd);
    return kNullFileHandle;
  }
  return fd;
}

}  // namespace

File::File(File&& other) noexcept : mHandle(other.Detach()) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) Attach(other.Detach());
  return *this;
}

int File::Create(Text path) {
  Close();
  String folder = GetParentFolder(path);
  if (!folder.IsEmpty()) MakeDirectories(folder);
  if (IsFile(path)) SetReadOnlyAttribute(path, 0);
  mHandle = OpenSystem(path, O_RDWR | O_CREAT | O_TRUNC);
  return IsOpen() ? 1 : 0;
}

int File::OpenRead(Text path) {
  Close();
  mHandle = OpenSystem(path, O_RDONLY);
  return IsOpen() ? 1 : 0;
}

int File::OpenReadWrite(Text path) {
  Close();
  if (IsFile(path)) SetReadOnlyAttribute(path, 0);
  mHandle = OpenSystem(path, O_RDWR);
  return IsOpen() ? 1 : 0;
}

void File::Close() {
  if (mHandle != kNullFileHandle) ::close(mHandle);
  mHandle = kNullFileHandle;
}

void File::Attach(FileHandle handle) {
  Close();
  mHandle = handle < 0 ? kNullFileHandle : handle;
}

FileHandle File::Detach() {
  FileHandle handle = mHandle;
  mHandle = kNullFileHandle;
  return handle;
}

int64_t File::GetSize() const {
  if (!IsOpen()) return 0;
  struct stat info;
  if (::fstat(mHandle, &info) != 0) return 0;
  return int64_t(info.st_size);
}

int File::Seek(int64_t offset) {
  if (!IsOpen() || offset < 0) return 0;
  return ::lseek(mHandle, off_t(offset), SEEK_SET) == off_t(offset) ? 1 : 0;
}

int64_t File::Tell() const {
  if (!IsOpen()) return 0;
  off_t position = ::lseek(mHandle, 0, SEEK_CUR);
  return position < 0 ? 0 : int64_t(position);
}

void SetWriteFault(int64_t failAt, bool tear) {
  gFaultAt = failAt < 0 ? 0 : failAt;
  gFaultTears = tear;
  gWriteCount = 0;
  gFaultSet = true;
}

int64_t GetWriteCount() { return gWriteCount.load(); }

void ClearWriteFault() {
  gFaultSet = false;
  gFaultAt = 0;
}

int File::SetLength(int64_t length) {
  if (!IsOpen() || length < 0) return 0;
  uint32_t none = 0;
  if (!PassWriteFault(&none)) return 0;
  // ftruncate leaves the position where it was, as the remembered position requires.
  int result;
  do {
    result = ::ftruncate(mHandle, off_t(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 1 : 0;
}

int File::Read(void* buffer, uint32_t bytes, uint32_t* outRead) {
  if (outRead) *outRead = 0;
  if (bytes == 0) return 1;
  if (!IsOpen()) return 0;
  if (!NIVRA_CHECK(buffer != nullptr, "buffer != _null")) return 0;
  uint32_t total = 0;
  while (total < bytes) {
    ssize_t got = ::read(mHandle, static_cast<uint8_t*>(buffer) + total, bytes - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 0;
    if (got == 0) break;  // end of file
    total += uint32_t(got);
  }
  if (outRead) {
    *outRead = total;
    return 1;
  }
  return total == bytes ? 1 : 0;
}

int File::Write(const void* buffer, uint32_t bytes, uint32_t* outWritten) {
  if (outWritten) *outWritten = 0;
  if (!IsOpen()) return 0;
  if (bytes == 0) return 1;
  if (!NIVRA_CHECK(buffer != nullptr, "buffer != _null")) return 0;
  uint32_t allowed = bytes;
  const bool pass = PassWriteFault(&allowed);
  uint32_t total = 0;
  while (total < allowed) {
    ssize_t put = ::write(mHandle, static_cast<const uint8_t*>(buffer) + total, allowed - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    total += uint32_t(put);
  }
  if (outWritten) *outWritten = total;
  return pass && total == bytes ? 1 : 0;
}

int File::ReadAll(MemoryBuffer& buffer) {
  if (!IsOpen()) return 0;
  int64_t size = GetSize();
  if (size < 0 || size >= (int64_t(1) << 31)) return 0;
  if (!Seek(0)) return 0;
  if (!buffer.Allocate(int32_t(size)) && size > 0) return 0;
  if (!Read(buffer.Data(), uint32_t(size))) {
    buffer.Clear();
    return 0;
  }
  return 1;
}

}  // namespace Nivra
