// The plugin setup offer at shutdown (skinned window 4) and its button,
// MSG_SETUPPLUGIN: the downloaded "nivrasetup.exe" runs with "-s", or the
// running program itself with "/regserver", and the notice that setup runs
// (window 5) shows. Neither is elevated (Plugins/PluginSetup.h).
#include <fcntl.h>
#include <unistd.h>

#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Plugins/PluginCheck.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Launcher/StopSignals.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Shell/ProcessStart.h"
#include "Shell/ProgramCheck.h"
#include "Window/FrameWindow.h"
#include "Window/MessagePump.h"

namespace Nivra {

namespace {

// The running program again, with its plugins installed at start-up and the
// configuration told by "/regserver" to end there. It is started from the
// image this process runs (/proc/self/exe), not by its name, so a file
// replaced meanwhile is never what starts; it needs no publisher check.
bool StartOwnProgram(Text parameters) {
  int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool started = SpawnDescriptorDetached(fd, {ToUtf8(GetModulePath().Buffer()), ToUtf8(parameters)}, "");
  ::close(fd);
  return started;
}

bool StartSetup() {
  const String& url = GetLauncherState().pluginSetupUrl;
  bool started = url.IsEmpty() ? StartOwnProgram(u"/regserver") : startCheckedProgram(kPluginSetupProgram, u"-s", u"");
  if (!started) PrintMessage(u"[MC] Plugin setup not started: %ls", url.IsEmpty() ? u"/regserver" : kPluginSetupProgram);
  return started;
}

}  // namespace

void runPluginSetup() {
  HideFrameSlot(kPluginOfferSlot);
  FrameWindow* notice = FrameInSlot(kPluginSetupNoticeSlot);
  if (StartSetup() && notice != nullptr) ShowPaintFocus(notice->hwnd);
  else PostQuitMessage(0);
}

void offerPluginSetup() {
  FrameWindow* offer = FrameInSlot(kPluginOfferSlot);
  // A stop asked by the system (the session ends) is no choice of the player:
  // the stop watcher would end the offer's pump at once anyway.
  if (GetLauncherGlobals().quitState != kQuitConfirmed || StopRequested() || offer == nullptr || !anyPluginMissing())
    return;
  ShowWindow(offer->hwnd, SW_SHOW);
  UpdateWindow(offer->hwnd);
  if (FrameWindow* launcher = FrameInSlot(0)) pumpMessages(launcher->hwnd, nullptr, nullptr);
}

}  // namespace Nivra
