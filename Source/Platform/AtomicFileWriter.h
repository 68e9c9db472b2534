#pragma once
// AtomicFileWriter: writes a file under a temporary name in the target's
// folder and renames it over the target only when everything was written, so
// readers see either the old file or the complete new one. A writer that is
// not committed removes its temporary file.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace Nivra {

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  ~AtomicFileWriter() { Discard(); }

  // Starts a temporary file beside target (a system path) with the given
  // permission bits. The target's folder must exist.
  bool Open(const std::string& target, mode_t mode);
  bool Write(const void* data, size_t size);
  // Flushes the data to disk and renames the temporary file over the target.
  bool Commit();
  void Discard();
  int Handle() const { return mFd; }

 private:
  std::string mTarget;
  std::string mTemporary;
  int mFd = -1;
};

}  // namespace Nivra
