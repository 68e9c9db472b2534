// The X stacking order of our top-level windows follows the window system's
// z-order, on a bare X server and under a window manager.
#include "DisplayTestSupport.h"

namespace Nivra::UiTest {
namespace {

using StackingTest = DisplayFixture;

TEST_F(StackingTest, SetWindowPosOrderReachesTheXStackingOrder) {
  WindowHandle a = Solid(0xFF0000, WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  WindowHandle b = Solid(0x00FF00, WS_POPUP | WS_VISIBLE, {150, 150, 350, 350});
  WindowHandle c = Solid(0x0000FF, WS_POPUP | WS_VISIBLE, {200, 200, 400, 400});
  ASSERT_EQ(PixelAfterPumping(250, 250, 0x0000FF), 0x0000FFu);
  std::map<WindowHandle, unsigned long> x{{a, GtkXWindowOf(a)}, {b, GtkXWindowOf(b)}, {c, GtkXWindowOf(c)}};
  auto stacked = [&] { return StackedBottomUp({x[a], x[b], x[c]}); };
  auto bottomUp = [&](std::vector<WindowHandle> order) {
    std::vector<unsigned long> ids;
    for (WindowHandle w : order) ids.push_back(x[w]);
    return ids;
  };
  ASSERT_TRUE(PumpUntil([&] { return stacked() == bottomUp({a, b, c}); }));
  struct Step {
    const char* what;
    WindowHandle window, insertAfter;
    uint32_t flags;
    std::vector<WindowHandle> bottomUp;
  };
  const uint32_t keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  const Step steps[] = {
      {"to the top", a, HWND_TOP, keep, {b, c, a}},
      {"to the bottom", c, HWND_BOTTOM, keep, {c, b, a}},
      {"below a window", c, a, keep, {b, c, a}},
      {"topmost above a later top", b, HWND_TOPMOST, keep, {c, a, b}},
      {"a normal window to the top stays below the topmost one", c, HWND_TOP, keep, {a, c, b}},
      {"activation", a, HWND_TOP, SWP_NOMOVE | SWP_NOSIZE, {c, a, b}},
  };
  for (const Step& step : steps) {
    SetWindowPos(step.window, step.insertAfter, 0, 0, 0, 0, step.flags);
    EXPECT_TRUE(PumpUntil([&] { return stacked() == bottomUp(step.bottomUp); })) << step.what;
  }
  // What shows at a point where all three overlap follows.
  EXPECT_EQ(PixelAfterPumping(250, 250, 0x00FF00), 0x00FF00u);
}

}  // namespace
}  // namespace Nivra::UiTest
