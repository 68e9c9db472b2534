// MSG_SETUPPLUGIN, the plugin offer's button: starts the plugin setup program
// (the downloaded "nivrasetup.exe", or the launcher itself with "/regserver")
// elevated, and shows the notice that it runs.
#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/LauncherState.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Ui/MessageQueue.h"
#include "Shell/PublisherSignature.h"
#include "Shell/ShellExecute.h"
#include "Shell/ShellSettings.h"
#include "Window/FrameWindow.h"

namespace Nivra {

namespace {

constexpr char16_t kSetupProgram[] = u"nivrasetup.exe";
constexpr uint32_t kOfferSlot = 4;
constexpr uint32_t kSetupStartedSlot = 5;

// A downloaded program runs with raised rights only when the maker signed it.
bool SignedByMaker(Text path) {
  return verifyFileSignature(path) && IsPublisherName(GetShellSettings(), signerName(path).Buffer());
}

bool StartSetup() {
  if (GetLauncherState().pluginSetupUrl.IsEmpty()) return runElevated(GetModulePath().Buffer(), u"/regserver") != 0;
  if (!SignedByMaker(kSetupProgram)) {
    PrintMessage(u"[MC] %ls is not signed by the game's maker, not started", kSetupProgram);
    return false;
  }
  return runElevated(kSetupProgram, u"-s") != 0;
}

}  // namespace

void runPluginSetup() {
  HideFrameSlot(kOfferSlot);
  FrameWindow* notice = FrameInSlot(kSetupStartedSlot);
  if (StartSetup() && notice != nullptr) ShowPaintFocus(notice->hwnd);
  else PostQuitMessage(0);
}

}  // namespace Nivra
