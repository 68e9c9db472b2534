// The install folder and its choice by free disk space.
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/Install/InstallPaths.h"
#include "Launcher/LauncherState.h"
#include "Platform/Directories.h"

namespace Nivra {

namespace {

constexpr uint64_t kBytesPerMegabyte = 1048576;

// The volume of path has more than megabytes of space free to this user.
bool HasRoom(Text path, uint32_t megabytes) { return GetFreeDiskSpace(path) / kBytesPerMegabyte > megabytes; }

String FolderBySpace(Text name, uint32_t megabytes) {
  if (HasRoom(u"c:", megabytes)) return defaultInstallFolder(name);
  for (char16_t letter = u'd'; letter <= u'z'; ++letter) {
    const char16_t drive[] = {letter, u':', 0};
    String folder = driveInstallFolder(letter, name);
    if (!folder.IsEmpty() && HasRoom(drive, megabytes)) return folder;
  }
  return defaultInstallFolder(name);
}

}  // namespace

String installFolder() {
  LauncherState& state = GetLauncherState();
  if (state.useCurrentPath) return GetCurrentDirectory();
  String marked = readInstallMarker(state.appName);
  return marked.IsEmpty() ? defaultInstallFolder(state.appName) : marked;
}

String chooseInstallFolder(Text name, uint32_t megabytes) {
  String marked = readInstallMarker(name);
  if (!marked.IsEmpty()) return marked;
  String choice = FolderBySpace(name, megabytes);
  writeInstallMarker(name, choice);
  return choice;
}

}  // namespace Nivra
