// The main loop over real pages: a private Xvfb, the gtk backend and the page
// engine (shared with the browser tests' support), pages from cpp-httplib on
// 127.0.0.1, the launcher's own state record and script host. A driver
// window's timer watches each run from inside the launcher's pumps and ends
// it the way the launcher's handlers do (quit state, quit message).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BrowserTestSupport.h"
#include "LauncherProcess.h"
#include "XProbe.h"
#include "Common/EngineCore.h"
#include "Common/Utf8Text.h"
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Game/GameLoader.h"
#include "Common/Digest.h"
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/SystemPath.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Script/LuaScriptManager.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"

namespace {

using namespace Nivra;
using BrowserTest::PageServer;
using BrowserTest::RunUntil;

constexpr char kDigest[] = "0123456789abcdef0123456789abcdef";

std::string ParamsPage(const std::string& params) { return "<html><body>game" + params + "</body></html>"; }
std::string Param(const std::string& name, const std::string& value) {
  return "<param name='" + name + "' value='" + value + "'>";
}

String Wide(const std::string& text) { return FromUtf8(text); }

// The log lines of the run (the message channel).
std::string gLog;
int CollectLog(Text text, void*, int newline) {
  gLog += ToUtf8(text);
  if (newline) gLog += "\n";
  return 1;
}
size_t Count(const std::string& text) {
  size_t count = 0;
  for (size_t at = gLog.find(text); at != std::string::npos; at = gLog.find(text, at + 1)) ++count;
  return count;
}

// Runs step() every 20 ms from inside whatever pump runs; step returns true
// when the run is over. After 30 s the run is ended anyway (timedOut).
class Driver {
 public:
  explicit Driver(std::function<bool()> step) : mStep(std::move(step)) {
    sCurrent = this;
    WindowClass windowClass;
    windowClass.procedure = Procedure;
    windowClass.name = u"Main Loop Test Driver";
    WindowClass existing;
    if (!GetClassInfo(windowClass.name, &existing)) RegisterClass(windowClass);
    mWindow = CreateWindowEx(0, windowClass.name, u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr);
    SetTimer(mWindow, 1, 20);
    mStart = std::chrono::steady_clock::now();
  }
  ~Driver() {
    DestroyWindow(mWindow);
    sCurrent = nullptr;
  }
  bool timedOut = false;

 private:
  static LResult Procedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_TIMER && sCurrent != nullptr && !sCurrent->mDone) sCurrent->Step();
    return DefWindowProc(window, message, wParam, lParam);
  }
  void Step() {
    bool late = std::chrono::steady_clock::now() - mStart > std::chrono::seconds(30);
    if (!mStep() && !late) return;
    timedOut = late;
    mDone = true;
    GetLauncherGlobals().quitState = kQuitConfirmed;
    PostQuitMessage(0);
  }
  static inline Driver* sCurrent = nullptr;
  std::function<bool()> mStep;
  WindowHandle mWindow = nullptr;
  bool mDone = false;
  std::chrono::steady_clock::time_point mStart;
};

class MainLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gEngineCore->messageSink = CollectLog;
    LauncherState& state = GetLauncherState();
    state.mainWindow = &GetLauncherMainWindow();
    BindLauncherWindows();
    manager = std::make_unique<LuaScriptManager>();
    RegisterLauncherScripting(manager.get());
    manager->Startup();
    InstallGameWindowHandlers();
    ASSERT_TRUE(NewFrameWin(0, u"launcher", 100, 100, 400, 300, kFrameLayered));
    GetLauncherGlobals().launcherWindow = FindFrameWindow(0);
  }
  void TearDown() override {
    LauncherState& state = GetLauncherState();
    LauncherGlobals& globals = GetLauncherGlobals();
    unloadAll();
    state.pageList.destroyPages();
    for (uint32_t id = 0; id < 7; ++id) DestroyFrameWindow(id);
    MainWindow& main = GetLauncherMainWindow();
    if (main.hwnd != nullptr) DestroyWindow(main.hwnd);
    main.hwnd = nullptr;
    manager->Shutdown();
    manager.reset();
    state.mcType = kMcGameAddress;
    state.quietUrls.Clear();
    state.frameUrls.Clear();
    state.gameAddress = u"";
    state.loaderFile = u"";
    state.appName = u"";
    state.appSize = 900;
    state.appTimeout = 3000;
    globals.quitState = kRunning;
    globals.gameStage = kStageNone;
    globals.gamePage = nullptr;
    globals.launcherWindow = nullptr;
    globals.lastPageAddress = u"";
    globals.gameSwitchPosted = globals.refreshGuard = globals.launcherWindowShown = 0;
    globals.paramsWaitStart = 0;
    gEngineCore->messageSink = nullptr;
    BrowserTest::RunFor(50);
  }
  // The launcher page, made by the script's own method on the launcher window.
  WebWindow* AddLauncherPage(const std::string& url) {
    manager->RunString(Wide("_launcher:addWebWindow(0, 0, 400, 300, '" + url + "', 2, true)"), u"test", 0);
    return GetLauncherState().pageList.findLauncherPage();
  }
  // A page on the launcher window that has loaded url (its routines installed).
  WebWindow* LoadedLauncherPage(const std::string& url) {
    WebWindow* page = AddLauncherPage(url);
    EXPECT_TRUE(RunUntil([&] { return page->ready; })) << url;
    return page;
  }
  // Mode 0 on this server's address, its game pages under the quiet prefix.
  void UseGameAddress(const std::string& path, const std::string& quietPrefix) {
    LauncherState& state = GetLauncherState();
    state.mcType = kMcGameAddress;
    state.gameAddress = Wide(server.Url(path));
    state.quietUrls.Append(Wide(server.Url(quietPrefix)));
  }
  static WindowHandle Main() { return GetLauncherMainWindow().hwnd; }
  static bool Visible(WindowHandle window) { return window != nullptr && IsWindowVisible(window); }

  PageServer server;
  std::unique_ptr<LuaScriptManager> manager;
};

// Mode 1: the login page shows on the launcher window; when it moves on to a
// game page (a quiet address), the page is never shown there, the pass moves
// on to the main window, reads the params, and showGame puts the page into
// the main window. After the pass the page is back on the launcher window.
TEST_F(MainLoopTest, LauncherPagesMoveAGamePageIntoTheMainWindow) {
  server.Page("/login", "<body style='background:#c00'>login<script>"
                        "addEventListener('load', function () { setTimeout(function () {"
                        " location.href = '/game/play'; }, 400); });</script></body>");
  server.Page("/game/play", ParamsPage(Param("libmd5", kDigest) + Param("liburl", "http://127.0.0.1:1/nivra3d.lod")));
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  state.quietUrls.Append(Wide(server.Url("/game/")));
  WebWindow* page = AddLauncherPage(server.Url("/login"));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(state.mcType, kMcLauncherPages);
  FrameWindow* launcher = FindFrameWindow(0);

  bool loginShown = false, gamePageShownOnLauncher = false, inMainWindow = false;
  Driver driver([&] {
    String address = pageAddress(page);
    bool onGamePage = address.StartsWith(state.quietUrls[0], 1);
    if (!onGamePage && Visible(page->hwnd) && Visible(launcher->hwnd)) loginShown = true;
    if (onGamePage && Visible(page->hwnd) && !Visible(Main())) gamePageShownOnLauncher = true;
    if (globals.gameStage == kStageParameters && GetParent(page->hwnd) == Main() && Visible(Main()) &&
        Visible(page->hwnd) && !Visible(launcher->hwnd))
      inMainWindow = true;
    return inMainWindow;
  });
  runMainLoop();
  EXPECT_FALSE(driver.timedOut) << gLog;
  EXPECT_TRUE(loginShown);
  EXPECT_FALSE(gamePageShownOnLauncher) << "a quiet page was shown on the launcher window";
  EXPECT_TRUE(inMainWindow) << gLog;
  EXPECT_EQ(Count("[MC] Found game url, " + server.Url("/game/play")), 1u) << gLog;
  EXPECT_EQ(Count("[MC] No game window, continue loop main window."), 1u) << gLog;
  EXPECT_EQ(Count("[MC] Use remote loader: http://127.0.0.1:1/nivra3d.lod, " + std::string(kDigest)), 1u) << gLog;
  EXPECT_EQ(Count("[MC] Show game window, game stage 2, mc type 1"), 1u) << gLog;
  // The pass's end: the page is a popup attached to the layered launcher window again.
  EXPECT_EQ(globals.gameStage, kStageNone);
  EXPECT_EQ(GetParent(page->hwnd), nullptr);
  EXPECT_EQ(launcher->attachedWindow, page->hwnd);
  EXPECT_FALSE(Visible(Main()));
}

