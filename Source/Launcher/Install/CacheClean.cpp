// Cleaning the game's cache in the install folder.
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/LauncherState.h"
#include "Platform/Enumerate.h"
#include "Platform/FileAttributes.h"
#include "Platform/FileFunctions.h"

namespace Nivra {

namespace {

struct CleanWalk {
  String folder;
  String appName;
  String keep;  // the local loader the script placed
};

void DeleteInFolder(const String& folder, Text name) {
  String path = folder;
  path += u"/";
  path += name;
  SetNormalAttributes(path);
  DeleteFile(path);
}

// Older loader and data files: "<appName>*.lod" and "<appName>*.fod", names
// and extensions compared without regard to A-Z case.
bool IsOldGameFile(Text name, const String& appName) {
  if (appName.IsEmpty()) return false;
  for (int32_t i = 0; i < appName.Length(); ++i)
    if (name[i] == 0 || FoldLower(name[i]) != FoldLower(appName.Buffer()[i])) return false;
  String extension = String(name);
  int32_t dot = extension.SearchCharReverse(u'.');
  if (dot < 0) return false;
  extension.Remove(0, dot + 1);
  return extension.EqualsIgnoreCase(u"lod") || extension.EqualsIgnoreCase(u"fod");
}

void CleanEntry(Text name, void* context, void*) {
  auto* walk = static_cast<CleanWalk*>(context);
  if (!IsOldGameFile(name, walk->appName)) return;
  String path = walk->folder;
  path += u"/";
  path += name;
  if (path != walk->keep) DeleteInFolder(walk->folder, name);
}

}  // namespace

void cleanGameCache() {
  LauncherState& state = GetLauncherState();
  CleanWalk walk{installFolder(), state.appName, state.loaderFile};
  walk.folder.TrimRight(u"\\/");
  if (state.loaderFile.IsEmpty()) DeleteInFolder(walk.folder, u"nivra3d.lod");
  for (Text name : {u"nivra3d.fob", u"nivramclient.tmp", u"nivranotifier.exe"}) DeleteInFolder(walk.folder, name);
  for (Text suffix : {u".foc", u".fod"}) DeleteInFolder(walk.folder, Format(u"%ls%ls", state.appName, suffix));
  EnumerateFiles(nullptr, &walk, walk.folder, 0, CleanEntry);
}

}  // namespace Nivra
