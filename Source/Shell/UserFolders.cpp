#include "Shell/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "Common/Utf8Text.h"

namespace Nivra {

namespace {

constexpr size_t kMaxProfileLength = 1023;

std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::string();
  return value;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string XdgBase(const char* variable, const char* fallbackUnderHome) {
  std::string value = AbsoluteVariable(variable);
  if (!value.empty()) return WithoutTrailingSlash(value);
  std::string home = HomeFolderPath();
  return home.empty() ? std::string() : home + fallbackUnderHome;
}

// XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs: a quoted path that is
// absolute or starts with $HOME; anything else is not a usable value.
std::string DesktopFromUserDirs() {
  std::string config = ConfigFolderPath();
  if (config.empty()) return std::string();
  std::ifstream in(config + "/user-dirs.dirs");
  const std::string key = "XDG_DESKTOP_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t end = line.find('"', key.size());
    if (end == std::string::npos) return std::string();
    std::string value = line.substr(key.size(), end - key.size());
    if (value.compare(0, 5, "$HOME") == 0) value = HomeFolderPath() + value.substr(5);
    return value.empty() || value[0] != '/' ? std::string() : WithoutTrailingSlash(value);
  }
  return std::string();
}

}  // namespace

std::string HomeFolderPath() {
  std::string home = AbsoluteVariable("HOME");
  if (home.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr &&
                                                      entry->pw_dir[0] == '/')
      home = entry->pw_dir;
  }
  return WithoutTrailingSlash(home);
}

std::string ConfigFolderPath() { return XdgBase("XDG_CONFIG_HOME", "/.config"); }
std::string DataFolderPath() { return XdgBase("XDG_DATA_HOME", "/.local/share"); }

std::string DesktopFolderPath() {
  std::string desktop = AbsoluteVariable("XDG_DESKTOP_DIR");
  if (desktop.empty()) desktop = DesktopFromUserDirs();
  if (desktop.empty()) {
    std::string home = HomeFolderPath();
    if (!home.empty()) desktop = home + "/Desktop";
  }
  return WithoutTrailingSlash(desktop);
}

String userProfileFolder() {
  String folder = FromUtf8(HomeFolderPath());
  return folder.Length() > int32_t(kMaxProfileLength) ? String() : folder;
}

String LocalAppDataFolder() { return FromUtf8(DataFolderPath()); }
String DesktopFolder() { return FromUtf8(DesktopFolderPath()); }

}  // namespace Nivra
