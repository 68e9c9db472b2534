// The plugin offer as a player meets it, with the launcher program itself on a
// private X server: the launcher opens a game page served by a real HTTP
// server on 127.0.0.1, downloads the setup program from it, and at the quit
// (the confirm window's button, clicked with real input) offers to run it.
// A click on the offer runs the setup program: one edited after signing is
// refused and deleted, never handed to the desktop's opener, and the launcher
// ends; the demo operator's signed one
// runs with "-s", the notice shows, and a second run of the launcher in the
// same home offers nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "DemoSigning.h"
#include "LauncherProcess.h"
#include "PluginTestSupport.h"
#include "XProbe.h"
#include "XvfbServer.h"

namespace fs = std::filesystem;
using NivraTest::LauncherProcess;
using NivraTest::TemporaryFolder;
using namespace Nivra::UiTest;
using PluginTest::ReadBytes;

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
// Windows 3 (confirm), 4 (offer) and 5 (notice): 356 x 238, one button over
// the whole window. The confirm window is centred over the main window (the
// screen's centre); the offer and the notice stand at (100, 100).
constexpr int kOfferX = 100 + 356 / 2, kOfferY = 100 + 238 / 2;

bool WaitUntil(const std::function<bool()>& done) { return PluginTest::WaitUntil(done, 30000); }

void Click(int x, int y) {
  FakeMotion(x, y);
  FakeButton(1, true);
  FakeButton(1, false);
}

// Clicks the window at the point until it goes, as a player would: on a
// loaded machine a click on the confirm window just after it came up was
// once not taken. Up to five clicks, three seconds apart; only for windows
// where a second click cannot do harm.
void ClickUntilGone(int x, int y) {
  unsigned long window = TopLevelAt(x, y);
  for (int i = 0; i < 5 && window != 0 && TopLevelAt(x, y) == window; ++i) {
    Click(x, y);
    PluginTest::WaitUntil([&] { return TopLevelAt(x, y) != window; }, 3000);
  }
}

// A 356 x 238 top-level window of ours at the point.
bool FrameWindowAt(int x, int y) {
  unsigned long window = TopLevelAt(x, y);
  int left = 0, top = 0, width = 0, height = 0;
  return window != 0 && XGeometry(window, &left, &top, &width, &height) && width == 356 && height == 238;
}

// The game page (its parameters point at a module that is not there: the
// game stays on its loading screen) and the setup program.
class Site {
 public:
  explicit Site(std::string setupProgram) : mSetup(std::move(setupProgram)) {
    httplib::Server& server = mServer.server();
    server.Get("/game.html", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><body><h1>Game</h1>"
                           "<param name=\"libmd5\" value=\"00112233445566778899aabbccddeeff\">"
                           "<param name=\"liburl\" value=\"" + Address() + "/lod/nivra3d.lod\">"
                           "<param name=\"size\" value=\"1\"></body></html>",
                           "text/html");
    });
    server.Get("/nivrasetup.exe", [this](const httplib::Request&, httplib::Response& response) {
      ++mSetupRequests;
      response.set_content(mSetup, "application/octet-stream");
    });
    mServer.Start();
  }
  std::string Address() const { return mServer.Address(); }
  int SetupRequests() const { return mSetupRequests; }

 private:
  std::string mSetup;
  std::atomic<int> mSetupRequests{0};
  PluginTest::LocalServer mServer;  // last: stopped before the routes' data goes
};

// The configuration: the game address, its quiet prefix, the setup address,
// and the three windows with the demo skin's pictures.
std::string Script(const std::string& site) {
  return "local lc = _launcher\n"
         "local site = '" + site + "'\n"
         "lc.title = 'Plugin offer'\n"
         "lc.appName = 'plugins'\n"
         "lc.useCurrentPath = true\n"
         "lc:startGame(site .. '/game.html')\n"
         "lc:setQuietURLs(site .. '/game')\n"
         "lc:setupPlugin(site .. '/nivrasetup.exe')\n"
         "local function window(id, x, y)\n"
         "  lc:newFrameWin(id, 'window ' .. id, x, y, 356, 238, 1)\n"
         "  lc:setBackground('plugin1_bg.png', id)\n"
         "end\n"
         "window(3, 0, 0)\n"
         "lc:addUserButton(0, 0, 356, 238, 'plugin1_ok1.png', 'plugin1_ok2.png', 'plugin1_ok3.png', 0, 3).onClick =\n"
         "  function() lc:sendMsg(1024 + 103, 3, 0) end\n"
         "window(4, 100, 100)\n"
         "lc:addUserButton(0, 0, 356, 238, 'plugin1_ok1.png', 'plugin1_ok2.png', 'plugin1_ok3.png', 0, 4).onClick =\n"
         "  function() lc:sendMsg(1024 + 105, 4, 0) end\n"
         "window(5, 100, 100)\n"
         "lc:setBackground('plugin2_bg.png', 5)\n"
         "lc:addCloseButton(0, 0, 356, 238, 'plugin2_close.png', 'plugin2_close.png', 'plugin2_close.png', 5)\n";
}

// In sanitizer builds: the page engine and the toolkit keep allocations until
// exit; their stacks match the suppressions only when unwound in full.
std::string SanitizerOptions() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":fast_unwind_on_malloc=0";
}

