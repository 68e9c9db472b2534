// Top-level windows on a real X server: shown, moved, hidden, re-parented and
// repainted, checked pixel by pixel from the X server.
#include "DisplayTestSupport.h"
#include "Platform/Ui/Region.h"
#include "Platform/Ui/Tray.h"

namespace Nivra::UiTest {
namespace {

using WindowMirrorTest = DisplayFixture;

constexpr uint32_t kRed = 0xE01010, kBlue = 0x1020E0, kGreen = 0x10C020, kWhite = 0xFFFFFF;

TEST_F(WindowMirrorTest, TopLevelWindowFollowsShowMoveSizeHideAndDestroy) {
  WindowHandle window = Solid(kRed, WS_POPUP | WS_VISIBLE, {100, 100, 300, 250});
  EXPECT_EQ(PixelAfterPumping(150, 150, kRed), kRed);
  EXPECT_EQ(ScreenPixel(299, 249), kRed);
  EXPECT_EQ(ScreenPixel(300, 250), kRootColor);

  SetWindowPos(window, nullptr, 400, 300, 120, 80, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(PixelAfterPumping(150, 150, kRootColor), kRootColor);
  EXPECT_EQ(PixelAfterPumping(519, 379, kRed), kRed);
  EXPECT_EQ(PixelAfterPumping(520, 300, kRootColor), kRootColor);

  ShowWindow(window, SW_HIDE);
  EXPECT_EQ(PixelAfterPumping(450, 330, kRootColor), kRootColor);
  // Shown again through SetWindowPos alone.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(PixelAfterPumping(450, 330, kRed), kRed);

  DestroyWindow(window);
  EXPECT_EQ(PixelAfterPumping(450, 330, kRootColor), kRootColor);
}

TEST_F(WindowMirrorTest, ChildRepaintReachesTheScreenAtTheNextPumpNotInsideReleaseDc) {
  WindowHandle parent = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  WindowHandle child = Solid(kBlue, WS_CHILD | WS_VISIBLE, {20, 20, 80, 80}, parent);
  ASSERT_EQ(PixelAfterPumping(130, 130, kBlue), kBlue);
  EXPECT_EQ(ScreenPixel(119, 130), kWhite);

  Recolor(child, kGreen);
  ASSERT_EQ(PixelAfterPumping(130, 130, kGreen), kGreen);

  // Drawing through a context shows only when the thread pumps again.
  DeviceContext* dc = GetDC(child);
  FillSolidRect(dc, {0, 0, 10, 10}, kRed);
  ReleaseDC(child, dc);
  SyncBackendDisplay();
  EXPECT_EQ(ScreenPixel(122, 122), kGreen);
  EXPECT_EQ(PixelAfterPumping(122, 122, kRed), kRed);
}

TEST_F(WindowMirrorTest, SetParentTurnsTopLevelWindowsIntoChildrenAndBack) {
  WindowHandle host = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  WindowHandle guest = Solid(kBlue, WS_POPUP | WS_VISIBLE, {600, 100, 700, 200});
  ASSERT_EQ(PixelAfterPumping(650, 150, kBlue), kBlue);

  SetWindowLongPtr(guest, GWL_STYLE, (GetWindowLongPtr(guest, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
  SetParent(guest, host);
  SetWindowPos(guest, nullptr, 10, 10, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(PixelAfterPumping(650, 150, kRootColor), kRootColor);
  EXPECT_EQ(PixelAfterPumping(160, 160, kBlue), kBlue);

  SetWindowLongPtr(guest, GWL_STYLE, (GetWindowLongPtr(guest, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
  SetParent(guest, nullptr);
  SetWindowPos(guest, nullptr, 600, 400, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(PixelAfterPumping(160, 160, kWhite), kWhite);
  EXPECT_EQ(PixelAfterPumping(650, 450, kBlue), kBlue);
}

TEST_F(WindowMirrorTest, RegionShapesTheWindowAndTitleAndFlashingReachTheDesktop) {
  WindowHandle window = Solid(kRed, WS_POPUP | WS_VISIBLE, {100, 100, 300, 250});
  WindowHandle other = Solid(kBlue, WS_POPUP | WS_VISIBLE, {600, 100, 700, 200});
  ASSERT_EQ(PixelAfterPumping(250, 200, kRed), kRed);
  SetWindowRgn(window, new Region(Rect{0, 0, 100, 150}), true);
  EXPECT_EQ(PixelAfterPumping(250, 200, kRootColor), kRootColor);
  EXPECT_EQ(PixelAfterPumping(150, 200, kRed), kRed);
  SetWindowRgn(window, nullptr, true);
  EXPECT_EQ(PixelAfterPumping(250, 200, kRed), kRed);

  unsigned long x = GtkXWindowOf(window);
  SetWindowText(window, u"Nivra");
  EXPECT_TRUE(PumpUntil([&] { return WindowTitle(x) == "Nivra"; }));
  SetForegroundWindow(other);
  Settle();
  FlashWindow(window, true);
  EXPECT_TRUE(PumpUntil([&] { return WantsAttention(x); }));
  FlashWindow(window, false);
  EXPECT_TRUE(PumpUntil([&] { return !WantsAttention(x); }));
}

TEST_F(WindowMirrorTest, TrayHostIsAnXEmbedTrayOrAStatusNotifierHost) {
  // No session bus and no tray program: hiding to the tray must minimise.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nivra-test-bus", 1);
  EXPECT_FALSE(TrayHostExists());
  BecomeSystemTray();
  EXPECT_TRUE(TrayHostExists());
}

}  // namespace
}  // namespace Nivra::UiTest
