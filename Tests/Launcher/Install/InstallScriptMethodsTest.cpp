// The `_launcher` game, service and system methods through the real script
// engine. This test program carries two resources, added after linking:
// "nivra3d.lod" (the system's zlib library, a real module) and
// "modules/packed.lod" (the same bytes with the engine's compression header).
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/File.h"
#include "Shell/Registry.h"
#include "InstallTestSupport.h"

namespace NivraTest {
namespace {

using namespace Nivra;

class InstallMethodsTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    RegisterLauncherScripting(manager.get());
    manager->Startup();
  }
  static std::vector<std::string> List(const Array<String>& list) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.Length(); ++i) items.push_back(Narrow(list[i]));
    return items;
  }
  const std::string module = ReadBytes(NIVRA_MODULE_FIXTURE);
};

TEST_F(InstallMethodsTest, SetLoaderPlacesTheBuiltInModuleOnlyWhenMissingOrForced) {
  LauncherState& state = GetLauncherState();
  state.appName = u"vurn";
  fs::path target = DefaultFolder("vurn") / "nivra3d.lod";

  // An existing file without force: untouched, and the game takes its module
  // from the game page.
  WriteBytes(target, "older module");
  EXPECT_TRUE(Bool("return _launcher:setLoader('nivra3d.lod') == _launcher"));
  EXPECT_EQ(ReadBytes(target), "older module");
  EXPECT_TRUE(state.loaderFile.IsEmpty());

  // Forced.
  Run("_launcher:setLoader('nivra3d.lod', true)");
  EXPECT_TRUE(ReadBytes(target) == module);
  EXPECT_TRUE(IsExecutable(target));
  EXPECT_EQ(Narrow(state.loaderFile), target.string());

  // A packed resource is written unpacked, without the folder part of its
  // name; a missing one writes and logs nothing.
  Run("_launcher:setLoader('modules/packed.lod')");
  EXPECT_TRUE(ReadBytes(DefaultFolder("vurn") / "packed.lod") == module);
  state.loaderFile = u"";
  TraceLines().clear();
  Run("_launcher:setLoader('missing.lod', true) _launcher:setLoader('')");
  EXPECT_FALSE(fs::exists(DefaultFolder("vurn") / "missing.lod"));
  EXPECT_TRUE(state.loaderFile.IsEmpty());
  EXPECT_TRUE(TraceLines().empty());

  // With useCurrentPath the module goes to "data" below the current folder.
  state.useCurrentPath = 1;
  Run("_launcher:setLoader('nivra3d.lod')");
  EXPECT_TRUE(ReadBytes(work / "data" / "nivra3d.lod") == module);
  EXPECT_EQ(Narrow(state.loaderFile), (work / "data" / "nivra3d.lod").string());
}

TEST_F(InstallMethodsTest, ForcedLoaderInterruptedAtAnyWriteLeavesTheOldModuleWhole) {
  GetLauncherState().appName = u"vurn";
  fs::path target = DefaultFolder("vurn") / "nivra3d.lod";
  WriteBytes(target, "older module");
  SetWriteFault(0);
  Run("_launcher:setLoader('nivra3d.lod', true)");
  int64_t writes = GetWriteCount();
  ClearWriteFault();
  ASSERT_GE(writes, 2);
  for (bool tear : {false, true}) {
    for (int64_t n = 1; n <= writes; ++n) {
      WriteBytes(target, "older module");
      GetLauncherState().loaderFile = u"";
      TraceLines().clear();
      SetWriteFault(n, tear);
      Run("_launcher:setLoader('nivra3d.lod', true)");
      ClearWriteFault();
      EXPECT_EQ(ReadBytes(target), "older module") << n;
      EXPECT_EQ(TemporaryFiles(target.parent_path()), 0) << n;
      EXPECT_TRUE(GetLauncherState().loaderFile.IsEmpty()) << n;
      EXPECT_TRUE(TraceHas("[MC] Failed to create loader file " + target.string())) << n;
    }
  }
}

