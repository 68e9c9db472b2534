#include "Launcher/Game/ModuleCheck.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Shell/ProgramCheck.h"

namespace Nivra {

namespace {

// The descriptor's path: opening it opens the same file, whatever became of
// its name since.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

CheckedModuleFile::~CheckedModuleFile() {
  if (mFd >= 0) ::close(mFd);
}

bool CheckedModuleFile::OpenAndCheck(Text path) {
  if (mFd >= 0) return false;
  mFd = OpenRegularFile(path);
  if (mFd < 0) return false;
  ProgramVerdict verdict = CheckProgramDescriptor(mFd);
  bool genuine = verdict.genuine;
  if (!genuine) {
    PrintMessage(u"[MC] Loader module %ls is not genuine, refused: %ls", path, verdict.reason.Buffer());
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
