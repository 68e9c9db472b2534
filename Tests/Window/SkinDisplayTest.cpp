// The reference launcher window (layered, demo skin) on a real X server: the
// pictures of its buttons as the server shows them under real pointer input,
// one click, a drag by the caption, a click through a transparent pixel, and
// the program icon reaching the desktop.
#include <filesystem>
#include <vector>

#include "DisplayTestSupport.h"
#include "Platform/Ui/Gtk/GtkDisplay.h"
#include "Platform/Ui/WindowIcon.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/SkinPicture.h"

namespace Nivra::UiTest {

// SkinDisplayIcon.cpp
bool ReadDesktopIcon(const std::string& displayName, unsigned long window, unsigned long* width,
                     unsigned long* height, unsigned long* firstPixel);

namespace {

std::vector<int32_t> gClicks;
void RecordClick(int32_t kind, ScriptObject*, FrameWindow*) { gClicks.push_back(kind); }

// 0xRRGGBB of a picture's pixel drawn over an opaque colour.
uint32_t Composed(Color picture, uint32_t behind) {
  uint32_t a = picture >> 24, out = 0;
  for (int shift : {16, 8, 0}) {
    uint32_t s = (picture >> shift) & 0xFF, d = (behind >> shift) & 0xFF;
    out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

class SkinDisplayTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    mPrevious = std::filesystem::current_path();
    std::filesystem::current_path(NIVRA_DEMO_SKIN_DIR);
    gClicks.clear();
    GetFrameWindowHooks().clickHandler = RecordClick;
    // The reference launcher window at (100, 100).
    ASSERT_TRUE(NewFrameWin(0, u"Nivra Online", 0, 0, 800, 600, kFrameLayered));
    ResizeFrameWindow(100, 100, 1022, 610, 0);
    SetFrameBackground(u"bg.png", 0);
    AddFrameButton(0, kCloseButton, nullptr, 791, 0, 61, 41, u"close1.png", u"close2.png", u"close3.png", 0);
    AddFrameButton(0, kMinimizeButton, nullptr, 760, 0, 27, 40, u"min1.png", u"min2.png", u"min3.png", 0);
    AddFrameButton(0, kUserButton, nullptr, 7, 43, 59, 17, u"clear1.png", u"clear2.png", u"clear1.png", 1);
    window = FindFrameWindow(0);
    background.reset(LoadSkinPicture(u"bg.png"));
  }
  void TearDown() override {
    DestroyFrameWindow(0);
    GetFrameWindowHooks() = FrameWindowHooks();
    std::filesystem::current_path(mPrevious);
    DisplayFixture::TearDown();
  }

  // The screen colour expected at a window point: the picture over the background
  // (fully opaque there) of the layered window.
  uint32_t Expected(const Image* picture, const FrameButton& button, Point p) {
    Color behind = background->Frame()->GetPixel(p.x, p.y);
    return Composed(picture->Frame()->GetPixel(p.x - button.left, p.y - button.top), behind & 0xFFFFFF);
  }

  uint32_t ScreenAt(Point p, uint32_t wanted) { return PixelAfterPumping(100 + p.x, 100 + p.y, wanted); }

  FrameWindow* window = nullptr;
  std::unique_ptr<Image> background;
  std::filesystem::path mPrevious;
};

TEST_F(SkinDisplayTest, HoverPressAndReleaseShowThreePicturesAndClickOnce) {
  ShowWindow(window->hwnd, SW_SHOW);
  SetForegroundWindow(window->hwnd);
  const FrameButton& close = *window->buttons[0];
  Point centre{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
  Point probe{centre.x + 12, centre.y};  // beside the glyph, on the tab's face
  uint32_t up = Expected(close.imageUp, close, probe);
  EXPECT_TRUE(Near(ScreenAt(probe, up), up));
  uint32_t background00 = background->Frame()->GetPixel(400, 300) & 0xFFFFFF;
  EXPECT_TRUE(Near(ScreenAt({400, 300}, background00), background00));
  FakeMotion(100 + centre.x, 100 + centre.y);
  uint32_t hover = Expected(close.imageHover, close, probe);
  EXPECT_TRUE(Near(ScreenAt(probe, hover), hover));
  FakeButton(1, true);
  uint32_t down = Expected(close.imageDown, close, probe);
  EXPECT_TRUE(Near(ScreenAt(probe, down), down));
  EXPECT_TRUE(gClicks.empty());
  FakeButton(1, false);
  EXPECT_TRUE(Near(ScreenAt(probe, hover), hover));
  ASSERT_TRUE(PumpUntil([] { return !gClicks.empty(); }));
  EXPECT_EQ(gClicks, std::vector<int32_t>{kCloseButton});
  FakeMotion(100 + 400, 100 + 300);
  EXPECT_TRUE(Near(ScreenAt(probe, up), up));
}

TEST_F(SkinDisplayTest, DragByTheCaptionMovesTheWindow) {
  ShowWindow(window->hwnd, SW_SHOW);
  SetForegroundWindow(window->hwnd);
  uint32_t header = background->Frame()->GetPixel(150, 30) & 0xFFFFFF;
  ASSERT_TRUE(Near(ScreenAt({150, 30}, header), header));
  FakeMotion(100 + 150, 100 + 30);
  FakeButton(1, true);
  FakeMotion(100 + 200, 100 + 60);
  FakeMotion(100 + 250, 100 + 90);
  FakeButton(1, false);
  ASSERT_TRUE(PumpUntil([this] {
    Rect rect;
    GetWindowRect(window->hwnd, &rect);
    return rect.left == 200 && rect.top == 160;
  }));
  EXPECT_TRUE(Near(PixelAfterPumping(200 + 150, 160 + 30, header), header));
  EXPECT_TRUE(gClicks.empty());
}

TEST_F(SkinDisplayTest, ClickOnATransparentPixelReachesTheWindowBelow) {
  WindowHandle below = Solid(0x336699, WS_POPUP | WS_VISIBLE, {900, 80, 1250, 500});
  ASSERT_EQ(PixelAfterPumping(1200, 120, 0x336699), 0x336699u);
  ShowWindow(window->hwnd, SW_SHOW);
  SetForegroundWindow(window->hwnd);
  // Window point (1010, 20) is outside the panel and the emblem: alpha 0.
  ASSERT_EQ(background->Frame()->GetPixel(1010, 20) >> 24, 0u);
  ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == window->hwnd; }));
  gLog.clear();
  FakeMotion(100 + 1010, 100 + 20);
  FakeButton(1, true);
  FakeButton(1, false);
  EXPECT_TRUE(PumpUntil([below] { return CountOf(below, WM_LBUTTONDOWN) == 1; }));
  EXPECT_TRUE(gClicks.empty());
}

