#include "Common/Log.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Net/NetState.h"
#include "Net/WebTransfer.h"
#include "Platform/Directories.h"

namespace Nivra {

void downloadSetupProgram(Text url) {
  if (url == nullptr || url[0] == 0) return;
  if (IsFile(kPluginSetupProgram)) {
    PrintMessage(u"[MC] Plugin file exists %ls", kPluginSetupProgram);
    return;
  }
  DownloadSlot& slot = GetLauncherNetState().main;
  slot.saveAs = kPluginSetupProgram;
  resetDownloadSlot(slot, _NET_KIND_PLUGIN_SETUP);
  PrintMessage(u"[MC] Start download plugin from %ls", url);
  slot.task = downloadToBuffer(url, &slot.buffer, 0, 0, -1, nullptr, u"", &slot.progress);
}

}  // namespace Nivra
