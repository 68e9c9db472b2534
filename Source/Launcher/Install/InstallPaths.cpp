#include "Launcher/Install/InstallPaths.h"

#include <string>

#include "Common/TextReader.h"
#include "Common/Utf8Text.h"
#include "Platform/ReplacementFile.h"
#include "Platform/Directories.h"
#include "Platform/FileFunctions.h"
#include "Platform/SystemPath.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

constexpr char16_t kVirtualizedStore[] =
    u"/AppData/Local/Microsoft/Windows/Temporary Internet Files/Virtualized";

String Join(Text folder, Text name) {
  String path(folder);
  path += u"/nivra/";
  path += name;
  return path;
}

}  // namespace

String pathInFolder(Text folder, Text name, Text suffix) {
  String path(folder);
  path += u"/";
  path += name;
  path += suffix;
  return path;
}

String defaultInstallFolder(Text name) { return Join(userProfileFolder(), name); }

String installMarkerPath(Text name) {
  String path = defaultInstallFolder(name);
  path += u"/install.inf";
  return path;
}

String driveInstallFolder(char16_t driveLetter, Text name) {
  std::string folder;
  if (!GetDriveFolder(driveLetter, folder)) return String();
  if (folder == "/") folder.clear();  // the root drive: "/nivra/<name>"
  return Join(FromUtf8(folder), name);
}

String virtualizedFolder(Text installFolder) {
  String path = userProfileFolder();
  path += kVirtualizedStore;
  if (installFolder != nullptr && installFolder[0] != u'/') path += u"/";
  path += installFolder;
  return path;
}

String readInstallMarker(Text name) {
  TextReader reader;
  String text;
  if (!LoadTextFile(reader, installMarkerPath(name)) || !reader.ReadRest(text)) return String();
  return IsDirectory(text) ? text : String();
}

int writeInstallMarker(Text name, Text folder) {
  String text(folder);
  return ReplaceFileBytes(installMarkerPath(name), text.Buffer(), uint32_t(text.Length()) * 2, kDataFileMode);
}

}  // namespace Nivra
