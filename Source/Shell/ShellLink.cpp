#include "Shell/ShellLink.h"

#include "Common/CommandLine.h"
#include "Common/String.h"
#include "Common/Utf8Text.h"
#include "Shell/DesktopEntry.h"
#include "Shell/ProcessStart.h"

namespace Nivra {

namespace {

constexpr mode_t kLauncherMode = 0755;

bool EndsWithLnk(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& ch : end) ch = char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  return end == ".lnk";
}

std::string NameWithoutExtension(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// An optional path: empty stays empty, anything else must convert.
bool OptionalSystemPath(Text path, std::string& out) {
  out.clear();
  if (path == nullptr || *path == 0) return true;
  out = SystemPathOf(path);
  return !out.empty();
}

}  // namespace

std::string ShellLinkFilePath(Text linkPath) {
  std::string path = SystemPathOf(linkPath);
  if (EndsWithLnk(path)) path.replace(path.size() - 4, 4, ".desktop");
  return path;
}

int writeShellLink(Text target, Text workingFolder, Text linkPath, Text description, Text arguments,
                   Text iconPath) {
  std::string file = ShellLinkFilePath(linkPath);
  DesktopEntry entry;
  std::string program = SystemPathOf(target);
  if (file.empty() || program.empty()) return 0;
  if (!OptionalSystemPath(workingFolder, entry.workingFolder) || !OptionalSystemPath(iconPath, entry.icon)) return 0;
  entry.name = NameWithoutExtension(file);
  entry.comment = ToUtf8(description);
  entry.command.push_back(program);
  for (const String& argument : ParseCommandLine(arguments)) entry.command.push_back(ToUtf8(argument));
  return WriteDesktopEntryFile(file, FormatDesktopEntry(entry, false), kLauncherMode) ? 1 : 0;
}

}  // namespace Nivra
