#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "Common/AnsiCodePage.h"
#include "Common/EngineCore.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Plugins/PluginCheck.h"
#include "Launcher/Startup.h"
#include "Shell/Registry.h"
#include "LauncherProcess.h"

using namespace Nivra;
using NivraTest::LauncherProcess;
using NivraTest::TemporaryFolder;

namespace {
std::u16string U(const String& s) { return std::u16string(s.Buffer(), size_t(s.Length())); }

// The launcher's environment: its own home, configuration and data folders
// inside the test folder, and no display.
std::vector<std::string> OwnHome(const TemporaryFolder& folder) {
  return {"HOME=" + folder / "home", "XDG_CONFIG_HOME=" + folder / "home/config", "XDG_DATA_HOME=" + folder / "home/share",
          "NIVRA_DISPLAY=headless", "DISPLAY=", "NIVRA_DEBUG="};
}

std::string FileText(const std::string& path) {
  std::string text;
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  fclose(file);
  return text;
}

std::string RunProgram(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}
}  // namespace

TEST(Startup, CommandLineIsQuotedAndCut) {
  EXPECT_EQ(U(BuildCommandLine({"/copy", "c:\\a dir\\x.exe"})), u"/copy \"c:\\a dir\\x.exe\"");
  EXPECT_EQ(U(BuildCommandLine({})), u"");
  std::string longArgument(2000, 'x');
  EXPECT_EQ(BuildCommandLine({longArgument}).Length(), 1023);

  SetAnsiCharset("936");
  EXPECT_EQ(U(BuildCommandLine({"\xD6\xD0"})), u"\u4E2D");
  SetAnsiCharset("");
}

TEST(Startup, StateStartsWithItsInitialValues) {
  LauncherState& state = GetLauncherState();
  EXPECT_EQ(state.windowFlags, 0x71u);
  EXPECT_EQ(state.width, 1200);
  EXPECT_EQ(state.height, 900);
  EXPECT_EQ(state.appSize, 900);
  EXPECT_EQ(state.appTimeout, 3000);
  EXPECT_EQ(U(state.cleanPromptCaption), u"\u63D0\u793A");
  EXPECT_EQ(state.mcType, 0);
  EXPECT_TRUE(state.pageList.Pages().empty());
  EXPECT_EQ(GetLauncherGlobals().quitState, 0);
}

TEST(Startup, SecondStateIsReportedAndDoesNotReplaceTheFirst) {
  std::u16string errors;
  gEngineCore->errorSink = [](Text text, void* data, int) {
    *static_cast<std::u16string*>(data) += text;
    return 1;
  };
  gEngineCore->errorSinkData = &errors;
  LauncherState* first = &GetLauncherState();
  {
    LauncherState second;
    EXPECT_EQ(LauncherState::Instance(), first);
  }
  EXPECT_EQ(LauncherState::Instance(), first);
  gEngineCore->errorSink = nullptr;
  gEngineCore->errorSinkData = nullptr;
  EXPECT_NE(errors.find(u"Assertion Failed : sSingleton == _null"), std::u16string::npos);
  EXPECT_NE(errors.find(u"Common/Singleton"), std::u16string::npos);
}

TEST(Startup, LauncherRunsUntilStoppedAndShutsDownInOrder) {
  TemporaryFolder folder;
  LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {"/regserver", "a b"}, folder.Path(), OwnHome(folder));
  // Without a script the launcher shows the main window with an empty page
  // and pumps until it is stopped; the system's stop ends it as a quit.
  ASSERT_TRUE(launcher.WaitFor("[MC] Show web window")) << launcher.Log();
  launcher.Stop();
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
  const std::string& log = launcher.Log();
  EXPECT_NE(log.find("[MC] Start nivra in"), std::string::npos) << log;
  EXPECT_NE(log.find("cmd : /regserver \"a b\""), std::string::npos) << log;
  const char* ordered[] = {"[KL] Lua ScriptManager Created", "[MC] Show web window", "[MC] Show game window, game stage 0, mc type 0",
                           "[MC] Shutdown complete"};
  size_t at = 0;
  for (const char* line : ordered) {
    size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
}

