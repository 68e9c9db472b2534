// The game loader on the headless display: local sources, setup parameters,
// the module check before mapping, the failure cases, the loading screen,
// the tick, forwarded input and the module's own messages, the unload.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "Common/StringFormatter.h"
#include "GameTestSupport.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/LauncherState.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Game/NivraGameHost.h"
#include "Launcher/Game/ModuleCheck.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/Input.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Shell/EnvironmentNumbers.h"

namespace GameTest {
namespace {

using namespace Nivra;

constexpr uint32_t kBackground = 0x203040, kBand = 0xF0C020;

uint32_t Rgb(const Surface& s, int x, int y) { return s.GetPixel(x, y) & 0xFFFFFF; }
uint64_t Published() {
  uint64_t value = 0;
  getEnvironmentNumber(u"[NIVRA-3D]", value);
  return value;
}
std::string MarkFile() { return std::getenv("NIVRA_TEST_MARK_FILE"); }

class LoaderTest : public GameFixture {
 protected:
  // A local source naming a copy of the module.
  bool LoadLocal(const std::string& module, const char* prefix = "LOCAL://") {
    std::string path = Place(module, "module.so");
    configureLoader(U16(prefix + path).c_str(), u"");
    return CreateGame();
  }
};

TEST_F(LoaderTest, UpperCaseLocalSourceRunsTheDemoGameWithoutDownloadAndUnloadsAfterDelete) {
  ASSERT_TRUE(LoadLocal(DemoModule()));
  GameLoader& loader = GetGameLoader();
  EXPECT_TRUE(isModuleLoaded());
  EXPECT_EQ(loader.downloadTask, nullptr);
  EXPECT_EQ(loader.progress(), 1.0f);
  EXPECT_EQ(Published(), uint64_t(uintptr_t(&loader.shared)));
  EXPECT_EQ(loader.shared.magic, NIVRA_GAME_RECORD_MAGIC);
  EXPECT_TRUE(Mapped(Folder() + "/module.so"));
  EXPECT_FALSE(loader.started());

  // The first frame ends the loading screen; the band moves 8 pixels a frame.
  Tick();
  EXPECT_TRUE(loader.started());
  auto first = Pixels();
  uint32_t frame = Rgb(*first, 319, 0);
  Tick(3);
  auto later = Pixels();
  uint32_t laterFrame = Rgb(*later, 319, 0);
  EXPECT_EQ(laterFrame, frame + 3);
  for (auto [picture, n] : {std::pair{first.get(), frame}, std::pair{later.get(), laterFrame}}) {
    int band = int(n * 8 % 320);
    EXPECT_EQ(Rgb(*picture, band, 100), kBand) << n;
    EXPECT_EQ(Rgb(*picture, band + 15, 100), kBand) << n;
    EXPECT_EQ(Rgb(*picture, (band + 16) % 320, 100), kBackground) << n;
  }
  EXPECT_EQ(Rgb(*later, 5, 5), 0x000080u);

  unloadAll();
  EXPECT_FALSE(Mapped(Folder() + "/module.so"));
  EXPECT_EQ(Published(), 0u);
  std::vector<std::string> log = DemoLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "create");
  EXPECT_EQ(log[log.size() - 2], "delete");
  EXPECT_EQ(log.back(), "unload");
}

TEST_F(LoaderTest, LowerCaseBackslashLocalSourceAndAMissingLocalFileFallsBackToTheDigestOfTheLoaderPath) {
  ASSERT_TRUE(LoadLocal(DemoModule(), "local:\\\\"));
  EXPECT_TRUE(isModuleLoaded());
  unloadAll();
  DestroyWindow(Game());

  // A local path that names no file: the loader file is used when its digest matches.
  std::string module = Place(DemoModule(), "nivra3d.lod");
  configureLoader(u"local://no/such/file", EngineDigest(module).c_str());
  ASSERT_TRUE(CreateGame());
  EXPECT_TRUE(isModuleLoaded());
  EXPECT_TRUE(Mapped(LoaderFile()));
}

TEST_F(LoaderTest, SetupParametersInOrderUntilTheFirstEmptyNameThenTheContainers) {
  addSetupParam(u"server=7", u"ignored");
  addSetupParam(u"plain value", u"named");
  addSetupParam(u"cdnip= 127.0.0.2:80 |\t127.0.0.3:81", u"x");
  addSetupParam(u"no name", u"");
  addSetupParam(u"after=1", u"");
  GameLoader& loader = GetGameLoader();
  ASSERT_EQ(loader.alternateHosts.Length(), 2);
  EXPECT_EQ(std::u16string(loader.alternateHosts[0].Buffer()), u"127.0.0.2:80");
  EXPECT_EQ(std::u16string(loader.alternateHosts[1].Buffer()), u"127.0.0.3:81");
  loader.shared.ocxContainer = 0x2a;
  ASSERT_TRUE(LoadLocal(DemoModule()));
  std::vector<std::string> setups;
  for (const std::string& line : DemoLog())
    if (line.rfind("setup ", 0) == 0) setups.push_back(line);
  EXPECT_EQ(setups, (std::vector<std::string>{"setup server=7", "setup named=plain value",
                                              "setup cdnip= 127.0.0.2:80 |\t127.0.0.3:81",
                                              "setup _ocx_container=0000002a"}));
}

TEST_F(LoaderTest, ARefusedModuleIsNeverMappedItsConstructorNeverRunsAndTheLoadingScreenStaysAtFullProgress) {
  // The same source, accepted, leaves its mark: the mark shows code that ran.
  ASSERT_TRUE(LoadLocal(ModuleNamed("marked")));
  EXPECT_TRUE(isModuleLoaded());
  EXPECT_EQ(ReadFile(MarkFile()), "1\n");
  DestroyWindow(Game());
  std::filesystem::remove(MarkFile());

  std::string refused = Place(ModuleNamed("marked_refused"), "refused.so");
  configureLoader(U16("LOCAL://" + refused).c_str(), u"");
  ASSERT_TRUE(CreateGame());
  EXPECT_FALSE(isModuleLoaded());
  EXPECT_FALSE(Mapped(refused));
  EXPECT_FALSE(std::filesystem::exists(MarkFile()));
  EXPECT_EQ(Published(), 0u);
  EXPECT_FALSE(loadModule());  // nothing changes on a second try
  EXPECT_FALSE(Mapped(refused));

  Tick(5);
  GameLoader& loader = GetGameLoader();
  EXPECT_FALSE(loader.started());
  EXPECT_EQ(loader.progress(), 1.0f);
  // The loading screen with "100%" is what the window shows.
  auto pixels = Pixels();
  int bright = 0;  // the white text over the dark ring
  for (int y = 160; y < 175; ++y)
    for (int x = 180; x < 235; ++x) bright += (Rgb(*pixels, x, y) & 0xFF) > 0xE0 && (Rgb(*pixels, x, y) >> 16) > 0xE0;
  EXPECT_GT(bright, 10);
  EXPECT_EQ(Rgb(*pixels, 5, 5), 0x111111u);
}

TEST_F(LoaderTest, TheCheckedDescriptorIsWhatGetsMappedEvenWhenTheFileIsReplacedInBetween) {
  std::string path = Place(ModuleNamed("marked"), "swap.so");
  CheckedModuleFile file;
  ASSERT_TRUE(file.OpenAndCheck(U16(path).c_str()));
  std::filesystem::copy_file(ModuleNamed("marked_refused"), path + ".new");
  std::filesystem::rename(path + ".new", path);
  void* module = file.Load();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ReadFile(MarkFile()), "1\n");  // the genuine module's constructor, not the other's
  dlclose(module);
}

