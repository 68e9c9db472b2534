#pragma once
// The module check: a loader module file is genuine when it carries a
// verifying publisher signature whose signer is one of the maker's publisher
// names, or, without a verifying signature, when its raw MD5 is one of the
// accepted digests (docs/shell.md). Nothing is trusted by default.
//
// The check reads an open descriptor of the file, and the library is then
// mapped from that same descriptor, so the bytes that were checked are the
// bytes that run: replacing the file between check and load changes nothing.
#include "Common/String.h"

namespace Nivra {

class CheckedModuleFile {
 public:
  CheckedModuleFile() = default;
  ~CheckedModuleFile();
  CheckedModuleFile(const CheckedModuleFile&) = delete;
  CheckedModuleFile& operator=(const CheckedModuleFile&) = delete;

  // Opens the file and checks it; false (and the file closed) when it cannot
  // be read or is not genuine.
  bool OpenAndCheck(Text path);
  // Maps the checked file as a library (its constructors run now); null when
  // the loader refuses it. Only after a successful OpenAndCheck.
  void* Load();

 private:
  int mFd = -1;
};

}  // namespace Nivra
