// Watching a game page for its parameters: once a page at a game address has
// completed, the pump's idle routine reads the page's param elements until
// the expected digest and the loader address are there, then configures the
// loader and ends the pump. A page that does not offer them within appTimeout
// milliseconds is reloaded, or given up when it is under a frame address.
#include "Common/Log.h"
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Net/InfoServer.h"
#include "Platform/Clock.h"
#include "Platform/Directories.h"
#include "Platform/Ui/MessageQueue.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// The value of the first parameter with exactly this name; empty when none.
String ParamValue(const std::vector<TagParam>& params, Text name) {
  for (const TagParam& param : params)
    if (param.first == name) return param.second;
  return String();
}

// Decimal megabytes (leading digits, held at the largest value); 0 for a
// missing or non-numeric text.
uint32_t Megabytes(const String& text) {
  uint64_t value = 0;
  for (int32_t i = 0; i < text.Length(); ++i) {
    char16_t c = *text.CharAt(i);
    if (c < u'0' || c > u'9') break;
    value = value * 10 + uint64_t(c - u'0');
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return uint32_t(value);
}

// The parameters are there: start the info query, configure the loader and
// the game folder, and leave the pump for showGame.
void TakeParams(WebWindow* page, const std::vector<TagParam>& params, const String& digest, const String& url) {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  globals.gameStage = kStageParameters;
  String address = pageAddress(page);
  const InfoServerSettings& info = state.infoServer;
  // The plugin setup program follows the info answer; without an info query
  // its download starts here.
  if (!info.queryTemplate.IsEmpty())
    startServerInfoQuery(GetLauncherNetState(), info.queryTemplate, info.keyName1, info.keyName2, address,
                         info.signTemplate);
  else
    downloadSetupProgram(state.pluginSetupUrl.Buffer());
  if (!IsFile(state.loaderFile)) {
    PrintMessage(u"[MC] Use remote loader: %ls, %ls", url, digest);
    configureLoader(url, digest);
  } else {
    PrintMessage(u"[MC] Use local loader: %ls", state.loaderFile);
    configureLoader(String(kLocalLoaderSource) + state.loaderFile, u"");
  }
  uint32_t megabytes = Megabytes(ParamValue(params, u"size"));
  chooseGameFolder(state.appName, megabytes != 0 ? megabytes : uint32_t(state.appSize), state.useCurrentPath != 0);
  for (const TagParam& param : params)
    if (param.first.StartsWith(u"param", 1)) addSetupParam(param.second, param.first);
  globals.gamePage = page;
  PostQuitMessage(0);
}

// No parameters yet: after appTimeout milliseconds reload the page, or give
// up on a page under a frame address.
void WaitOrRefresh(WebWindow* page) {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  uint32_t now = GetTickMilliseconds();
  if (globals.paramsWaitStart == 0) {
    globals.paramsWaitStart = now != 0 ? now : 1;
    return;
  }
  if (now - globals.paramsWaitStart <= uint32_t(state.appTimeout)) return;
  globals.paramsWaitStart = 0;
  String address = pageAddress(page);
  PrintMessage(u"[MC] Timeout of getting game param, refresh %ls", address);
  if (startsWithAny(address, state.frameUrls)) globals.gameStage = kStageNone;
  else refreshPage(page->host);
}

}  // namespace

int32_t gameParamWatch(uint32_t) {
  LauncherGlobals& globals = GetLauncherGlobals();
  if (globals.gameStage != kStageGamePage) return 1;
  WebWindow* page = GetLauncherState().pageList.findLauncherPage();
  if (page == nullptr) return 1;
  std::vector<TagParam> params = readTagParams(page, u"param");
  if (params.size() > 1) {
    String digest = ParamValue(params, u"libmd5");
    String url = ParamValue(params, u"liburl");
    if (!digest.IsEmpty() && !url.IsEmpty()) {
      TakeParams(page, params, digest, url);
      return 1;
    }
  }
  // Parameters without the digest or the loader address count as none: such
  // a page is reloaded after the time-out like a page that offers nothing.
  WaitOrRefresh(page);
  return 1;
}

}  // namespace Nivra