// Mode 0: the game address opens in the main window's launcher page, whose
// params start the game there.
TEST_F(MainLoopTest, GameAddressModeRunsTheGameInTheMainWindow) {
  server.Page("/play", ParamsPage(Param("liburl", "http://127.0.0.1:1/l.lod") + Param("libmd5", kDigest) +
                                  Param("param1", "a=b")));
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  UseGameAddress("/play?key=1", "/play");
  bool gameShown = false;
  Driver driver([&] {
    WebWindow* page = state.pageList.findLauncherPage();
    gameShown = page != nullptr && globals.gameStage == kStageParameters && globals.gamePage == page &&
                GetParent(page->hwnd) == Main() && Visible(page->hwnd) && Visible(Main());
    return gameShown;
  });
  runMainLoop();
  EXPECT_FALSE(driver.timedOut) << gLog;
  EXPECT_TRUE(gameShown) << gLog;
  EXPECT_EQ(Count("[MC] Show page at: " + server.Url("/play?key=1")), 1u) << gLog;
  EXPECT_EQ(Count("[MC] Show game window, game stage 2, mc type 0"), 1u) << gLog;
  EXPECT_TRUE(Visible(Main())) << "mode 0 keeps the main window after the pass";
}

// The whole hand-over: a game page's params configure the loader (it fetches
// the module from liburl, checks it against libmd5 and writes it into the
// game folder) and showGame lays the game window over the page.
TEST_F(MainLoopTest, GamePageParamsConfigureTheLoaderAndTheGameWindowLiesOverThePage) {
  NivraTest::TemporaryFolder folder;  // the game folder: the current one (no appName)
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  std::string module(4096, 'm');
  std::string digest = ToUtf8(FormatDigest(DigestStart(module.data(), module.size())));
  std::atomic<int> fetched{0};
  std::string host;
  server.Http().Get("/nivra3d.lod", [&](const httplib::Request& request, httplib::Response& response) {
    host = request.get_header_value("Host");
    ++fetched;
    response.set_content(module, "application/octet-stream");
  });
  server.Page("/play", ParamsPage(Param("libmd5", digest) + Param("liburl", server.Url("/nivra3d.lod"))));
  LauncherState& state = GetLauncherState();
  UseGameAddress("/play", "/play");
  bool over = false;
  Driver driver([&] {
    WebWindow* page = state.pageList.findLauncherPage();
    WindowHandle game = gameWindowHandle();
    over = page != nullptr && game != nullptr && GetParent(game) == page->hwnd && GetParent(page->hwnd) == Main() &&
           Visible(game) && Visible(page->hwnd) && std::filesystem::exists(folder / "nivra3d.lod");
    return over;
  });
  runMainLoop();
  EXPECT_FALSE(driver.timedOut) << gLog;
  EXPECT_TRUE(over) << gLog;
  EXPECT_GE(fetched.load(), 1) << gLog;
  EXPECT_NE(host.find("127.0.0.1"), std::string::npos) << host;
  std::ifstream written(folder / "nivra3d.lod", std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(written), {}) == module) << "the module file differs";
  EXPECT_EQ(gameWindowHandle(), nullptr) << "the pass's end destroys the game window";
  ASSERT_EQ(chdir(previous), 0);
}

