// The game window on a real X server (a private Xvfb, the gtk backend, the
// real page engine): its view lies above the page it is laid over and shows
// the demo game's frames, and real key presses through XTEST reach the module.
#include <gtest/gtest.h>

#include <filesystem>

#include "BrowserTestSupport.h"
#include "Common/Digest.h"
#include "Platform/FileDigest.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Launcher/Game/NivraGameHost.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/MainWindow.h"
#include "Window/WebWindow.h"
#include "XProbe.h"

// Last: Xlib's macros.
#include <X11/Xlib.h>

namespace {

using namespace Nivra;
using BrowserTest::RunUntil;

constexpr uint32_t kRed = 0xFF0000, kBackground = 0x203040, kBand = 0xF0C020;

int32_t Forward(const MainWindowMessage& m) { return forwardMessage(m.message, m.wParam, m.lParam); }

TEST(GameDisplayTest, TheGameViewLiesAboveThePageShowsTheFramesAndTakesRealKeys) {
  namespace fs = std::filesystem;
  fs::path folder = fs::temp_directory_path() / ("nivra-game-display-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path start = fs::current_path();
  fs::current_path(folder);
  fs::copy_file(std::string(NIVRA_DEMO_SKIN_DIR) + "/IDR_LOADING", folder / "IDR_LOADING");
  fs::copy_file(NIVRA_DEMO_GAME, folder / "demo.so");
  fs::copy_file(NIVRA_X_DRAW_MODULE, folder / "xdraw.so");
  // Both modules are genuine by their digests.
  int slot = 1;
  for (fs::path module : {folder / "demo.so", folder / "xdraw.so"}) {
    Digest md5;
    std::string name = module.string();
    ASSERT_TRUE(ComputeFileDigest(std::u16string(name.begin(), name.end()).c_str(), FileDigestKind::kPlainMd5, &md5));
    String text = FormatDigestBytes(md5);
    ::setenv(("NIVRA_MODULE_DIGEST_" + std::to_string(slot++)).c_str(),
             std::string(text.Buffer(), text.Buffer() + text.Length()).c_str(), 1);
  }

  MainWindow main;
  ASSERT_TRUE(CreateMainWindow(&main, 100, 100, 640, 480, u"game", 0));
  RegisterMainWindow(&main);
  main.messageFilter = Forward;
  ShowWindow(main.hwnd, SW_SHOW);
  BrowserTest::PageServer server;
  server.Page("/red", "<html><body style='margin:0;background:#ff0000'></body></html>");
  WebWindow* page = createWebWindow(main.hwnd, 0, 0, 640, 480, kWebWindowChild);
  ASSERT_NE(page, nullptr);
  std::string url = server.Url("/red");
  ASSERT_EQ(navigate(page->host, std::u16string(url.begin(), url.end()).c_str()), kNavigateStarted);
  Point origin{0, 0};
  ClientToScreen(main.hwnd, &origin);
  ASSERT_TRUE(RunUntil([&] { return UiTest::ProbePixel(origin.x + 200, origin.y + 100) == kRed; }));

  // The game window over the page's top left part, the module loaded from a local file.
  std::string source = "LOCAL://" + (folder / "demo.so").string();
  configureLoader(std::u16string(source.begin(), source.end()).c_str(), u"");
  chooseGameFolder(u"", 0, true);
  InstallGameWindowHandlers();
  ASSERT_TRUE(createGameWindow(main.hwnd, 0, 0, 320, 240));
  WindowHandle game = gameWindowHandle();
  ASSERT_TRUE(isModuleLoaded());
  ASSERT_TRUE(RunUntil([] {
    tickGameLoader();
    return GetGameLoader().started();
  }));
  // The surface a GPU renderer would draw into: an X window over the game area.
  const NivraHostApi* host = NivraHostGetApi(NIVRA_HOST_API_VERSION);
  NivraSurface surface{sizeof(NivraSurface), 0, 0, nullptr, 0};
  ASSERT_EQ(host->getSurface(reinterpret_cast<NivraWindow>(game), &surface), 1);
  EXPECT_EQ(surface.width, 320);
  EXPECT_EQ(surface.height, 240);
  ASSERT_NE(surface.xDisplay, nullptr);
  ASSERT_NE(surface.xWindow, 0u);
  {
    // The toolkit places and maps it in its own time.
    auto* x = static_cast<Display*>(surface.xDisplay);
    XWindowAttributes attributes{};
    int rootX = 0, rootY = 0;
    EXPECT_TRUE(RunUntil([&] {
      ::Window child;
      XGetWindowAttributes(x, surface.xWindow, &attributes);
      XTranslateCoordinates(x, surface.xWindow, DefaultRootWindow(x), 0, 0, &rootX, &rootY, &child);
      return attributes.width == 320 && attributes.height == 240 && attributes.map_state == IsViewable &&
             rootX == origin.x && rootY == origin.y;
    })) << attributes.width << "x" << attributes.height << " at " << rootX << "," << rootY << " map state "
        << attributes.map_state;
  }
  auto pixel = [&](int x, int y) { return UiTest::ProbePixel(origin.x + x, origin.y + y); };
  // Two pictures of the game area: each shows the band where its frame number puts it.
  std::vector<uint32_t> frames;
  for (int picture = 0; picture < 2; ++picture) {
    ASSERT_TRUE(RunUntil([&] {
      tickGameLoader();
      return pixel(100, 120) == kBackground || pixel(100, 120) == kBand;
    })) << std::hex << pixel(100, 120);
    uint32_t frame = pixel(319, 0);
    int band = int(frame * 8 % 320);
    EXPECT_EQ(pixel(band + 8, 120), kBand) << frame;
    EXPECT_EQ(pixel((band + 24) % 320, 120), kBackground) << frame;
    frames.push_back(frame);
    for (int i = 0; i < 5; ++i) tickGameLoader();
  }
  EXPECT_GT(frames[1], frames[0]);
  EXPECT_EQ(pixel(5, 5), 0x000080u);
  EXPECT_EQ(pixel(400, 300), kRed);  // the page beside the game

  // A real click gives the game window the keyboard; a real key reaches the module.
  UiTest::FakeMotion(origin.x + 60, origin.y + 60);
  UiTest::FakeButton(1, true);
  UiTest::FakeButton(1, false);
  ASSERT_TRUE(RunUntil([&] {
    tickGameLoader();
    return GetFocus() == game;
  }));
  unsigned key = UiTest::KeycodeOf("k");
  UiTest::FakeKey(key, true);
  UiTest::FakeKey(key, false);
  EXPECT_TRUE(RunUntil([&] {
    tickGameLoader();
    return pixel(5, 5) == (0x20E000u | 'K');
  })) << std::hex << pixel(5, 5);
  EXPECT_EQ(pixel(61, 61), 0xFFFFFFu);  // the click's mark

  DestroyWindow(game);
  EXPECT_FALSE(isModuleLoaded());

  // A module drawing straight into its X window, as a GPU renderer does: its
  // picture shows above the page.
  source = "LOCAL://" + (folder / "xdraw.so").string();
  configureLoader(std::u16string(source.begin(), source.end()).c_str(), u"");
  chooseGameFolder(u"", 0, true);
  ASSERT_TRUE(createGameWindow(main.hwnd, 0, 0, 320, 240));
  game = gameWindowHandle();
  ASSERT_TRUE(isModuleLoaded());
  EXPECT_TRUE(RunUntil([&] {
    tickGameLoader();
    return GetGameLoader().started() && pixel(100, 120) == 0x30A050u;
  })) << std::hex << pixel(100, 120);
  EXPECT_EQ(pixel(319, 239), 0x30A050u);
  EXPECT_EQ(pixel(400, 300), kRed);
  DestroyWindow(game);
  destroyWebWindow(page);
  DestroyWindow(main.hwnd);
  RegisterMainWindow(nullptr);
  BrowserTest::RunFor(100);
  fs::current_path(start);
  fs::remove_all(folder);
}

}  // namespace
