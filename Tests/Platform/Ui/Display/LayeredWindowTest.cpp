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

}  // namespace
}  // namespace Nivra::UiTest