TEST_F(LoaderTest, WhatIsNotAFileIsRefusedWithoutWaiting) {
  std::string pipe = Folder() + "/pipe.so";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  CheckedModuleFile file;
  EXPECT_FALSE(file.OpenAndCheck(U16(pipe).c_str()));  // returns: a pipe is never opened for reading and waited on
  EXPECT_EQ(file.Load(), nullptr);
  CheckedModuleFile folder;
  EXPECT_FALSE(folder.OpenAndCheck(U16(Folder()).c_str()));
}

TEST_F(LoaderTest, ASecondLoaderInTheProcessIsRefusedBeforeMapping) {
  setEnvironmentNumber(0x1234, u"[NIVRA-3D]");
  ASSERT_TRUE(LoadLocal(ModuleNamed("marked")));
  EXPECT_FALSE(isModuleLoaded());
  EXPECT_FALSE(std::filesystem::exists(MarkFile()));
  EXPECT_EQ(Published(), 0x1234u);
  DestroyWindow(Game());  // unloads all; another loader's address stays
  EXPECT_EQ(Published(), 0x1234u);

  setEnvironmentNumber(0, u"[NIVRA-3D]");
  ASSERT_TRUE(LoadLocal(ModuleNamed("marked")));
  EXPECT_TRUE(isModuleLoaded());
  EXPECT_EQ(ReadFile(MarkFile()), "1\n");
}

