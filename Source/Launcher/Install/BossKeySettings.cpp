// "mcconfig.ini": the boss key, 8 bytes in the current directory.
//   offset 0  4 bytes  bossHotkey, signed 32-bit little-endian (key code in the
//                      low byte, 0x100 shift, 0x200 control, 0x400 alt)
//   offset 4  1 byte   bossKeyEnabled, 0 off, 1 on
//   offset 5  3 bytes  padding, written as zero, never read
#include <cstring>

#include "Launcher/Install/InstallFolders.h"
#include "Platform/ReplacementFile.h"
#include "Launcher/LauncherState.h"
#include "Platform/File.h"

namespace Nivra {

namespace {

constexpr char16_t kBossKeyFile[] = u"mcconfig.ini";
constexpr uint32_t kBossKeyFileSize = 8;

}  // namespace

void loadBossKeySettings() {
  File file;
  uint8_t bytes[kBossKeyFileSize];
  uint32_t got = 0;
  if (!file.OpenRead(kBossKeyFile) || !file.Read(bytes, kBossKeyFileSize, &got) || got != kBossKeyFileSize) return;
  LauncherState& state = GetLauncherState();
  int32_t hotkey;
  std::memcpy(&hotkey, bytes, sizeof hotkey);
  state.bossHotkey = hotkey;
  state.bossKeyEnabled = bytes[4];
}

// The old file is replaced whole, so a failed save leaves the previous keys.
void saveBossKeySettings() {
  LauncherState& state = GetLauncherState();
  uint8_t bytes[kBossKeyFileSize] = {};
  int32_t hotkey = state.bossHotkey;
  std::memcpy(bytes, &hotkey, sizeof hotkey);
  bytes[4] = uint8_t(state.bossKeyEnabled);
  ReplaceFileBytes(kBossKeyFile, bytes, kBossKeyFileSize, kDataFileMode);
}

}  // namespace Nivra
