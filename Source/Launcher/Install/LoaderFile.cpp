#include "Launcher/Install/LoaderFile.h"

#include "Common/Compression.h"
#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Launcher/Install/InstallFolders.h"
#include "Platform/ReplacementFile.h"
#include "Launcher/LauncherState.h"
#include "Platform/Directories.h"
#include "Platform/ProgramResources.h"

namespace Nivra {

namespace {

enum class Placed { kMissing, kWritten, kFailed };

String TargetIn(String folder, Text name) {
  folder += u"/";
  folder += GetFileName(name);
  return folder;
}

// Writes the resource name, decompressed when it carries the compression
// header, to target. A resource that is not there writes nothing and logs
// nothing; one that does not decompress is never written half-made.
Placed PlaceResource(Text name, const String& target) {
  MemoryBuffer data;
  if (!LoadResourceData(nullptr, name, data)) return Placed::kMissing;
  if (DecompressBuffer(data) &&
      ReplaceFileBytes(target, data.Data(), uint32_t(data.Size()), kProgramFileMode))
    return Placed::kWritten;
  LogError(u"[MC] Failed to create loader file %ls", target);
  return Placed::kFailed;
}

}  // namespace

void setLoaderFile(Text name, bool force) {
  if (String(name).IsEmpty()) return;
  LauncherState& state = GetLauncherState();
  String folder = installFolder();
  if (state.useCurrentPath) {
    folder += u"/data";
    MakeDirectories(folder);
  }
  String target = TargetIn(folder, name);
  if (IsFile(target) && !force) return;
  if (PlaceResource(name, target) == Placed::kWritten) state.loaderFile = target;
}

void startLoaderFile(Text name) {
  String target = TargetIn(installFolder(), name);
  PlaceResource(name, target);
  GetLauncherState().loaderFile = target;
}

}  // namespace Nivra