TEST_F(LoaderTest, AMissingExportUnloadsWithoutCallingTheModule) {
  ASSERT_TRUE(LoadLocal(ModuleNamed("missing_export")));
  EXPECT_FALSE(isModuleLoaded());
  EXPECT_FALSE(Mapped(Folder() + "/module.so"));
  EXPECT_EQ(TestModuleLog(), std::vector<std::string>{"unload"});
  Tick(3);
  EXPECT_FALSE(GetGameLoader().started());
}

TEST_F(LoaderTest, AFailingCreateKeepsTheModuleLoadedButNeverUpdatedAndDeletesItAtUnload) {
  ASSERT_TRUE(LoadLocal(ModuleNamed("failing_create")));
  EXPECT_TRUE(isModuleLoaded());
  Tick(3);
  EXPECT_FALSE(GetGameLoader().started());
  EXPECT_EQ(TestModuleLog(), std::vector<std::string>{"create"});
  EXPECT_EQ(forwardMessage(WM_KEYDOWN, 'A', 0), 0);
  unloadAll();
  EXPECT_EQ(TestModuleLog(), (std::vector<std::string>{"create", "delete", "unload"}));
}

TEST_F(LoaderTest, TheAnimationAdvancesAtMostOneFrameATickAfterMoreThan83Milliseconds) {
  MemoryBuffer bytes;
  std::string gif = ReadFile(std::string(NIVRA_DEMO_SKIN_DIR) + "/IDR_LOADING");
  std::unique_ptr<Image> picture(Image::Decode(gif.data(), gif.size()));
  ASSERT_EQ(picture->FrameCount(), 24);
  std::string refused = Place(ModuleNamed("marked_refused"), "refused.so");
  configureLoader(U16("LOCAL://" + refused).c_str(), u"");
  ASSERT_TRUE(CreateGame());
  // What the screen must show with frame n: the background, the picture with
  // its top left corner at the centre, "100%" centred on the picture.
  Font small(u"Arial", -10);
  auto expected = [&](int n) {
    auto surface = std::make_unique<Surface>(320, 240);
    DeviceContext context(surface.get(), {0, 0}, {0, 0, 320, 240});
    FillRectangle(&context, {0, 0, 320, 240}, 0xFF111111);
    picture->SelectFrame(n);
    DrawImagePart(&context, picture.get(), 159, 119, {0, 0, picture->Width(), picture->Height()});
    DrawTextIn(&context, u"100%", {159, 119, 159 + picture->Width(), 119 + picture->Height()},
               DT_CENTER | DT_VCENTER | DT_SINGLELINE, small, 0xFFFFFFFF);
    return surface;
  };
  auto same = [&](int n) {
    auto want = expected(n);
    auto got = Pixels();
    for (int y = 0; y < 240; y += 3)
      for (int x = 0; x < 320; x += 3)
        if (Rgb(*want, x, y) != Rgb(*got, x, y)) return false;
    return true;
  };
  struct Step {
    uint32_t elapsed;
    int frame;
  };
  // 83 ms on a frame is not enough; 84 is; a long tick still moves only one frame.
  for (Step step : {Step{50, 0}, Step{33, 0}, Step{1, 1}, Step{83, 1}, Step{500, 2}, Step{500, 3}}) {
    Tick(1, step.elapsed);
    EXPECT_TRUE(same(step.frame)) << "after " << step.elapsed << " ms, frame " << step.frame;
  }
  EXPECT_FALSE(same(0));
}