TEST_F(InstallMethodsTest, StartLoaderAlwaysPlacesTheModuleAndKeepsNonEmptyParameters) {
  LauncherState& state = GetLauncherState();
  state.appName = u"vurn";
  fs::path target = DefaultFolder("vurn") / "nivra3d.lod";
  WriteBytes(target, "older module");
  Run("_launcher:startLoader('nivra3d.lod', 'server=127.0.0.1', '', 'fullscreen')");
  EXPECT_EQ(state.mcType, kMcLocalLoader);
  EXPECT_TRUE(ReadBytes(target) == module);
  EXPECT_EQ(Narrow(state.loaderFile), target.string());
  EXPECT_EQ(List(state.loaderParams), (std::vector<std::string>{"server=127.0.0.1", "fullscreen"}));

  // A missing resource still names the path; a failed write is logged.
  Run("_launcher:startLoader('missing.lod')");
  EXPECT_EQ(Narrow(state.loaderFile), (DefaultFolder("vurn") / "missing.lod").string());
  fs::remove_all(DefaultFolder("vurn"));
  WriteBytes(DefaultFolder("vurn"), "a file where the folder belongs");
  Run("_launcher:startLoader('nivra3d.lod')");
  EXPECT_TRUE(TraceHas("[MC] Failed to create loader file " + target.string()));
  EXPECT_EQ(Narrow(state.loaderFile), target.string());
  // The last mode set wins.
  Run("_launcher:startGame('http://127.0.0.1/game')");
  EXPECT_EQ(state.mcType, kMcGameAddress);
  EXPECT_EQ(Narrow(state.gameAddress), "http://127.0.0.1/game");
}

TEST_F(InstallMethodsTest, ServiceAndSystemSettingsAreStored) {
  Run("_launcher:setFrameURLs('http://a/', 'http://b/') _launcher:setFrameURLs('', 'http://c/', '', '')"
      " _launcher:setQuietURLs('http://q/')"
      " _launcher:setExitURL('http://exit/') _launcher:setExitURL('')"
      " _launcher:setKickFunc('kick') _launcher:setKickFunc('')"
      " _launcher:setupPlugin('http://setup/') _launcher:checkMC('http://mc/', 'http://mc.md5/')"
      " _launcher:reportChannel('http://report/')"
      " _launcher:setInfoServer('http://info/?skey={skey}&sign={sign}', 'skey', 'sid', 'errno', '0', 'g{skey}im')"
      " _launcher:setCleanCachePrompt('Clean', 'Really?')"
      " _launcher:copyTo('  /opt/vurn/launcher  ')");
  LauncherState& state = GetLauncherState();
  EXPECT_EQ(List(state.frameUrls), (std::vector<std::string>{"http://a/", "http://b/", "http://c/"}));
  EXPECT_EQ(List(state.quietUrls), (std::vector<std::string>{"http://q/"}));
  EXPECT_EQ(Narrow(state.exitAddress), "http://exit/");
  EXPECT_EQ(Narrow(state.kickFunction), "kick");
  EXPECT_EQ(Narrow(state.pluginSetupUrl), "http://setup/");
  EXPECT_EQ(Narrow(state.mcUrl), "http://mc/");
  EXPECT_EQ(Narrow(state.mcMd5Url), "http://mc.md5/");
  EXPECT_EQ(Narrow(state.reportUrl), "http://report/");
  const InfoServerSettings& info = state.infoServer;
  EXPECT_EQ(Narrow(info.queryTemplate), "http://info/?skey={skey}&sign={sign}");
  EXPECT_EQ(Narrow(info.keyName1) + Narrow(info.keyName2) + Narrow(info.resultKey) + Narrow(info.successValue),
            "skeysiderrno0");
  EXPECT_EQ(Narrow(info.signTemplate), "g{skey}im");
  EXPECT_EQ(Narrow(state.cleanPromptCaption), "Clean");
  EXPECT_EQ(Narrow(state.cleanPromptText), "Really?");
  EXPECT_EQ(state.updateRole, kUpdateCopy);
  EXPECT_EQ(Narrow(state.updatePath), "/opt/vurn/launcher");
  Run("_launcher:deleteFile(' /tmp/old launcher ')");
  EXPECT_EQ(state.updateRole, kUpdateDelete);
  EXPECT_EQ(Narrow(state.updatePath), "/tmp/old launcher");

  // The environment reaches the programs the launcher starts.
  Run("_launcher:setEnvironment('NIVRA_INSTALL_TEST', 'on')");
  EXPECT_STREQ(getenv("NIVRA_INSTALL_TEST"), "on");
  Run("_launcher:setEnvironment('NIVRA_INSTALL_TEST', '')");
  EXPECT_EQ(getenv("NIVRA_INSTALL_TEST"), nullptr);

  // The adapter address is six upper-case hexadecimal bytes, or empty.
  std::string mac = Str("return _launcher:getMACAddress()");
  EXPECT_TRUE(mac.empty() || (mac.size() == 17 && mac.find_first_not_of("0123456789ABCDEF:") == std::string::npos))
      << mac;

  // Without a hall library beside this program the link fails and says so.
  EXPECT_FALSE(Bool("return _launcher:createMorvelClient('vurn')"));
  EXPECT_TRUE(TraceHas("[MC] Load ParloProcMsgHelper library failed!"));  // no hall library beside this program
}