class OfferRun {
 public:
  explicit OfferRun(const TemporaryFolder& folder)
      : mLauncher(NIVRA_LAUNCHER_PATH, {}, folder.Path(),
                  {"HOME=" + folder / "home", "XDG_CONFIG_HOME=" + folder / "home/config",
                   "XDG_DATA_HOME=" + folder / "home/share", "NIVRA_DISPLAY=gtk", "NIVRA_DEBUG=",
                   "PATH=" + folder / "bin" + ":" + std::getenv("PATH"), SanitizerOptions(),
                   "NIVRA_SIGNATURE_TRUST_FILE=" NIVRA_DEMO_TRUST_FILE, "NIVRA_PUBLISHER_NAME_1=" NIVRA_DEMO_PUBLISHER}) {}
  LauncherProcess& launcher() { return mLauncher; }

  // The game page has given its parameters and the setup step (download or
  // the file already there) is done; then the player quits through the
  // confirm window: the main window's close request, then the button.
  void PlayToTheQuit(const std::string& setupLine) {
    ASSERT_TRUE(mLauncher.WaitFor(setupLine, 60000)) << mLauncher.Log();
    // The close request goes to the window at the centre then; a request
    // that reached no window (one the launcher had just made again) is sent
    // again, as a player would close again.
    ASSERT_TRUE(WaitUntil([&] {
      if (FrameWindowAt(kScreenWidth / 2, kScreenHeight / 2)) return true;
      if (unsigned long main = TopLevelAt(kScreenWidth / 2, kScreenHeight / 2)) SendCloseRequest(main);
      return PluginTest::WaitUntil([] { return FrameWindowAt(kScreenWidth / 2, kScreenHeight / 2); }, 3000);
    })) << mLauncher.Log();
    ClickUntilGone(kScreenWidth / 2, kScreenHeight / 2);
  }

 private:
  LauncherProcess mLauncher;
};

TEST(PluginOfferProcess, RealLauncherOffersTheDownloadedSetupProgram) {
  Nivra::TestSupport::XvfbServer display(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(display.ok()) << display.error();
  ASSERT_TRUE(OpenProbe(display.display()));
  const std::string signedProgram = ReadBytes(NIVRA_DEMO_PLUGIN_SETUP);
  ASSERT_FALSE(signedProgram.empty());

  for (bool genuine : {false, true}) {
    SCOPED_TRACE(genuine ? "signed setup program" : "setup program edited after signing");
    TemporaryFolder folder;
    for (const char* picture : {"plugin1_bg.png", "plugin1_ok1.png", "plugin1_ok2.png", "plugin1_ok3.png",
                                "plugin2_bg.png", "plugin2_close.png"})
      fs::copy_file(fs::path(NIVRA_DEMO_SKIN_DIR) / picture, fs::path(folder.Path()) / picture);
    // A desktop opener that notes being called comes first on the launcher's
    // PATH: a setup program is never handed to it.
    folder.Write("bin/xdg-open", "#!/bin/sh\necho \"$@\" >> \"" + folder / "xdg-open.called" + "\"\n");
    fs::permissions(folder / "bin/xdg-open", fs::perms::owner_all);
    Site site(genuine ? signedProgram : signedProgram + "edited");
    folder.Write("launcher.lua", Script(site.Address()));
    const fs::path work = fs::path(folder.Path()) / "data";
    {
      OfferRun run(folder);
      run.PlayToTheQuit("[MC] Save file to nivrasetup.exe, 1");
      // The offer, then its button.
      ASSERT_TRUE(WaitUntil([] { return FrameWindowAt(kOfferX, kOfferY); })) << run.launcher().Log();
      Click(kOfferX, kOfferY);
      if (genuine) {
        ASSERT_TRUE(WaitUntil([&] { return ReadBytes(work / "nivrasetup.marker") == "-s\n"; }))
            << run.launcher().Log();
        // The notice: closing it leaves the launcher for the setup.
        ASSERT_TRUE(WaitUntil([] { return FrameWindowAt(kOfferX, kOfferY); }));
        Click(kOfferX, kOfferY);
      }
      EXPECT_EQ(run.launcher().Finish(30000), 0) << run.launcher().Log();
      const std::string& log = run.launcher().Log();
      EXPECT_EQ(log.find("[MC] Program nivrasetup.exe refused: ") != std::string::npos, !genuine) << log;
      EXPECT_EQ(fs::exists(work / "nivrasetup.exe"), genuine);
      EXPECT_EQ(fs::exists(work / "nivrasetup.marker"), genuine);
      EXPECT_FALSE(fs::exists(folder / "xdg-open.called"));
    }
    if (!genuine) continue;
    EXPECT_TRUE(fs::exists(fs::path(folder.Path()) / "home/share/Nivra/npnivragame.dll"));
    // A second run in the same home: the program is there, the plugins are
    // registered, the quit ends the launcher without an offer.
    OfferRun again(folder);
    again.PlayToTheQuit("[MC] Plugin file exists nivrasetup.exe");
    EXPECT_EQ(again.launcher().Finish(30000), 0) << again.launcher().Log();
    EXPECT_EQ(site.SetupRequests(), 1);
  }
  CloseProbe();
}

}  // namespace