TEST_F(LoaderTest, ThePercentageIsProgressWithoutDecimalsInThreePlaces) {
  struct Case {
    float progress;
    const char16_t* text;
  };
  GameLoader& loader = GetGameLoader();
  configureLoader(u"", u"");
  ASSERT_TRUE(CreateGame());
  Font small(u"Arial", -10);
  for (Case c : {Case{0.0f, u"  0%"}, Case{0.5f, u" 50%"}, Case{0.994f, u" 99%"}, Case{1.0f, u"100%"}}) {
    loader.progress() = c.progress;
    Tick(1, 10);
    // Only the text differs from an empty screen: draw it alone over a copy of the picture area.
    auto got = Pixels();
    Surface want(320, 240);
    DeviceContext context(&want, {0, 0}, {0, 0, 320, 240});
    FillRectangle(&context, {0, 0, 320, 240}, 0xFF111111);
    DrawImagePart(&context, loader.picture, 159, 119, {0, 0, loader.picture->Width(), loader.picture->Height()});
    DrawTextIn(&context, c.text, {159, 119, 159 + 96, 119 + 96}, DT_CENTER | DT_VCENTER | DT_SINGLELINE, small,
               0xFFFFFFFF);
    int differ = 0;
    for (int y = 119; y < 215; ++y)
      for (int x = 159; x < 255; ++x) differ += Rgb(want, x, y) != Rgb(*got, x, y);
    EXPECT_EQ(differ, 0) << c.progress;
  }
}

TEST_F(LoaderTest, InputReachesTheModuleThroughTheGameWindowAndItsMessagesReachTheMainWindow) {
  addSetupParam(u"refreshurl=http://127.0.0.1/server2", u"");
  addSetupParam(u"video=10,20,300,200,Video,http://127.0.0.1/video", u"");
  addSetupParam(u"kick=kickout", u"");
  ASSERT_TRUE(LoadLocal(DemoModule()));
  // Before the first frame nothing is forwarded.
  EXPECT_EQ(forwardMessage(WM_KEYDOWN, 'Z', 0), 0);
  Tick();
  ASSERT_TRUE(GetGameLoader().started());

  // A real click at the game window's point and a key to the focused game window.
  Point point{40, 30};
  ClientToScreen(Game(), &point);
  ClickAt(point);
  DispatchPendingMessages();
  EXPECT_EQ(GetFocus(), Game());
  TypeKey('Q');
  DispatchPendingMessages();
  Tick();
  auto pixels = Pixels();
  EXPECT_EQ(Rgb(*pixels, 5, 5), 0x20E000u | 'Q');
  EXPECT_EQ(Rgb(*pixels, 43, 33), 0xFFFFFFu);

  for (uint32_t key : {'L', 'R', 'V', 'K', 'H'}) TypeKey(key);
  DispatchPendingMessages();
  ASSERT_EQ(invokes.size(), 4u);
  EXPECT_EQ(invokes[0].name, u"logindone");
  EXPECT_EQ(invokes[1].name, u"refresh");
  EXPECT_EQ(invokes[1].texts, std::vector<std::u16string>{u"http://127.0.0.1/server2"});
  EXPECT_EQ(invokes[2].name, u"openvideo");
  EXPECT_EQ(invokes[2].numbers, (std::vector<double>{10, 20, 300, 200}));
  EXPECT_EQ(invokes[2].texts, (std::vector<std::u16string>{u"Video", u"http://127.0.0.1/video"}));
  EXPECT_TRUE(Contains(DemoLog(), "invoke openvideo 1 0")) << testing::PrintToString(DemoLog());  // the result slot came back
  EXPECT_EQ(invokes[3].name, u"kickout");
  ASSERT_EQ(halls.size(), 1u);
  EXPECT_EQ(halls[0].first, 7);
  EXPECT_EQ(halls[0].second, 9);
  EXPECT_EQ(halls[0].name, u"demo");
  EXPECT_EQ(halls[0].text, u"hall");
}