// The start-up cache copy reads the environment on its thread: a change waits
// until it is done.
TEST_F(InstallMethodsTest, EnvironmentChangesWaitForTheCacheCopy) {
  LauncherGlobals& globals = GetLauncherGlobals();
  globals.copyDone = 0;
  ASSERT_TRUE(globals.copyWorker.Start(
      [](void*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        GetLauncherGlobals().copyDone = 1;
      },
      nullptr));
  Run("_launcher:setEnvironment('NIVRA_INSTALL_TEST', 'after the copy')");
  EXPECT_EQ(globals.copyDone.load(), 1);
  globals.copyWorker.Join();
  EXPECT_STREQ(getenv("NIVRA_INSTALL_TEST"), "after the copy");
  unsetenv("NIVRA_INSTALL_TEST");
}

TEST_F(InstallMethodsTest, HallDownloadIsRecordedOnlyWhenTheHallIsNotInstalled) {
  LauncherState& state = GetLauncherState();
  Run("_launcher:download('http://hall/hall.exe', '/silent', 'Software\\\\NivraHall')");
  EXPECT_EQ(Narrow(state.hallUrl), "http://hall/hall.exe");
  EXPECT_EQ(Narrow(state.hallArgs), "/silent");
  state.hallUrl = u"";
  state.hallArgs = u"";
  RegistryKey key;
  ASSERT_TRUE(key.Create(RegistryRoot::CurrentUser, u"Software\\NivraHall"));
  Run("_launcher:download('http://hall/hall.exe', '/silent', 'software\\\\nivrahall')");
  EXPECT_TRUE(state.hallUrl.IsEmpty());
  EXPECT_TRUE(state.hallArgs.IsEmpty());
}

TEST_F(InstallMethodsTest, CreateShortcutEnablesLaterRefreshes) {
  LauncherState& state = GetLauncherState();
  state.appName = u"vurn";
  Run("_launcher:createShortcut('')");
  EXPECT_EQ(state.shortcutEnabled, 1);
  EXPECT_TRUE(fs::exists(desktop / "vurn.desktop"));
}