TEST(Startup, ConfigurationScriptFromTheCurrentFolderRuns) {
  TemporaryFolder folder;
  folder.Write("launcher.lua", "print('script sees', _launcher.cmd, _launcher.exeName)\n");
  LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {"/copy"}, folder.Path(), OwnHome(folder));
  EXPECT_TRUE(launcher.WaitFor("script sees, /copy, nivra\n")) << launcher.Log();
  launcher.Stop();
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
}

TEST(Startup, BuiltInScriptResourceComesBeforeTheFile) {
  TemporaryFolder folder;
  int status = 0;
  RunProgram("cp " + std::string(NIVRA_LAUNCHER_PATH) + " " + folder / "launcher", &status);
  ASSERT_EQ(status, 0);
  folder.Write("builtin.lua", "print('built-in script', _launcher.cmd)\n_launcher:abort()\n");
  folder.Write("launcher.lua", "print('file script')\n");
  RunProgram(std::string(NIVRA_TOOL_PATH) + " resources add " + folder / "launcher" + " LAUNCHER.LUA " +
                 folder / "builtin.lua",
             &status);
  ASSERT_EQ(status, 0);
  LauncherProcess launcher(folder / "launcher", {"go"}, folder.Path(), OwnHome(folder));
  EXPECT_EQ(launcher.Finish(), 1) << launcher.Log();
  EXPECT_NE(launcher.Log().find("built-in script, go"), std::string::npos) << launcher.Log();
  EXPECT_EQ(launcher.Log().find("file script"), std::string::npos) << launcher.Log();
}

// An aborting script ends the program with 1 before anything is shown or
// written: no working folder, no window, no Run value.
TEST(Startup, AbortEndsBeforeAnyWindowOrFolder) {
  TemporaryFolder folder;
  folder.Write("launcher.lua",
               "_launcher.useCurrentPath = true\n_launcher.appAutoStart = true\n_launcher.title = 'T'\n"
               "_launcher:newFrameWin(6, 'progress', 0, 0, 100, 20, 1)\n_launcher:abort()\n");
  LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {}, folder.Path(), OwnHome(folder));
  EXPECT_EQ(launcher.Finish(), 1) << launcher.Log();
  const std::string& log = launcher.Log();
  EXPECT_NE(log.find("[MC] Start-up aborted by the script"), std::string::npos) << log;
  EXPECT_EQ(log.find("[MC] Show"), std::string::npos) << log;
  EXPECT_EQ(log.find("Self-update"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(folder / "data")) << "the working folder was chosen";
  EXPECT_FALSE(std::filesystem::exists(folder / "home/config/autostart")) << "the Run value was written";
}

TEST(Startup, LongCommandLineIsCutAt1023Characters) {
  TemporaryFolder folder;
  folder.Write("launcher.lua", "print('cmd length', string.len(_launcher.cmd))\n_launcher:abort()\n");
  LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {std::string(1500, 'x'), "tail"}, folder.Path(), OwnHome(folder));
  EXPECT_EQ(launcher.Finish(), 1) << launcher.Log();
  EXPECT_NE(launcher.Log().find("cmd length, 1023"), std::string::npos) << launcher.Log();
}