// Mode 2: no page at all; the main window shows and the game tick runs.
TEST_F(MainLoopTest, LocalLoaderModeStartsWithoutAPage) {
  LauncherState& state = GetLauncherState();
  state.mcType = kMcLocalLoader;
  state.loaderFile = u"/nonexistent/nivra3d.lod";
  bool mainShown = false;
  Driver driver([&] {
    WindowHandle game = gameWindowHandle();
    mainShown = Visible(Main()) && !Visible(FindFrameWindow(0)->hwnd) && game != nullptr && GetParent(game) == Main();
    return mainShown;
  });
  runMainLoop();
  EXPECT_FALSE(driver.timedOut) << gLog;
  EXPECT_TRUE(mainShown);
  EXPECT_EQ(Count("[MC] Show game window, game stage 0, mc type 2"), 1u) << gLog;
  EXPECT_TRUE(state.pageList.Pages().empty());
}

// navigationCompleted: a quiet page is never shown, an ordinary one is; the
// same address completing twice counts once.
TEST_F(MainLoopTest, NavigationCompletedShowsOnlyOrdinaryPagesAndCountsAnAddressOnce) {
  server.Page("/plain", "<p>plain</p>");
  server.Page("/quiet/game", "<p>game</p>");
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  state.quietUrls.Append(Wide(server.Url("/quiet/")));
  ShowWindow(FindFrameWindow(0)->hwnd, SW_SHOW);
  WebWindow* page = LoadedLauncherPage(server.Url("/plain"));
  EXPECT_TRUE(Visible(page->hwnd));
  EXPECT_EQ(globals.gameStage, kStageNone);

  ASSERT_EQ(navigate(page->host, Wide(server.Url("/quiet/game"))), kNavigateStarted);
  ASSERT_TRUE(RunUntil([&] { return page->ready && pageAddress(page) == Wide(server.Url("/quiet/game")); }));
  BrowserTest::RunFor(200);
  EXPECT_FALSE(Visible(page->hwnd)) << "a quiet page was shown";
  EXPECT_EQ(globals.gameStage, kStageGamePage);
  EXPECT_EQ(globals.gamePage, page);
  EXPECT_EQ(globals.gameSwitchPosted, 1);
  navigationCompleted(page);  // the same address again
  EXPECT_EQ(Count("[MC] Found game url"), 1u) << gLog;
  EXPECT_EQ(globals.lastPageAddress, Wide(server.Url("/quiet/game")));
}