TEST_F(LoaderTest, ALocalLoaderRefreshUnloadsAllAndLoadsAgainInTheSameGameWindow) {
  ASSERT_TRUE(LoadLocal(DemoModule()));
  Tick(2);
  WindowHandle game = Game();
  // What the refresh command does: unload as unloadAll does, configure again,
  // the loading screen on the same window, then load.
  unloadAll();
  EXPECT_EQ(Published(), 0u);
  configureLoader(U16("LOCAL://" + Folder() + "/module.so").c_str(), u"");
  chooseGameFolder(u"", 0, true);
  ASSERT_TRUE(initLoadingScreen(game));
  ASSERT_TRUE(loadModule());  // not refused as a second loader
  EXPECT_FALSE(GetGameLoader().started());
  Tick();
  EXPECT_TRUE(GetGameLoader().started());
  auto pixels = Pixels();
  EXPECT_EQ(Rgb(*pixels, 319, 0), 0u);  // the new module's first frame
  std::vector<std::string> log = DemoLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "create"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "delete"), 1);
}

TEST_F(LoaderTest, TheHostInterfaceByVersionAndOnTheHeadlessDisplay) {
  EXPECT_EQ(NivraHostGetApi(0), nullptr);
  EXPECT_EQ(NivraHostGetApi(NIVRA_HOST_API_VERSION + 1), nullptr);
  const NivraHostApi* host = NivraHostGetApi(NIVRA_HOST_API_VERSION);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->size, sizeof(NivraHostApi));
  configureLoader(u"", u"");
  ASSERT_TRUE(CreateGame(200, 100));
  auto game = reinterpret_cast<NivraWindow>(Game());
  NivraSurface surface{sizeof(NivraSurface), 0, 0, nullptr, 1};
  ASSERT_EQ(host->getSurface(game, &surface), 1);
  EXPECT_EQ(surface.width, 200);
  EXPECT_EQ(surface.height, 100);
  EXPECT_EQ(surface.xDisplay, nullptr);  // no X server here: present is the way to show pixels
  EXPECT_EQ(surface.xWindow, 0u);
  // Only the game window is served.
  EXPECT_EQ(host->getSurface(reinterpret_cast<NivraWindow>(main.hwnd), &surface), 0);
  uint32_t pixels[4] = {0x123456, 0x123456, 0xFF654321, 0xFF654321};
  EXPECT_EQ(host->present(reinterpret_cast<NivraWindow>(main.hwnd), pixels, 2, 2, 8), 0);
  EXPECT_EQ(host->present(game, pixels, 2, 2, 4), 0);  // a stride shorter than a row
  ASSERT_EQ(host->present(game, pixels, 2, 2, 8), 1);
  auto shown = Pixels();
  EXPECT_EQ(shown->GetPixel(1, 0), 0xFF123456u);
  EXPECT_EQ(shown->GetPixel(0, 1), 0xFF654321u);  // the high byte is ignored: opaque
  // An argument list keeps its values in order; the result slot starts empty.
  NivraArgs* args = host->argsNew();
  host->argsAddText(args, u"a");
  host->argsAddNumber(args, 2.5);
  host->argsAddBoolean(args, 7);
  double result = -1;
  EXPECT_EQ(host->argsResult(args, &result), 0);
  const auto* values = reinterpret_cast<const InvokeArguments*>(args);
  ASSERT_EQ(values->values.Length(), 3);
  EXPECT_EQ(std::u16string(values->values[0].AsText()), u"a");
  EXPECT_EQ(values->values[1].AsNumber(), 2.5);
  EXPECT_EQ(values->values[2].Kind(), kVariableBoolean);
  EXPECT_EQ(values->values[2].AsNumber(), 1);
  host->argsFree(args);
}

