#include "Common/Log.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Net/NetState.h"
#include "Platform/Directories.h"

namespace Nivra {

void downloadSetupProgram(Text url) {
  if (url == nullptr || url[0] == 0) return;
  if (IsFile(kPluginSetupProgram)) {
    PrintMessage(u"[MC] Plugin file exists %ls", kPluginSetupProgram);
    return;
  }
  PrintMessage(u"[MC] Start download plugin from %ls", url);
  startSlotDownload(GetLauncherNetState().main, url, kPluginSetupProgram, _NET_KIND_PLUGIN_SETUP);
}

}  // namespace Nivra
