// Role 2 of the self-update: the updated program removes the downloaded build
// and carries on as the launcher.
#include "Common/Log.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Update/SelfUpdate.h"
#include "Launcher/Update/UpdateSupport.h"
#include "Platform/Directories.h"
#include "Platform/FileFunctions.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

// How long the finishing "/copy" process may keep its file.
constexpr uint32_t kDeleteLimitMs = 3000;

}  // namespace

void deleteStep(Text path) {
  String target = unquotedPath(path);
  if (target.IsEmpty()) return;
  // Only a downloaded build in the per-application folder is removed: a
  // "/delete" on any other command line deletes nothing.
  if (!isDownloadedProgram(target, userProfileFolder(), GetLauncherState().appName)) {
    PrintMessage(u"[MC] Delete of %ls refused, not a downloaded mc", target);
    return;
  }
  retryFor(kDeleteLimitMs, [&] {
    DeleteFile(target);
    return !IsFile(target);
  });
}

}  // namespace Nivra
