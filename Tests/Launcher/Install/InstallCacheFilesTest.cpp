// The cache clean, the copy out of the browser's virtualized folder, the
// program copy and the desktop shortcut, on real files and real copies of
// the running program.
#include <fcntl.h>

#include <set>

#include "Launcher/Install/InstallFolders.h"
#include "Platform/File.h"
#include "Platform/ProcessInfo.h"
#include "InstallTestSupport.h"

namespace NivraTest {
namespace {

using namespace Nivra;

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string Program() { return Narrow(GetModulePath()); }

TEST_F(InstallTest, CacheCleanDeletesTheGameFilesAndOlderLoadersButKeepsTheLocalLoader) {
  const struct {
    const char* appName;
    bool localLoader;
    std::set<std::string> files;
    std::set<std::string> left;
  } cases[] = {
      {"vurn",
       false,
       {"nivra3d.lod", "nivra3d.fob", "nivramclient.tmp", "nivranotifier.exe", "vurn.foc", "vurn.fod", "VURN_old.LOD",
        "vurn2.fod", "vurn.foc.bak", "old_vurn.fod", "vurn.exe", "install.inf", "vurnlod"},
       {"vurn.foc.bak", "old_vurn.fod", "vurn.exe", "install.inf", "vurnlod", "vurn9.lod"}},
      // A loader placed by the script survives, also when its name is one the walk deletes.
      {"vurn", true, {"nivra3d.lod", "vurn.lod", "vurn2.lod"}, {"nivra3d.lod", "vurn.lod", "vurn9.lod"}},
      // Without a name only ".foc" and ".fod" go, and the walk deletes nothing.
      {"", false, {".foc", ".fod", "x.lod", "nivra3d.lod"}, {"x.lod", "vurn9.lod"}},
  };
  for (const auto& c : cases) {
    LauncherState& state = GetLauncherState();
    state.appName = Wide(c.appName).c_str();
    fs::path folder = DefaultFolder(c.appName);
    fs::remove_all(folder);
    for (const std::string& name : c.files) WriteBytes(folder / name, "x");
    fs::create_directories(folder / "vurn9.lod");  // a folder is never deleted
    if (fs::exists(folder / "nivra3d.fob")) fs::permissions(folder / "nivra3d.fob", fs::perms::owner_read);
    state.loaderFile = c.localLoader ? EngineText(folder / "vurn.lod") : String();
    cleanGameCache();
    EXPECT_EQ(Names(folder), c.left) << c.appName;
  }
}

class CacheCopyTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    LauncherState& state = GetLauncherState();
    state.appName = u"vurn";
    state.title = u"Vurn Online";
    state.shortcutEnabled = 1;
    folder = DefaultFolder("vurn");
    source = home / "AppData/Local/Microsoft/Windows/Temporary Internet Files/Virtualized" /
             folder.relative_path();
    for (const char* name : {"install.inf", "nivra3d.lod", "nivra3d.fob", "vurn.foc", "vurn.fod", "other.txt"})
      WriteBytes(source / name, std::string("from the store: ") + name);
  }
  void StartIn(const fs::path& start) {
    GetLauncherGlobals().startDirectory = EngineText(start);
    fs::current_path(start);
  }
  fs::path folder, source;
};

TEST_F(CacheCopyTest, StartedInTheVirtualizedFolderCopiesTheGameFilesAndTheProgram) {
  WriteBytes(folder / "nivra3d.lod", "old module");
  StartIn(source);
  copyWorker();
  EXPECT_EQ(GetLauncherGlobals().copyDone.load(), 1);
  for (const char* name : {"install.inf", "nivra3d.lod", "nivra3d.fob", "vurn.foc", "vurn.fod"})
    EXPECT_EQ(ReadBytes(folder / name), std::string("from the store: ") + name);
  EXPECT_FALSE(fs::exists(folder / "other.txt"));
  EXPECT_TRUE(ReadBytes(folder / "vurn") == ReadBytes(Program()));
  EXPECT_TRUE(IsExecutable(folder / "vurn"));
  EXPECT_EQ(TemporaryFiles(folder), 0);
  std::string link = ReadBytes(desktop / "Vurn Online.desktop");
  EXPECT_NE(link.find("Exec=\"" + (folder / "vurn").string() + "\""), std::string::npos) << link;
  EXPECT_NE(link.find("Path=" + folder.string()), std::string::npos) << link;
}

TEST_F(CacheCopyTest, StartedAnywhereElseCopiesNothing) {
  for (const fs::path& start : {folder, work, source.parent_path()}) {
    fs::remove_all(folder);
    fs::create_directories(start);
    StartIn(start);
    GetLauncherGlobals().copyDone = 0;
    copyWorker();
    EXPECT_EQ(GetLauncherGlobals().copyDone.load(), 1) << start;
    EXPECT_FALSE(fs::exists(folder / "nivra3d.lod")) << start;
    EXPECT_FALSE(fs::exists(desktop / "Vurn Online.desktop")) << start;
  }
}