TEST_F(SkinDisplayTest, MainWindowIconReachesTheDesktop) {
  std::filesystem::current_path(mPrevious);
  char pattern[] = "/tmp/nivra-skin-icon-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::filesystem::current_path(pattern);
  Surface picture(32, 32);
  picture.Fill(0xFFC08040);
  ASSERT_TRUE(picture.SavePng("#101"));
  MainWindow main;
  ASSERT_TRUE(CreateMainWindow(&main, 200, 200, 640, 480, u"Nivra Online", 0x71));
  ShowWindow(main.hwnd, SW_SHOW);
  ASSERT_TRUE(SetMainWindowIcon(&main));
  unsigned long width = 0, height = 0, pixel = 0;
  ASSERT_TRUE(PumpUntil([&] {
    unsigned long xwindow = GtkXWindowOf(main.hwnd);
    return xwindow != 0 && ReadDesktopIcon(DisplayEnvironment::server->display(), xwindow, &width, &height, &pixel);
  }));
  EXPECT_EQ(width, 32u);
  EXPECT_EQ(height, 32u);
  EXPECT_EQ(pixel & 0xFFFFFFFF, 0xFFC08040u);
  DestroyWindow(main.hwnd);
  Settle();
  std::filesystem::current_path(NIVRA_DEMO_SKIN_DIR);
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace Nivra::UiTest
