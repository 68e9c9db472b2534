// The start-up copy of the game files out of the browser's virtualized copy
// of the install folder. It runs on a worker thread while the start-up
// progress window is pumped; nothing else changes the launcher's names or
// the start directory meanwhile.
#include <atomic>

#include "Launcher/Install/InstallFolders.h"
#include "Launcher/Install/InstallPaths.h"
#include "Launcher/Install/ReplaceFile.h"
#include "Launcher/LauncherState.h"
#include "Platform/Directories.h"
#include "Platform/ProcessInfo.h"

namespace Nivra {

namespace {

std::atomic<bool> sCopyRunning{false};

// Copies the game files from V(F) into F: the marker copy, the loader
// module, the game data, and the running program as F/<appName>.
void CopyFromVirtualizedFolder(const String& folder, const String& source) {
  LauncherState& state = GetLauncherState();
  if (!IsDirectory(folder)) MakeDirectories(folder);
  const struct {
    Text name;
    Text suffix;
    mode_t extraMode;
  } files[] = {{u"install.inf", u"", 0},
               {u"nivra3d.lod", u"", kProgramFileMode},
               {u"nivra3d.fob", u"", 0},
               {state.appName, u".foc", 0},
               {state.appName, u".fod", 0}};
  for (const auto& file : files) {
    String from = pathInFolder(source, file.name, file.suffix);
    if (IsFile(from)) replaceFileWithCopy(from, pathInFolder(folder, file.name, file.suffix), file.extraMode);
  }
  String program = pathInFolder(folder, state.appName);
  replaceFileWithCopy(GetModulePath(), program, kProgramFileMode);
  createDesktopShortcut(state.title, program);
}

}  // namespace

bool cacheCopyRunning() {
  LauncherGlobals& globals = GetLauncherGlobals();
  return (sCopyRunning.load() || globals.copyWorker.IsStarted()) && globals.copyDone.load() == 0;
}

void copyWorker() {
  sCopyRunning.store(true);
  LauncherGlobals& globals = GetLauncherGlobals();
  String folder = installFolder();
  String source = virtualizedFolder(folder);
  if (folder != globals.startDirectory && globals.startDirectory == source) CopyFromVirtualizedFolder(folder, source);
  globals.copyDone.store(1);
  sCopyRunning.store(false);
}

}  // namespace Nivra