// The copy is interrupted at every write of the game files in turn (the
// marker copy, five writes of the module, one of each data file; the program
// copy after them has a test of its own): every file is old or new, never
// half-written, and no temporary file stays. The old module stays whole for a
// game that has it mapped.
TEST_F(CacheCopyTest, InterruptedCopyLeavesEveryGameFileWhole) {
  std::string module(300000, 'm');
  WriteBytes(source / "nivra3d.lod", module);
  StartIn(source);
  const char* files[] = {"install.inf", "nivra3d.lod", "nivra3d.fob", "vurn.foc", "vurn.fod"};
  for (bool tear : {false, true}) {
    for (int64_t n = 1; n <= 10; ++n) {
      for (const char* name : files) WriteBytes(folder / name, "old");
      SetWriteFault(n, tear);
      copyWorker();
      ClearWriteFault();
      for (const char* name : files) {
        std::string now = ReadBytes(folder / name);
        std::string copied = ReadBytes(source / name);
        EXPECT_TRUE(now == "old" || now == copied) << name << " at write " << n;
      }
      EXPECT_EQ(ReadBytes(folder / "nivra3d.lod") == module, n > 6) << n;
      EXPECT_EQ(TemporaryFiles(folder), 0) << n;
    }
  }
}

TEST_F(InstallTest, ProgramCopyIsReplacedWholeAndKeepsRunning) {
  LauncherState& state = GetLauncherState();
  state.appName = u"vurn";
  state.title = u"Vurn";
  fs::path copy = work / fs::path(Program()).filename();

  // Without createShortcut the copy is made but no shortcut.
  installProgramCopy();
  EXPECT_TRUE(ReadBytes(copy) == ReadBytes(Program()));
  EXPECT_TRUE(IsExecutable(copy));
  EXPECT_FALSE(fs::exists(desktop / "Vurn.desktop"));

  // An older copy that is open (as a running program's file is) keeps its
  // bytes for its user; the name gets the new program.
  state.shortcutEnabled = 1;
  WriteBytes(copy, "older launcher");
  fs::permissions(copy, fs::perms::owner_read);  // not even writable
  int running = ::open(copy.c_str(), O_RDONLY);
  ASSERT_GE(running, 0);
  // Interrupted at the first, a middle and the last write: nothing changes.
  SetWriteFault(0);
  installProgramCopy();
  int64_t writes = GetWriteCount();
  ClearWriteFault();
  WriteBytes(copy, "older launcher");
  fs::remove(desktop / "Vurn.desktop");
  ASSERT_GT(writes, 2);
  for (int64_t n : {int64_t(1), writes / 2, writes}) {
    SetWriteFault(n, true);
    installProgramCopy();
    ClearWriteFault();
    EXPECT_EQ(ReadBytes(copy), "older launcher") << n;
    EXPECT_EQ(TemporaryFiles(work), 0) << n;
  }
  EXPECT_FALSE(fs::exists(desktop / "Vurn.desktop"));  // only after a successful copy
  installProgramCopy();
  EXPECT_TRUE(ReadBytes(copy) == ReadBytes(Program()));
  EXPECT_TRUE(IsExecutable(copy));
  char old[15] = {};
  EXPECT_EQ(::pread(running, old, 14, 0), 14);
  EXPECT_STREQ(old, "older launcher");
  ::close(running);
  EXPECT_TRUE(fs::exists(desktop / "Vurn.desktop"));

  // Equal bytes: nothing is written.
  fs::remove(desktop / "Vurn.desktop");
  SetWriteFault(0);
  installProgramCopy();
  EXPECT_EQ(GetWriteCount(), 0);
  ClearWriteFault();
  EXPECT_FALSE(fs::exists(desktop / "Vurn.desktop"));
}

TEST_F(InstallTest, ShortcutNeedsCreateShortcutAndIsNamedByTheNamesFilePart) {
  LauncherState& state = GetLauncherState();
  state.appName = u"vurn";
  EXPECT_EQ(createDesktopShortcut(u"Vurn", u""), 0);
  EXPECT_TRUE(fs::is_empty(desktop));

  state.shortcutEnabled = 1;
  const struct {
    const char16_t* name;
    const char* file;
  } cases[] = {
      {u"Vurn Online", "Vurn Online.desktop"},
      {u"", "vurn.desktop"},
      {u"c:\\Games\\Vurn.exe", "Vurn.desktop"},
      {u"games/vurn.old.exe", "vurn.old.desktop"},
      {u"d:setup", "setup.desktop"},
      {u".hidden.exe", "%2Ehidden.desktop"},
      {u".hidden", nullptr},  // nothing is left of the name
  };
  for (const auto& c : cases) {
    fs::remove_all(desktop);
    if (c.file == nullptr) {
      EXPECT_EQ(createDesktopShortcut(c.name, u""), 0);
      EXPECT_FALSE(fs::exists(desktop));
      continue;
    }
    EXPECT_EQ(createDesktopShortcut(c.name, u""), 1) << c.file;
    EXPECT_EQ(Names(desktop), std::set<std::string>{c.file});
    std::string link = ReadBytes(desktop / c.file);
    EXPECT_NE(link.find("Exec=\"" + Program() + "\""), std::string::npos) << link;
    EXPECT_NE(link.find("Path=" + DefaultFolder("vurn").string()), std::string::npos) << link;
  }
}

}  // namespace
}  // namespace NivraTest
