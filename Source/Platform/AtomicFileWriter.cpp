#include "Platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace Nivra {

bool AtomicFileWriter::Open(const std::string& target, mode_t mode) {
  Discard();
  if (target.empty()) return false;
  std::vector<char> name(target.begin(), target.end());
  const char suffix[] = ".tmp-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof(suffix));  // with the NUL
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  mFd = fd;
  mTemporary = name.data();
  mTarget = target;
  if (::fchmod(mFd, mode & 07777) != 0) {
    Discard();
    return false;
  }
  return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (mFd < 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t put = ::write(mFd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= size_t(put);
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (mFd < 0) return false;
  bool ok = ::fsync(mFd) == 0;
  ok = ::close(mFd) == 0 && ok;
  mFd = -1;
  if (!ok || ::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
    Discard();
    return false;
  }
  mTemporary.clear();
  return true;
}

void AtomicFileWriter::Discard() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
  if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
  mTemporary.clear();
}

}  // namespace Nivra
