#include "Launcher/Hall/HallInstaller.h"

#include "Common/Log.h"
#include "Launcher/LauncherState.h"
#include "Net/NetState.h"
#include "Platform/FileFunctions.h"
#include "Shell/ProgramCheck.h"

namespace Nivra {

void startHallDownloadForMode() {
  const LauncherState& state = GetLauncherState();
  if (state.mcType == kMcLauncherPages && !state.hallUrl.IsEmpty())
    startHallDownload(state.hallUrl.Buffer(), kHallInstallerFile);
}

void startHallDownload(Text url, Text fileName) {
  if (url == nullptr || url[0] == 0) return;
  // A file left by an earlier run is never what this download brings.
  DeleteFile(fileName);
  PrintMessage(u"[MC] Start download hall from %ls", url);
  startSlotDownload(GetLauncherNetState().hall, url, fileName);
}

void runHallInstaller() {
  HallDownloadSlot& slot = GetLauncherNetState().hall;
  if (!pollHallDownload(slot)) return;
  slot.buffer.Clear();  // on disk now
  LauncherState& state = GetLauncherState();
  state.hallUrl = String();
  // The launcher does not wait for the installer nor look at the result; a
  // refused file is logged and deleted by the check.
  startCheckedProgram(kHallInstallerFile, state.hallArgs.Buffer(), u"");
}

}  // namespace Nivra
