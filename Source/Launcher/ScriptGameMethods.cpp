// The `_launcher` methods that choose how the game starts and name the
// operator's services. Most only record a setting in LauncherState that the
// launcher acts on after the configuration script; setLoader and startLoader
// place the built-in loader module at once.
#include "Common/Log.h"
#include "Launcher/Hall/HallClient.h"
#include "Launcher/Install/LoaderFile.h"
#include "Launcher/Install/PreloadPack.h"
#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Script/ScriptTrampolines.h"
#include "Shell/Registry.h"

namespace Nivra {

namespace {

using Self = NivraLauncher;

LauncherState& State() { return GetLauncherState(); }

void AppendNonEmpty(Array<String>& list, std::initializer_list<Text> texts) {
  for (Text text : texts)
    if (text != nullptr && text[0] != 0) list.Append(String(text));
}

void SetIfNotEmpty(String& field, Text text) {
  if (text != nullptr && text[0] != 0) field = text;
}

void StartGame(Self*, Text url) {
  State().mcType = kMcGameAddress;
  State().gameAddress = url;
}

void SetLoader(Self*, Text name, bool force) { setLoaderFile(name, force); }

void StartLoader(Self*, Text name, Text p1, Text p2, Text p3, Text p4, Text p5, Text p6, Text p7, Text p8, Text p9) {
  State().mcType = kMcLocalLoader;
  startLoaderFile(name);
  AppendNonEmpty(State().loaderParams, {p1, p2, p3, p4, p5, p6, p7, p8, p9});
}

void SetFrameURLs(Self*, Text url1, Text url2, Text url3, Text url4) {
  AppendNonEmpty(State().frameUrls, {url1, url2, url3, url4});
}

void SetQuietURLs(Self*, Text url1, Text url2, Text url3, Text url4) {
  AppendNonEmpty(State().quietUrls, {url1, url2, url3, url4});
}

void SetExitURL(Self*, Text url) { SetIfNotEmpty(State().exitAddress, url); }
void SetKickFunc(Self*, Text name) { SetIfNotEmpty(State().kickFunction, name); }
void SetupPlugin(Self*, Text url) { State().pluginSetupUrl = url; }

void CheckMC(Self*, Text url, Text md5url) {
  State().mcUrl = url;
  State().mcMd5Url = md5url;
}

void ReportChannel(Self*, Text url) { State().reportUrl = url; }

void SetInfoServer(Self*, Text queryTemplate, Text key1, Text key2, Text resultKey, Text successValue,
                   Text signTemplate) {
  InfoServerSettings& info = State().infoServer;
  info.queryTemplate = queryTemplate;
  info.keyName1 = key1;
  info.keyName2 = key2;
  info.resultKey = resultKey;
  info.successValue = successValue;
  info.signTemplate = signTemplate;
}

// The hall installer is fetched after the script only when the hall's
// registry key is missing (the hall is not installed).
void Download(Self*, Text url, Text arguments, Text registryKey) {
  if (RegistryKeyExists(RegistryRoot::CurrentUser, registryKey)) return;
  State().hallUrl = url;
  State().hallArgs = arguments;
}

bool CreateMorvelClient(Self*, Text name) { return createMorvelClient(name); }

bool InstallPreloadPack(Self*, Text folder) { return installPreloadPack(folder); }

}  // namespace

void RegisterLauncherGameMethods(IScriptManager* manager) {
  BindMethod(manager, "startGame", &StartGame);
  BindMethod(manager, "setLoader", &SetLoader);
  BindMethod(manager, "startLoader", &StartLoader);
  BindMethod(manager, "setFrameURLs", &SetFrameURLs);
  BindMethod(manager, "setQuietURLs", &SetQuietURLs);
  BindMethod(manager, "setExitURL", &SetExitURL);
  BindMethod(manager, "setKickFunc", &SetKickFunc);
  BindMethod(manager, "setupPlugin", &SetupPlugin);
  BindMethod(manager, "checkMC", &CheckMC);
  BindMethod(manager, "reportChannel", &ReportChannel);
  BindMethod(manager, "setInfoServer", &SetInfoServer);
  BindMethod(manager, "download", &Download);
  BindMethod(manager, "createMorvelClient", &CreateMorvelClient);
  BindMethod(manager, "installPreloadPack", &InstallPreloadPack);
}

}  // namespace Nivra
