// The install folder, its marker, the choice by free space, the working
// folder of start-up, "mc.cfg" and "mcconfig.ini", on real files in a
// temporary profile.
#include "Common/Log.h"
#include "Launcher/Install/InstallFolders.h"
#include "Platform/Directories.h"
#include "Platform/ProcessInfo.h"
#include "Shell/Registry.h"
#include "InstallTestSupport.h"

namespace NivraTest {
namespace {

using namespace Nivra;

TEST_F(InstallTest, MarkerNamesTheInstallFolderOnlyWhenItIsAnExistingFolder) {
  GetLauncherState().appName = u"vurn";
  fs::path elsewhere = root / "games" / "vurn";
  fs::create_directories(elsewhere);
  const struct {
    const char* what;
    std::string marker;  // bytes; empty: no marker file
    fs::path expected;
  } cases[] = {
      {"no marker", "", DefaultFolder("vurn")},
      {"marker names a folder", MarkerBytes(elsewhere.string()), elsewhere},
      {"marker with a line end", MarkerBytes(elsewhere.string() + "\r\n"), DefaultFolder("vurn")},
      {"marker names a deleted folder", MarkerBytes((root / "gone").string()), DefaultFolder("vurn")},
  };
  for (const auto& c : cases) {
    fs::remove(Marker("vurn"));
    if (!c.marker.empty()) WriteBytes(Marker("vurn"), c.marker);
    EXPECT_EQ(Narrow(installFolder()), c.expected.string()) << c.what;
  }
  EXPECT_FALSE(fs::exists(root / "gone"));  // nothing is created

  GetLauncherState().useCurrentPath = 1;
  EXPECT_EQ(Narrow(installFolder()), work.string());
}

TEST_F(InstallTest, ChoiceByFreeSpaceIsWrittenToTheMarker) {
  // Two real volumes with different free space: the one with less is "c:",
  // the other "f:"; the drives between are absent from the table.
  fs::path disk = root / "disk";
  fs::path memory = "/dev/shm";
  fs::create_directories(disk);
  uint64_t diskFree = GetFreeDiskSpace(EngineText(disk)) / 1048576;
  uint64_t memoryFree = GetFreeDiskSpace(EngineText(memory)) / 1048576;
  ASSERT_NE(diskFree / 1024, memoryFree / 1024) << "the test needs two volumes of different free space";
  fs::path small = diskFree < memoryFree ? disk : memory;
  fs::path large = diskFree < memoryFree ? memory : disk;
  uint32_t between = uint32_t((diskFree + memoryFree) / 2);
  setenv("NIVRA_DRIVES", ("c:=" + small.string() + ";f:=" + large.string()).c_str(), 1);
  ReloadDriveTable();

  const struct {
    const char* what;
    uint32_t megabytes;
    fs::path expected;
  } cases[] = {
      {"c: has room: the profile's folder, wherever the profile lies", 0, DefaultFolder("vurn")},
      {"only f: has room", between, large / "nivra" / "vurn"},
      {"no drive has room", 0xFFFFFFFFu, DefaultFolder("vurn")},
  };
  for (const auto& c : cases) {
    fs::remove(Marker("vurn"));
    EXPECT_EQ(Narrow(chooseInstallFolder(u"vurn", c.megabytes)), c.expected.string()) << c.what;
    EXPECT_EQ(ReadBytes(Marker("vurn")), MarkerBytes(c.expected.string())) << c.what;
  }
  fs::remove_all(large / "nivra");

  // A marker that names an existing folder is kept and space is not looked at.
  fs::path kept = root / "kept";
  fs::create_directories(kept);
  WriteBytes(Marker("vurn"), MarkerBytes(kept.string()));
  EXPECT_EQ(Narrow(chooseInstallFolder(u"vurn", 0xFFFFFFFFu)), kept.string());
  EXPECT_EQ(ReadBytes(Marker("vurn")), MarkerBytes(kept.string()));
  // Once that folder is gone the choice starts afresh and overwrites it.
  fs::remove_all(kept);
  EXPECT_EQ(Narrow(chooseInstallFolder(u"vurn", 0)), DefaultFolder("vurn").string());
  EXPECT_EQ(ReadBytes(Marker("vurn")), MarkerBytes(DefaultFolder("vurn").string()));
}

TEST_F(InstallTest, WorkingFolderWritesTheMarkerForADataFolderOutsideSystemFolders) {
  GetLauncherState().appName = u"vurn";
  const struct {
    const char* start;
    bool dataFolder;
    bool markerWritten;
  } cases[] = {
      {"games/vurn", true, true},
      {"games/WINDOWS/vurn", true, false},
      {"Program Files/vurn", true, false},
      {"games/programs", true, false},
      {"games/plain", false, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(home / "nivra");
    fs::path start = root / c.start;
    fs::create_directories(start);
    if (c.dataFolder) fs::create_directories(start / "data");
    fs::current_path(start);
    chooseWorkingFolder();
    // The folder chosen before the marker was written is made and entered;
    // the marker takes effect at the next start.
    EXPECT_EQ(fs::current_path(), DefaultFolder("vurn")) << c.start;
    EXPECT_EQ(fs::exists(Marker("vurn")), c.markerWritten) << c.start;
    if (c.markerWritten) {
      EXPECT_EQ(ReadBytes(Marker("vurn")), MarkerBytes((start / "data").string()));
      EXPECT_EQ(Narrow(installFolder()), (start / "data").string());
    }
  }

  // An existing marker is never rewritten, even when it names nothing.
  WriteBytes(Marker("vurn"), MarkerBytes("/nowhere"));
  fs::current_path(root / "games/vurn");
  chooseWorkingFolder();
  EXPECT_EQ(ReadBytes(Marker("vurn")), MarkerBytes("/nowhere"));
}

TEST_F(InstallTest, UseCurrentPathWorksInTheDataFolderBelowTheStartFolder) {
  GetLauncherState().useCurrentPath = 1;
  WriteBytes(work / "data" / "mc.cfg", "mclog\n");
  EXPECT_EQ(Narrow(installFolder()), work.string());
  chooseWorkingFolder();
  EXPECT_EQ(fs::current_path(), work / "data");
  EXPECT_EQ(Narrow(installFolder()), (work / "data").string());
  EXPECT_EQ(Narrow(readMcConfigLine()), "mclog");
  EXPECT_FALSE(fs::exists(home / "nivra"));  // no marker with useCurrentPath
}

TEST_F(InstallTest, AutoStartWritesTheRunValueOnlyWhenAsked) {
  LauncherState& state = GetLauncherState();
  state.title = u"Vurn Online";
  fs::path entry = home / ".config" / "autostart" / "Vurn Online.desktop";
  applyAutoStart();
  EXPECT_FALSE(fs::exists(entry));
  state.appAutoStart = 1;
  applyAutoStart();
  state.appAutoStart = 0;
  EXPECT_NE(ReadBytes(entry).find("Exec=\"" + Narrow(GetModulePath()) + "\""), std::string::npos);
  RegistryKey run;
  String value;
  ASSERT_TRUE(run.Open(RegistryRoot::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run"));
  ASSERT_TRUE(run.GetString(u"Vurn Online", value));
  EXPECT_EQ(Narrow(value), "\"" + Narrow(GetModulePath()) + "\"");
}

TEST_F(InstallTest, McConfigFirstLineSwitchesTheLog) {
  const struct {
    const char* what;
    std::string bytes;
    std::string line;
  } lines[] = {
      {"missing", "", ""},
      {"blank lines first", "\r\n\n  mclog noautoupgrade\r\nsecond", "mclog noautoupgrade"},
      {"UTF-16 with byte order mark", std::string("\xFF\xFE", 2) + MarkerBytes("x mclog\r\ny"), "x mclog"},
  };
  for (const auto& c : lines) {
    fs::remove(work / "mc.cfg");
    if (!c.bytes.empty()) WriteBytes(work / "mc.cfg", c.bytes);
    EXPECT_EQ(Narrow(readMcConfigLine()), c.line) << c.what;
  }

  std::string tag = "mc" + std::to_string(CurrentProcessId());
  fs::path trace = work / (Narrow(GetProgramName()) + "-" + tag + "-[Trace].log");
  // Without "mclog" (the switch is case-sensitive) nothing changes.
  applyLogSwitch(u"MCLOG");
  EXPECT_EQ(gEngineCore->messageSink, &CaptureTrace);
  EXPECT_FALSE(fs::exists(trace));
  // "[NIVRA-DEBUG]" must be "YES" exactly to choose the console.
  setenv("[NIVRA-DEBUG]", "yes", 1);
  applyLogSwitch(u"mclog");
  EXPECT_TRUE(fs::exists(trace));
  ASSERT_NE(gEngineCore->closeLogs, nullptr);
  gEngineCore->closeLogs();
  setenv("[NIVRA-DEBUG]", "YES", 1);
  applyLogSwitch(u"noautoupgrade mclog");
  EXPECT_EQ(gEngineCore->messageSink, &ConsoleSink);
  EXPECT_EQ(gEngineCore->errorSink, &ConsoleSink);
}

TEST_F(InstallTest, BossKeySettingsRoundTripAndAShortFileChangesNothing) {
  LauncherState& state = GetLauncherState();
  state.bossHotkey = 0x341;  // control+alt+A
  state.bossKeyEnabled = 1;
  WriteBytes(work / "mcconfig.ini", "old");
  saveBossKeySettings();
  EXPECT_EQ(ReadBytes(work / "mcconfig.ini"), std::string("\x41\x03\x00\x00\x01\x00\x00\x00", 8));
  state.bossHotkey = 0;
  state.bossKeyEnabled = 0;
  loadBossKeySettings();
  EXPECT_EQ(state.bossHotkey, 0x341);
  EXPECT_EQ(state.bossKeyEnabled, 1);

  WriteBytes(work / "mcconfig.ini", std::string("\xFF\xFF\xFF\xFF\x01\x00\x00", 7));
  loadBossKeySettings();
  EXPECT_EQ(state.bossHotkey, 0x341);
  WriteBytes(work / "mcconfig.ini", std::string("\xFE\xFF\xFF\xFF\x02\x09\x09\x09", 8));
  loadBossKeySettings();
  EXPECT_EQ(state.bossHotkey, -2);  // signed
  EXPECT_EQ(state.bossKeyEnabled, 2);
}

}  // namespace
}  // namespace NivraTest
