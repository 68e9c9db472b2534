// Layered windows on a real X server, with and without a compositing manager:
// a fully transparent pixel lets a click through to another program's window
// below; without a compositing manager the window is shaped from its alpha and
// partial alpha is blended over black.
#include "DisplayTestSupport.h"

namespace Nivra::UiTest {
namespace {

#if NIVRA_TEST_DESKTOP == 2
#define LAYERED_TEST ComposedLayeredWindowTest
#else
#define LAYERED_TEST LayeredWindowTest
#endif
using LAYERED_TEST = DisplayFixture;

constexpr uint32_t kGrey = 0x808080;

// 300 x 200: the left half opaque red, then a quarter of half-transparent red,
// then a fully transparent quarter.
void ShowLayered(WindowHandle window) {
  ASSERT_TRUE(ShowLayeredPicture(window, {100, 100}, {300, 200}, [](DeviceContext* memory) {
    FillRectangle(memory, {0, 0, 150, 200}, 0xFFFF0000u);
    FillRectangle(memory, {150, 0, 225, 200}, 0x80FF0000u);
  }));
}

TEST_F(LAYERED_TEST, FullyTransparentPixelsLetClicksThroughToTheWindowBelow) {
  ShowProbeWindow(100, 100, 300, 200, kGrey);  // another program's window
  WindowHandle window = Make(WS_POPUP, {100, 100, 400, 300}, nullptr, WS_EX_LAYERED);
  ShowLayered(window);
  ShowWindow(window, SW_SHOW);
  ASSERT_EQ(PixelAfterPumping(120, 150, 0xFF0000), 0xFF0000u);
  if (kDesktop != 2) {
    EXPECT_EQ(PixelAfterPumping(350, 150, kGrey), kGrey);  // shaped: the window below shows
    uint32_t half = ScreenPixel(280, 150);
    EXPECT_NEAR(int(half >> 16), 0x80, 2);  // blended over black
    EXPECT_EQ(half & 0xFFFF, 0u);
  }

  ProbeWindowPressed();
  struct Case {
    Point point;
    bool reachesBelow;
  };
  for (Case c : {Case{{350, 150}, true}, Case{{280, 150}, false}, Case{{120, 150}, false}}) {
    FakeMotion(c.point.x, c.point.y);
    FakeButton(1, true);
    FakeButton(1, false);
    Settle();
    EXPECT_EQ(ProbeWindowPressed(), c.reachesBelow) << c.point.x;
  }
}

// A window that becomes layered keeps its X window: made again, it would
// vanish and come back (the launcher window is made before its skin makes it
// layered). Without a compositing manager that holds even after it was shown;
// with one, only a new X window can have the RGBA visual then, and that one
// takes over the keyboard.
TEST_F(LAYERED_TEST, AWindowThatBecomesLayeredKeepsItsXWindow) {
  struct Case {
    const char* what;
    bool shownFirst;
  };
  for (Case c : {Case{"layered before it is first shown", false}, Case{"layered after it was shown", true}}) {
    WindowHandle window = Solid(0x0000AA, WS_POPUP, {100, 100, 400, 300});
    Settle();  // the mirror exists, nothing is mapped yet
    uint32_t below = ScreenPixel(350, 150);
    unsigned long x = 0;
    if (c.shownFirst) {
      ShowWindow(window, SW_SHOWNA);
      ASSERT_EQ(PixelAfterPumping(120, 150, 0x0000AA), 0x0000AAu) << c.what;
      FakeMotion(120, 150);  // the player's click activates it and gives it the keyboard
      FakeButton(1, true);
      FakeButton(1, false);
      x = GtkXWindowOf(window);
      ASSERT_TRUE(PumpUntil([x] { return FocusedWindow() == x; })) << c.what;
      WatchUnmaps(x);
    }
    SetWindowLongPtr(window, GWL_EXSTYLE, WS_EX_LAYERED);
    ShowLayered(window);
    ShowWindow(window, SW_SHOW);
    if (!c.shownFirst) {
      x = GtkXWindowOf(window);  // made and mapped now
      WatchUnmaps(x);
    }
    EXPECT_EQ(PixelAfterPumping(120, 150, 0xFF0000), 0xFF0000u) << c.what;
    EXPECT_EQ(PixelAfterPumping(350, 150, below), below) << c.what << ": the transparent part";
    SetWindowText(window, u"a later change");  // the mirror is brought up to date again
    PumpFor(200);
    EXPECT_EQ(GetForegroundWindow(), window) << c.what;
    if (c.shownFirst) {
      EXPECT_TRUE(PumpUntil([window] { return FocusedWindow() == GtkXWindowOf(window); })) << c.what;
    }
    if (!c.shownFirst || kDesktop != 2) {
      EXPECT_EQ(GtkXWindowOf(window), x) << c.what;
      EXPECT_EQ(UnmapsSeen(x), 0) << c.what;
    }
    DestroyWindow(window);
    Settle();
  }
}

}  // namespace
}  // namespace Nivra::UiTest