// The plugins: a build that carries neither copy installs nothing and counts
// both as installed; a build that carries them installs both at start (file
// and registration), passes its checks afterwards, and rewrites a file that
// differs from the carried copy.
TEST(Startup, PluginsAreInstalledFromTheCarriedCopies) {
  TemporaryFolder folder;
  std::vector<std::string> environment = OwnHome(folder);
  folder.Write("launcher.lua", "_launcher:abort()\n");
  {
    LauncherProcess plain(NIVRA_LAUNCHER_PATH, {}, folder.Path(), environment);
    EXPECT_EQ(plain.Finish(), 1) << plain.Log();
    EXPECT_FALSE(std::filesystem::exists(folder / "home/share/Nivra")) << "a build without plugins installed one";
  }

  int status = 0;
  RunProgram("cp " + std::string(NIVRA_LAUNCHER_PATH) + " " + folder / "launcher", &status);
  std::string npapi(3000, 'n'), activex = "activex control bytes";
  npapi[1234] = 'X';
  folder.Write("npapi.bin", npapi);
  folder.Write("activex.bin", activex);
  std::string tool = NIVRA_TOOL_PATH;
  // One carried copy compressed with the engine's header, one plain.
  RunProgram(tool + " pack " + folder / "npapi.bin" + " " + folder / "npapi.pack", &status);
  ASSERT_EQ(status, 0);
  RunProgram(tool + " resources add " + folder / "launcher" + " NIVRAGAMENPR " + folder / "npapi.pack", &status);
  ASSERT_EQ(status, 0);
  RunProgram(tool + " resources add " + folder / "launcher" + " nivragameocx " + folder / "activex.bin", &status);
  ASSERT_EQ(status, 0);
  {
    LauncherProcess carried(folder / "launcher", {}, folder.Path(), environment);
    EXPECT_EQ(carried.Finish(), 1) << carried.Log();
  }
  EXPECT_EQ(FileText(folder / "home/share/Nivra/npnivragame.dll"), npapi);
  EXPECT_EQ(FileText(folder / "home/share/Nivra/nivragame.ocx"), activex);

  // The checks as this process makes them: a setup program in the current
  // folder makes them look (this program carries no copies).
  for (const std::string& entry : environment) {
    std::string name = entry.substr(0, entry.find('=')), value = entry.substr(entry.find('=') + 1);
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  // Nothing carried and no setup program: installed, even with no file at all.
  setenv("XDG_DATA_HOME", (folder / "empty").c_str(), 1);
  EXPECT_TRUE(npapiInstalled() && activexInstalled());
  setenv("XDG_DATA_HOME", (folder / "home/share").c_str(), 1);
  folder.Write("nivrasetup.exe", "setup");
  EXPECT_TRUE(npapiInstalled());
  EXPECT_TRUE(activexInstalled());
  String path;
  RegistryKey plugin;
  ASSERT_TRUE(plugin.Open(RegistryRoot::CurrentUser, npapiPluginKey()));
  ASSERT_TRUE(plugin.GetString(u"Path", path));
  EXPECT_EQ(U(path), U(pluginFolder() + u"npnivragame.dll"));
  EXPECT_TRUE(RegistryKeyExists(RegistryRoot::CurrentUser,
                                npapiPluginKey() + u"\\MimeTypes\\application/nivra-npruntime-nivra3d-plugin"));

  // A registration key gone: not installed.
  std::filesystem::remove_all(folder / "home/config/nivra/registry/HKEY_CLASSES_ROOT/typelib");
  EXPECT_FALSE(activexInstalled());
  // A changed byte is put right at the next start, and the keys come back.
  folder.Write("home/share/Nivra/npnivragame.dll", std::string(npapi).replace(10, 1, "?"));
  EXPECT_TRUE(npapiInstalled()) << "without a carried copy only presence counts";
  std::filesystem::remove(folder / "nivrasetup.exe");
  {
    LauncherProcess again(folder / "launcher", {}, folder.Path(), environment);
    EXPECT_EQ(again.Finish(), 1) << again.Log();
  }
  EXPECT_EQ(FileText(folder / "home/share/Nivra/npnivragame.dll"), npapi);
  folder.Write("nivrasetup.exe", "setup");
  EXPECT_TRUE(activexInstalled());
  std::filesystem::remove(folder / "home/share/Nivra/nivragame.ocx");
  EXPECT_FALSE(activexInstalled());
  folder.Write("home/share/Nivra/nivragame.ocx", "");
  EXPECT_FALSE(activexInstalled()) << "an empty file is not an installed plugin";
  ASSERT_EQ(chdir(previous), 0);
}

namespace {

// The ASCII text of a UTF-16LE log file (other characters dropped).
std::string LogFileText(const std::string& path) {
  std::string bytes = FileText(path), text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0 && bytes[i] != 0) text += bytes[i];
  return text;
}

// The trace log files in a folder, by name.
std::vector<std::string> TraceLogs(const std::string& folder) {
  std::vector<std::string> logs;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    if (entry.path().filename().string().find("[Trace].log") != std::string::npos) logs.push_back(entry.path());
  return logs;
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    usleep(50 * 1000);
  }
  return done();
}

}  // namespace

