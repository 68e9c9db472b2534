// Role 1 of the self-update: the downloaded build writes itself over the old
// program and starts it with "/delete". The old program is replaced through
// the replacing writer (temporary file, fsync, rename), so whatever stops the
// copy leaves either the old or the new program whole at its path.
#include "Common/Log.h"
#include "Launcher/Install/ReplaceFile.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Update/SelfUpdate.h"
#include "Launcher/Update/UpdateSupport.h"
#include "Platform/Directories.h"
#include "Platform/FileFunctions.h"
#include "Platform/ProcessInfo.h"
#include "Shell/ProcessStart.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

// How long the old program may keep its file from being replaced.
constexpr uint32_t kCopyLimitMs = 3000;

}  // namespace

void copyStep(Text path) {
  const LauncherState& state = GetLauncherState();
  String self = GetModulePath();
  String target = unquotedPath(path);
  // Only the downloaded build replaces a program, and only one that exists:
  // a "/copy" on any other command line never writes over a file.
  if (!isDownloadedProgram(self, userProfileFolder(), state.appName) || !IsFile(target)) {
    PrintMessage(u"[MC] Copy to %ls refused, %ls is not a downloaded mc", target, self);
    return;
  }
  if (SameFileContent(self, target)) return;
  bool copied = retryFor(kCopyLimitMs, [&] { return replaceFileWithCopy(self, target, kProgramFileMode) != 0; });
  if (!copied) {
    PrintMessage(u"[MC] Copy to %ls failed, running from %ls", target, self);
    return;
  }
  // The old program's path now holds this build, which was checked before
  // it was started.
  if (startProcess(deleteCommandLine(target, state.passArgs, self), u"")) GetLauncherGlobals().quitState = kQuitForRestart;
}

}  // namespace Nivra