// gameParamWatch on the launcher page: a table of pages and what each does.
TEST_F(MainLoopTest, ParamWatchTakesOnlyADigestAndAnAddress) {
  struct Case {
    const char* path;
    std::string body;
    int32_t stage;  // after the watch
  } cases[] = {
      {"/one", ParamsPage(Param("liburl", "http://h/l.lod")), kStageGamePage},           // one param is none
      {"/two", ParamsPage(Param("liburl", "http://h/l.lod") + Param("x", "1")), kStageGamePage},  // no digest
      {"/case", ParamsPage(Param("LIBMD5", kDigest) + Param("liburl", "http://h/l.lod")), kStageGamePage},
      {"/both", ParamsPage(Param("libmd5", kDigest) + Param("liburl", "http://h/l.lod") + Param("size", "0")),
       kStageParameters},  // last: it posts the quit message looked for below
  };
  LauncherGlobals& globals = GetLauncherGlobals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.Page(c.path, c.body);
    GetLauncherState().pageList.destroyPages();
    WebWindow* page = LoadedLauncherPage(server.Url(c.path));
    ASSERT_TRUE(RunUntil([&] { return readTagParams(page, u"param").size() >= 1; }));
    globals.gameStage = kStageGamePage;
    globals.gamePage = nullptr;
    globals.paramsWaitStart = 0;
    EXPECT_EQ(gameParamWatch(10), 1);
    EXPECT_EQ(globals.gameStage, c.stage);
    EXPECT_EQ(globals.gamePage, c.stage == kStageParameters ? page : nullptr);
    EXPECT_EQ(globals.paramsWaitStart != 0, c.stage != kStageParameters) << "the time-out starts when none are taken";
  }
  Message message;
  EXPECT_TRUE(PeekMessage(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "taking the params ends the pump";
}

// A profile and two drives for the choice of the game folder: a folder under
// /dev/shm and one under /tmp, each on its own volume. HOME, NIVRA_DRIVES (and
// the drive table read from it) and the current folder are put back at the end.
class GameFolderDrives {
 public:
  GameFolderDrives() : mPrevious(std::filesystem::current_path()) {
    char pattern[] = "/dev/shm/nivra-drive-XXXXXX";
    if (mkdtemp(pattern) != nullptr) memory = pattern;
    for (const char* name : {"HOME", "NIVRA_DRIVES"}) {
      const char* value = std::getenv(name);
      mSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~GameFolderDrives() {
    std::filesystem::current_path(mPrevious);
    for (const auto& [name, value] : mSaved) {
      if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
    }
    ReloadDriveTable();
    std::error_code ignored;
    if (!memory.empty()) std::filesystem::remove_all(memory, ignored);
  }
  // Megabytes free to this user on the volume of path.
  static uint64_t FreeMegabytes(const std::filesystem::path& path) {
    return std::filesystem::space(path).available / 1048576;
  }
  // The profile is home; "c:" stands for the folder small, "f:" for large.
  static void Use(const std::filesystem::path& home, const std::filesystem::path& small,
                  const std::filesystem::path& large) {
    setenv("HOME", home.c_str(), 1);
    setenv("NIVRA_DRIVES", ("c:=" + small.string() + ";f:=" + large.string()).c_str(), 1);
    ReloadDriveTable();
  }

  NivraTest::TemporaryFolder disk;  // under /tmp
  std::filesystem::path memory;     // under /dev/shm

 private:
  std::filesystem::path mPrevious;
  std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// The megabytes the game folder needs: the page's size param, or the script's
// appSize when the param is "0", missing or not a number. "c:" is the volume
// with less free space, "f:" the one with more, and an amount between the two
// leaves only f: with room: the folder the watch enters and writes to the
// marker shows which amount decided (c: gives the folder under the profile).
TEST_F(MainLoopTest, ParamSizeOrElseAppSizeChoosesTheGameFolder) {
  namespace fs = std::filesystem;
  GameFolderDrives drives;
  ASSERT_FALSE(drives.memory.empty()) << "no folder could be made under /dev/shm";
  fs::path home = fs::path(drives.disk.Path()) / "home";
  fs::path onDisk = fs::path(drives.disk.Path()) / "drive";
  fs::create_directories(onDisk);
  uint64_t diskFree = GameFolderDrives::FreeMegabytes(onDisk);
  uint64_t memoryFree = GameFolderDrives::FreeMegabytes(drives.memory);
  fs::path small = diskFree < memoryFree ? onDisk : drives.memory;
  fs::path large = diskFree < memoryFree ? drives.memory : onDisk;
  uint64_t smallFree = std::min(diskFree, memoryFree), largeFree = std::max(diskFree, memoryFree);
  // A gigabyte either side of the amount, so that other work on the machine
  // writing or deleting files cannot move a volume across it.
  if (largeFree - smallFree < 2048)
    GTEST_SKIP() << "/tmp (" << diskFree << " MiB free) and /dev/shm (" << memoryFree
                 << " MiB free) are too close in free space to stand for a drive with room and one without";
  GameFolderDrives::Use(home, small, large);
  uint32_t between = uint32_t((smallFree + largeFree) / 2);
  fs::path profileFolder = home / "nivra" / "vurn";
  fs::path driveFolder = large / "nivra" / "vurn";

  const struct {
    const char* path;
    std::string size;  // the size param; empty: none
    int32_t appSize;
    fs::path folder;
  } cases[] = {
      {"/size-zero", Param("size", "0"), int32_t(between), driveFolder},
      {"/size-missing", "", int32_t(between), driveFolder},
      {"/size-word", Param("size", "big"), int32_t(between), driveFolder},
      {"/size-small", Param("size", "1"), int32_t(between), profileFolder},
      {"/size-large", Param("size", std::to_string(between)), 1, driveFolder},
  };
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  state.appName = u"vurn";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    fs::remove(profileFolder / "install.inf");  // a marked folder would be kept
    state.appSize = c.appSize;
    server.Page(c.path, ParamsPage(Param("libmd5", kDigest) + Param("liburl", "http://h/l.lod") + c.size));
    state.pageList.destroyPages();
    WebWindow* page = LoadedLauncherPage(server.Url(c.path));
    ASSERT_TRUE(RunUntil([&] { return readTagParams(page, u"param").size() >= 2; }));
    globals.gameStage = kStageGamePage;
    gameParamWatch(10);
    ASSERT_EQ(globals.gameStage, kStageParameters) << gLog;
    Message quit;
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the watch ends the pump
    EXPECT_EQ(fs::current_path(), fs::weakly_canonical(c.folder));
    // The marker: the folder's path in UTF-16 code units, little-endian.
    String folder = Wide(c.folder.string());
    std::ifstream marker(profileFolder / "install.inf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(marker), {}),
              std::string(reinterpret_cast<const char*>(folder.Buffer()), size_t(folder.Length()) * 2))
        << "the marker";
  }
}

// A page without params is reloaded after appTimeout; under a frame address
// it is given up instead.
TEST_F(MainLoopTest, ParamTimeOutReloadsOrGivesUpOnAFrameAddress) {
  std::atomic<int> hits{0};
  server.Http().Get("/wait", [&](const httplib::Request&, httplib::Response& response) {
    ++hits;
    response.set_content("<p>no params yet</p>", "text/html");
  });
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  state.appTimeout = 150;
  WebWindow* page = LoadedLauncherPage(server.Url("/wait"));
  int before = hits;
  globals.gameStage = kStageGamePage;
  globals.gamePage = page;  // the game page keeps showing through its reload
  ASSERT_TRUE(RunUntil([&] {
    gameParamWatch(20);
    return hits > before;
  }));
  EXPECT_GE(Count("[MC] Timeout of getting game param, refresh " + server.Url("/wait")), 1u) << gLog;
  EXPECT_EQ(globals.gameStage, kStageGamePage);

  state.frameUrls.Append(Wide(server.Url("/wa")));
  ASSERT_TRUE(RunUntil([&] { return page->ready; }));
  before = hits;
  globals.paramsWaitStart = 0;
  ASSERT_TRUE(RunUntil([&] {
    gameParamWatch(20);
    return globals.gameStage == kStageNone;
  }));
  BrowserTest::RunFor(300);
  EXPECT_EQ(hits, before) << "a page under a frame address was reloaded";
  EXPECT_GE(Count("[MC] Timeout of getting game param"), 2u) << gLog;
}

// switchLocation picks the mode from the address and what the page shows.
TEST_F(MainLoopTest, SwitchLocationChoosesTheModeFromTheAddress) {
  server.Page("/here", "<p>here</p>");
  server.Page("/login", "<p>login</p>");
  server.Page("/servers", "<p>servers</p>");
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  state.frameUrls.Append(Wide(server.Url("/login")));
  state.frameUrls.Append(Wide(server.Url("/here")));
  WebWindow* page = LoadedLauncherPage(server.Url("/here"));
  ASSERT_EQ(pageAddress(page), Wide(server.Url("/here")));

  state.mcType = kMcLauncherPages;
  switchLocation(false, Wide(server.Url("/here")));  // the address shown already
  EXPECT_EQ(state.mcType, kMcGameAddress);

  globals.gameStage = kStageGamePage;
  globals.refreshGuard = 1;
  switchLocation(false, Wide(server.Url("/login")));
  EXPECT_EQ(state.mcType, kMcLauncherPages);
  EXPECT_EQ(globals.gameStage, kStageNone);
  EXPECT_EQ(globals.refreshGuard, 0);
  EXPECT_EQ(Count("[MC] Switching to frame url " + server.Url("/login")), 1u) << gLog;
  ASSERT_TRUE(RunUntil([&] { return page->ready && pageAddress(page) == Wide(server.Url("/login")); }));

  switchLocation(false, Wide(server.Url("/servers")));  // not a frame address
  EXPECT_EQ(state.mcType, kMcGameAddress);

  // restart: a fresh type-0 page in the old one's place takes over the launcher page.
  globals.gamePage = page;
  WindowHandle old = page->hwnd;
  switchLocation(true, Wide(server.Url("/login")));
  WebWindow* fresh = state.pageList.findLauncherPage();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(GetParent(fresh->hwnd), FindFrameWindow(0)->hwnd) << "the popup's owner takes the fresh child page";
  EXPECT_EQ(globals.gamePage, nullptr);
  EXPECT_EQ(fresh->type, kWebWindowChild);
  EXPECT_EQ(fresh->onNavigateComplete, navigationCompleted);
  EXPECT_EQ(state.pageList.Pages().size(), 1u);
  EXPECT_EQ(state.mcType, kMcLauncherPages) << "a fresh page shows no address yet";
  EXPECT_TRUE(RunUntil([&] { return pageAddress(fresh) == Wide(server.Url("/login")) && fresh->ready; }));
}

// Reads the program's log while waiting (up to 40 s: the sanitizer build is
// slow to start the page engine) for the X server to show rgb at (x, y).
bool WaitForPixel(NivraTest::LauncherProcess& launcher, int x, int y, uint32_t rgb) {
  for (int i = 0; i < 800; ++i) {
    if (UiTest::ProbePixel(x, y) == rgb) return true;
    launcher.WaitFor("\x01", 50);
  }
  return false;
}

// The launcher program itself on this display: a script that adds a page
// shows the launcher window with it, and a stop from the system ends the run.
TEST(LauncherProgram, ShowsTheLauncherPageAndEndsOnStop) {
  PageServer server;
  server.Page("/red", "<html><body style='margin:0;background:#cc0000'></body></html>");
  NivraTest::TemporaryFolder folder;
  folder.Write("launcher.lua", "_launcher:addWebWindow(40, 30, 300, 200, '" + server.Url("/red") + "', 2, true)\n");
  NivraTest::LauncherProcess launcher(NIVRA_LAUNCHER_PATH, {}, folder.Path(),
                                      {"HOME=" + folder / "home", "XDG_CONFIG_HOME=" + folder / "home/config",
                                       "XDG_DATA_HOME=" + folder / "home/share", "NIVRA_DISPLAY=gtk"});
  ASSERT_TRUE(launcher.WaitFor("[MC] Show frame window, 0, 0")) << launcher.Log();
  bool red = WaitForPixel(launcher, 40 + 150, 30 + 100, 0xCC0000);
  EXPECT_TRUE(red) << "the page is not on the screen: " << std::hex << UiTest::ProbePixel(190, 130) << "\n"
                   << launcher.Log();
  launcher.Stop();
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
  EXPECT_NE(launcher.Log().find("[MC] Shutdown complete"), std::string::npos) << launcher.Log();
}

// Closing the launcher window (here through its page, as a window manager's
// close button does) asks the quit question; a yes ends the program normally.
TEST(LauncherProgram, ClosingTheLauncherWindowAsksAndEnds) {
  PageServer server;
  server.Page("/green", "<html><body style='margin:0;background:#00cc00'></body></html>");
  NivraTest::TemporaryFolder folder;
  folder.Write("launcher.lua", "_launcher:addWebWindow(40, 30, 300, 200, '" + server.Url("/green") + "', 2, true)\n");
  NivraTest::LauncherProcess launcher(
      NIVRA_LAUNCHER_PATH, {}, folder.Path(),
      {"HOME=" + folder / "home", "XDG_CONFIG_HOME=" + folder / "home/config", "XDG_DATA_HOME=" + folder / "home/share",
       "NIVRA_DISPLAY=gtk", "NIVRA_MESSAGE_BOX_ANSWER=yes"});
  bool shown = WaitForPixel(launcher, 190, 130, 0x00CC00);
  ASSERT_TRUE(shown) << launcher.Log();
  UiTest::SendCloseRequest(UiTest::TopLevelAt(190, 130));
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
  EXPECT_NE(launcher.Log().find("[MC] Shutdown complete"), std::string::npos) << launcher.Log();
}

}  // namespace
