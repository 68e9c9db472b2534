#include "Shell/RunAtLogon.h"

#include "Common/String.h"
#include "Common/StringFormatter.h"
#include "Common/Utf8Text.h"
#include "Shell/DesktopEntry.h"
#include "Shell/ProcessStart.h"
#include "Shell/Registry.h"
#include "Shell/SafeFileName.h"
#include "Shell/UserFolders.h"

namespace Nivra {

const char16_t kRunKeyPath[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

constexpr mode_t kEntryMode = 0644;

bool WriteRunValue(Text path, Text valueName) {
  RegistryKey key;
  if (!key.Create(RegistryRoot::CurrentUser, kRunKeyPath)) return false;
  return key.SetString(valueName, Format(u"\"%ls\"", path));
}

}  // namespace

std::string AutostartFilePath(Text valueName, Text path) {
  String name = (valueName && *valueName) ? String(valueName) : GetFileName(path, 0);
  std::string file = SafeFileName(name);
  std::string config = ConfigFolderPath();
  if (file.empty() || config.empty()) return std::string();
  return config + "/autostart/" + file + ".desktop";
}

int setRunAtLogon(Text path, Text valueName) {
  std::string program = SystemPathOf(path);
  std::string file = AutostartFilePath(valueName, path);
  if (program.empty() || file.empty() || !WriteRunValue(path, valueName)) return 0;
  DesktopEntry entry;
  entry.name = (valueName && *valueName) ? ToUtf8(valueName) : ToUtf8(GetFileName(path, 0));
  entry.command.push_back(program);
  return WriteDesktopEntryFile(file, FormatDesktopEntry(entry, true), kEntryMode) ? 1 : 0;
}

}  // namespace Nivra
