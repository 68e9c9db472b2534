#include "Platform/SystemPath.h"

#include <array>
#include <mutex>

#include "Common/Settings.h"
#include "Common/Utf8Text.h"

namespace Nivra {

namespace {

struct DriveTable {
  std::mutex mutex;
  bool loaded = false;
  std::array<std::string, 26> folders;  // empty: drive absent
  std::array<bool, 26> present{};
};

DriveTable& Drives() {
  static DriveTable table;
  return table;
}

int DriveIndex(char ch) {
  if (ch >= 'a' && ch <= 'z') return ch - 'a';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A';
  return -1;
}

// Keeps "/" as is; cuts trailing "/" from any other folder.
std::string TrimFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Parses "c:=/;d:=/mnt/data"; malformed items are skipped.
void LoadTable(DriveTable& table) {
  table.folders = {};
  table.present = {};
  std::string setting = GetSetting("DRIVES", "c:=/");
  size_t start = 0;
  while (start <= setting.size()) {
    size_t end = setting.find(';', start);
    if (end == std::string::npos) end = setting.size();
    std::string item = setting.substr(start, end - start);
    start = end + 1;
    if (item.size() < 4 || item[1] != ':' || item[2] != '=') continue;
    int index = DriveIndex(item[0]);
    std::string folder = item.substr(3);
    for (char& ch : folder)
      if (ch == '\\') ch = '/';
    if (index < 0 || folder.empty()) continue;
    table.folders[index] = TrimFolder(folder);
    table.present[index] = true;
  }
  table.loaded = true;
}

}  // namespace

void ReloadDriveTable() {
  DriveTable& table = Drives();
  std::lock_guard<std::mutex> guard(table.mutex);
  LoadTable(table);
}

bool GetDriveFolder(char16_t letter, std::string& folder) {
  int index = letter < 128 ? DriveIndex(char(letter)) : -1;
  if (index < 0) return false;
  DriveTable& table = Drives();
  std::lock_guard<std::mutex> guard(table.mutex);
  if (!table.loaded) LoadTable(table);
  if (!table.present[index]) return false;
  folder = table.folders[index];
  return true;
}

bool ToSystemPath(Text path, std::string& out) {
  out.clear();
  if (path == nullptr || path[0] == 0) return false;
  std::string converted = ToUtf8(path);
  for (char& ch : converted)
    if (ch == '\\') ch = '/';

  if (converted.size() >= 2 && converted[1] == ':' && DriveIndex(converted[0]) >= 0) {
    std::string folder;
    if (!GetDriveFolder(char16_t(converted[0]), folder)) return false;
    std::string rest = converted.substr(2);
    if (!rest.empty() && rest[0] != '/') rest.insert(rest.begin(), '/');  // "c:x" is "c:/x"
    if (folder == "/")
      out = rest.empty() ? "/" : rest;
    else
      out = folder + rest;
  } else {
    out = std::move(converted);
  }
  return !out.empty();
}

String FromSystemPath(const char* path) { return FromUtf8(path); }

}  // namespace Nivra