TEST_F(InstallMethodsTest, IniValuesFollowSectionsQuotesAndComments) {
  WriteBytes(work / "game.ini",
             "; comment = no\r\n"
             "[Other]\r\n"
             "server = other\r\n"
             "\r\n"
             "  [ Game ]  \r\n"
             "[game]\r\n"
             "\r\n"
             "   \t\r\n"
             "Server  =  127.0.0.1 \r\n"
             "\"Quoted Key\" = \"quoted value\"\r\n"
             "'single' == twice\r\n"
             "path==/a=b\r\n"
             "[next]\r\n"
             "later = 1\r\n");
  WriteBytes(work / "broken.ini", "[s]\nfirst = 1\nno equals sign\nlater = 2\n[t]\n'open = 3\n");
  // UTF-16 with a byte order mark.
  std::u16string wide = u"[s]\r\nname = \u6E38\u620F\r\n";
  WriteBytes(work / "wide.ini",
             std::string("\xFF\xFE", 2) + std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
  const struct {
    const char* call;
    const char* value;
  } cases[] = {
      {"'game.ini', 'GAME', 'server'", "127.0.0.1"},
      {"'game.ini', 'other', 'SERVER'", "other"},
      {"'game.ini', 'game', 'quoted key'", "\"quoted value\""},
      {"'game.ini', 'game', 'single'", "twice"},
      {"'game.ini', 'game', 'path'", "/a=b"},
      {"'game.ini', 'game', 'later'", ""},  // a further section ends the search
      {"'game.ini', ' Game ', 'server'", ""},
      {"'game.ini', 'next', 'later'", "1"},
      {"'game.ini', 'game', 'comment'", ""},
      {"'game.ini', 'missing', 'server'", ""},
      {"'missing.ini', 'game', 'server'", ""},
      {"'broken.ini', 's', 'first'", "1"},
      {"'broken.ini', 's', 'later'", ""},  // a line without "=" ends the search
      {"'broken.ini', 't', 'open'", ""},   // so does an unclosed quote
      {"'wide.ini', 's', 'name'", "\xE6\xB8\xB8\xE6\x88\x8F"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Str(std::string("return _launcher:getIniValue(") + c.call + ")"), c.value) << c.call;
}

// A stand-in for the desktop's opener: "xdg-open" in a folder put first on
// PATH, which records its arguments.
class BrowseTest : public InstallMethodsTest {
 protected:
  void SetUp() override {
    InstallMethodsTest::SetUp();
    fs::path bin = root / "bin";
    WriteBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (root / "opened").string() + ".tmp\"\nmv \"" +
                                     (root / "opened").string() + ".tmp\" \"" + (root / "opened").string() + "\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = getenv("PATH");
    mPath = path ? path : "";
    setenv("PATH", (bin.string() + ":" + mPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", mPath.c_str(), 1);
    InstallMethodsTest::TearDown();
  }
  // What the opener received, once it has run; empty after a few seconds.
  std::string Opened() {
    for (int i = 0; i < 500 && !fs::exists(root / "opened"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string text = ReadBytes(root / "opened");
    fs::remove(root / "opened");
    return text;
  }

 private:
  std::string mPath;
};

TEST_F(BrowseTest, OnlyWebAddressesReachTheOpener) {
  WriteBytes(work / "run.sh", "#!/bin/sh\ntouch ran\n");
  fs::permissions(work / "run.sh", fs::perms::owner_all);
  for (const char* refused : {"file:///etc/passwd", "run.sh", "./run.sh", "javascript:alert(1)", "ftp://host/x"}) {
    TraceLines().clear();
    Run(std::string("_launcher:browse('") + refused + "')");
    EXPECT_TRUE(TraceHas("[MC] Browse refused, not a web address: " + std::string(refused))) << refused;
  }
  Run("_launcher:browse('')");
  Run("_launcher:browse('HTTPS://127.0.0.1/pay?x=1&y=2')");
  EXPECT_EQ(Opened(), "HTTPS://127.0.0.1/pay?x=1&y=2\n");
  EXPECT_FALSE(fs::exists(work / "ran"));
}

// A copy of a small program built for this test, named as a browser: browse
// starts the same program with the address, and the child sees no game record.
TEST_F(BrowseTest, RunningAsABrowserStartsItselfWithTheAddress) {
  fs::path browser = root / "firefox";
  fs::copy_file(NIVRA_BROWSE_HELPER, browser);
  fs::permissions(browser, fs::perms::owner_all);
  setenv("NIVRA_BROWSE_OUT", (root / "opened").c_str(), 1);
  setenv("[NIVRA-3D]", "0000abcd", 1);
  // Started directly: a shell would drop the variable, whose name is not a
  // shell identifier.
  pid_t child = fork();
  if (child == 0) {
    int out = ::open((root / "parent").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::execl(browser.c_str(), "firefox", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  unsetenv("NIVRA_BROWSE_OUT");
  EXPECT_EQ(Opened(), "http://127.0.0.1/news\n00000000\n");
  EXPECT_EQ(ReadBytes(root / "parent"), "0000abcd\n");  // set back in the browser itself
}

}  // namespace
}  // namespace NivraTest