// useCurrentPath: the folder "data" below the current one becomes the working
// folder, and its mc.cfg switches the log: to files, or to the console when
// [NIVRA-DEBUG] is exactly "YES".
TEST(Startup, UseCurrentPathWorksInDataAndItsLogSwitch) {
  struct Case {
    const char* debug;  // the [NIVRA-DEBUG] value; empty: unset
    bool files;
  } cases[] = {{"", true}, {"yes", true}, {"YES", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.debug);
    TemporaryFolder folder;
    folder.Write("launcher.lua", "_launcher.useCurrentPath = true\n");
    folder.Write("data/mc.cfg", "mclog\n");
    std::vector<std::string> environment = OwnHome(folder);
    environment.push_back(std::string("[NIVRA-DEBUG]=") + c.debug);
    LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {}, folder.Path(), environment);
    // The main loop's first line shows that start-up is over, wherever the log went.
    auto started = [&] {
      for (const std::string& log : TraceLogs(folder / "data"))
        if (LogFileText(log).find("[MC] Show web window") != std::string::npos) return true;
      return launcher.Log().find("[MC] Show web window") != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil([&] {
      launcher.WaitFor("[MC] Show web window", 50);
      return started();
    })) << launcher.Log();
    launcher.Stop();
    EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
    std::vector<std::string> logs = TraceLogs(folder / "data");
    EXPECT_EQ(logs.size(), c.files ? 1u : 0u);
    if (c.files) {
      ASSERT_EQ(logs.size(), 1u);
      EXPECT_NE(logs[0].find("-mc" + std::to_string(launcher.Pid())), std::string::npos) << logs[0];
      EXPECT_NE(LogFileText(logs[0]).find("[MC] Shutdown complete"), std::string::npos);
      EXPECT_EQ(launcher.Log().find("[MC] Shutdown complete"), std::string::npos) << "logged to the console too";
    } else {
      EXPECT_NE(launcher.Log().find("[MC] Shutdown complete"), std::string::npos) << launcher.Log();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "home/nivra")) << "the install folder was made";
  }
}

// Without useCurrentPath the install folder becomes the working folder; a
// "data" folder beside the program's start folder is written to the marker,
// except under a folder whose path names "windows" or "program" in any case.
TEST(Startup, MarkerRuleForAStartFolderWithData) {
  struct Case {
    const char* startFolder;
    bool marker;
  } cases[] = {{"plain", true}, {"C/WINDOWS/games", false}, {"Program Files/x", false}, {"myprogram", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startFolder);
    TemporaryFolder folder;
    std::string start = folder / c.startFolder;
    folder.Write(std::string(c.startFolder) + "/launcher.lua", "_launcher.appName = 'game'\n");
    std::filesystem::create_directories(start + "/data");
    LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {}, start, OwnHome(folder));
    EXPECT_TRUE(launcher.WaitFor("[MC] Show web window")) << launcher.Log();
    launcher.Stop();
    EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
    std::string marker = folder / "home/nivra/game/install.inf";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "home/nivra/game")) << "the install folder was not made";
    EXPECT_EQ(std::filesystem::exists(marker), c.marker);
    if (c.marker) {
      EXPECT_NE(LogFileText(marker).find("plain"), std::string::npos) << LogFileText(marker);
    }
  }
}

// With a progress window the cache copy runs on its own thread while that
// window is pumped; start-up then goes on to the main loop.
TEST(Startup, ProgressWindowWaitsForTheCacheCopyThenGoes) {
  TemporaryFolder folder;
  folder.Write("launcher.lua", "_launcher.appName = 'game'\n_launcher:newFrameWin(6, 'progress', 0, 0, 200, 40, 1)\n");
  LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {}, folder.Path(), OwnHome(folder));
  EXPECT_TRUE(launcher.WaitFor("[MC] Show web window")) << launcher.Log();
  launcher.Stop();
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
}
