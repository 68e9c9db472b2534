// Configuration of the game loader: where the module comes from, the game
// folder it is kept in, and the setup parameters handed to it after create.
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Launcher/Install/InstallFolders.h"
#include "Platform/Directories.h"

namespace Nivra {

void configureLoader(Text source, Text expectedDigest) {
  GameLoader& loader = GetGameLoader();
  loader.source = source;
  loader.source.Trim(u"\t");
  loader.expectedDigest = expectedDigest ? expectedDigest : u"";
}

void chooseGameFolder(Text appName, uint32_t megabytes, bool useCurrentDirectory) {
  String folder;
  if (TextLength(appName) == 0 || useCurrentDirectory) folder = GetCurrentDirectory();
  else folder = chooseInstallFolder(GetFileName(appName), megabytes);
  MakeDirectories(folder);
  SetCurrentDirectory(folder);
  // The folder as the system names it once it is current (a link resolved,
  // a relative name made whole).
  String current = GetCurrentDirectory();
  if (!current.IsEmpty() && current.NotEquals(folder)) folder = current;
  GetGameLoader().loaderPath = folder + u"\\nivra3d.lod";
}

void addSetupParam(Text text, Text name) {
  GameLoader& loader = GetGameLoader();
  String whole(text);
  int32_t equals = whole.SearchChar(u'=');
  if (equals < 0) {
    loader.setupNames.Append(String(name));
    loader.setupValues.Append(whole);
  } else {
    loader.setupNames.Append(whole.SubString(0, equals));
    loader.setupValues.Append(whole.SubString(equals + 1));
  }
  if (loader.setupNames.Last().Equals(u"cdnip")) {
    loader.alternateHosts.Clear();
    Split(loader.setupValues.Last(), loader.alternateHosts, u"|", u" \t");
  }
}

}  // namespace Nivra
