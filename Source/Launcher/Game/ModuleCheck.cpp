#include "Launcher/Game/ModuleCheck.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Common/Digest.h"
#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Platform/SystemPath.h"
#include "Shell/PublisherSignature.h"
#include "Shell/ShellSettings.h"

namespace Nivra {

namespace {

// The descriptor's path: opening it opens the same file, whatever became of
// its name since.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Plain MD5 of the whole file behind the descriptor, read from offset 0.
bool PlainMd5(int fd, uint8_t out[16]) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  constexpr size_t kPiece = 65536;  // a whole number of 64-byte blocks
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
  Digest state = DigestInitialState();
  int64_t offset = 0;
  for (;;) {
    size_t length = 0;
    while (length < kPiece) {
      ssize_t got = ::pread(fd, piece.get() + length, kPiece - length, off_t(offset + int64_t(length)));
      if (got < 0) return false;
      if (got == 0) break;
      length += size_t(got);
    }
    offset += int64_t(length);
    if (length < kPiece) {
      state = DigestFinish(state, piece.get(), length, offset);
      break;
    }
    state = DigestContinue(state, piece.get(), length, -1);
  }
  const uint32_t words[4] = {state.w0, state.w1, state.w2, state.w3};
  for (int i = 0; i < 16; ++i) out[i] = uint8_t(words[i / 4] >> (8 * (i % 4)));
  return true;
}

}  // namespace

CheckedModuleFile::~CheckedModuleFile() {
  if (mFd >= 0) ::close(mFd);
}

bool CheckedModuleFile::OpenAndCheck(Text path) {
  std::string file;
  if (mFd >= 0 || !ToSystemPath(path, file)) return false;
  // Never waits on something that is not a file (a pipe would block the
  // user-interface thread here).
  mFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (mFd < 0) return false;
  struct stat info;
  if (::fstat(mFd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(mFd);
    mFd = -1;
    return false;
  }
  const ShellSettings& settings = GetShellSettings();
  String descriptor = FromUtf8(DescriptorPath(mFd).c_str());
  bool genuine = false;
  if (verifyFileSignature(descriptor)) {
    genuine = IsPublisherName(settings, signerName(descriptor));
  } else {
    uint8_t digest[16];
    genuine = PlainMd5(mFd, digest) && IsAcceptedDigest(settings, digest);
  }
  if (!genuine) {
    PrintMessage(u"[MC] Loader module %ls is not genuine, refused", path);
    ::close(mFd);
    mFd = -1;
  }
  return genuine;
}

void* CheckedModuleFile::Load() {
  if (mFd < 0) return nullptr;
  void* module = ::dlopen(DescriptorPath(mFd).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = ::dlerror();
    PrintMessage(u"[MC] Loader module cannot be loaded: %hs", reason ? reason : "");
  }
  ::close(mFd);
  mFd = -1;
  return module;
}

}  // namespace Nivra