TEST_F(LoaderTest, TheDemoSendsTheInvokeOfItsSetupParameterAfterItsFirstFrame) {
  addSetupParam(u"invoke=logindone", u"");
  ASSERT_TRUE(LoadLocal(DemoModule()));
  EXPECT_TRUE(invokes.empty());
  Tick();
  ASSERT_EQ(invokes.size(), 1u);
  EXPECT_EQ(invokes[0].name, u"logindone");
  Tick(3);
  EXPECT_EQ(invokes.size(), 1u);
}

TEST_F(LoaderTest, WithoutTheKeyboardTheStartedModuleHearsItIsInactiveAndStillRuns) {
  ASSERT_TRUE(LoadLocal(DemoModule()));
  SetFocus(main.hwnd);
  Tick();  // not started yet: nothing to tell
  EXPECT_FALSE(Contains(DemoLog(), "inactive"));
  Tick(2);
  EXPECT_TRUE(Contains(DemoLog(), "inactive"));
  EXPECT_EQ(Pixels()->GetPixel(319, 0) & 0xFFFFFF, 2u);  // three frames all the same
}

TEST_F(LoaderTest, TheLauncherMessageHandlerTakesTheModuleInvokesAndForwardsItsInput) {
  main.messageFilter = mainWindowMessage;
  addSetupParam(u"video=10,20,300,200,Video,http://127.0.0.1:1/video", u"");
  ASSERT_TRUE(LoadLocal(DemoModule()));
  Tick();
  GetLauncherGlobals().loginDone = 0;
  for (uint32_t key : {'Q', 'L', 'V'}) TypeKey(key);
  DispatchPendingMessages();
  Tick();
  EXPECT_EQ(Rgb(*Pixels(), 5, 5), 0x20E000u | 'V');  // the last key, forwarded by the handler's last rule
  EXPECT_EQ(GetLauncherGlobals().loginDone, 1);
  bool answered = false;  // the handler stored the video window's result in the slot
  for (const std::string& line : DemoLog()) answered |= line.rfind("invoke openvideo ", 0) == 0 && line.find(" -1 ") == std::string::npos;
  EXPECT_TRUE(answered) << testing::PrintToString(DemoLog());
  destroyImAndVideoWindows();
}

TEST_F(LoaderTest, TheGameWindowIsDestroyedWithItsModuleAndTheRecordIsReset) {
  ASSERT_TRUE(LoadLocal(DemoModule()));
  Tick();
  WindowHandle game = Game();
  DestroyWindow(game);
  EXPECT_FALSE(isModuleLoaded());
  EXPECT_EQ(Published(), 0u);
  GameLoader& loader = GetGameLoader();
  EXPECT_TRUE(loader.loaderPath.IsEmpty());
  EXPECT_FALSE(loader.started());
  EXPECT_EQ(loader.setupNames.Length(), 0);
  EXPECT_EQ(gameWindowHandle(), nullptr);
  std::vector<std::string> log = DemoLog();
  EXPECT_EQ(log.back(), "unload");
}

}  // namespace
}  // namespace GameTest
