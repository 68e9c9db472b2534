// The X stacking order of our top-level windows follows the window system's
// z-order, and activation the X server's focus without asking for it again,
// on a bare X server and under a window manager.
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


// A window hidden and shown again before the X server's focus events for the
// hide have come back: stale focus notices must not make activation bounce
// between our windows (each bounce asks the server again, without end).
TEST_F(StackingTest, ActivationSettlesWhenAWindowIsHiddenAndShownAgainAtOnce) {
  WindowHandle a = Solid(0xAA0000, WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  SetForegroundWindow(a);
  ASSERT_EQ(PixelAfterPumping(150, 150, 0xAA0000), 0xAA0000u);
  WindowHandle b = Solid(0x00AA00, WS_POPUP, {400, 100, 600, 300});
  for (int round = 0; round < 5; ++round) {
    ShowWindow(b, SW_SHOW);
    SetForegroundWindow(b);
    Settle();
    ShowWindow(b, SW_HIDE);
    DispatchPendingMessages();
    ShowWindow(b, SW_SHOW);
    SetForegroundWindow(b);
    DispatchPendingMessages();
  }
  // Quiet for a second, then no activation may change any more.
  PumpFor(1000);
  gLog.clear();
  PumpFor(1000);
  EXPECT_EQ(CountOf(a, WM_ACTIVATE) + CountOf(b, WM_ACTIVATE), 0) << "activation still bounces";
  // The window system agrees with the X server. On a bare server the last
  // request is b's; a window manager has the last word, and one that runs
  // late hands the focus back to a when it sees b's hide after our request.
  WindowHandle foreground = GetForegroundWindow();
  EXPECT_TRUE(FocusIsIn(GtkXWindowOf(foreground))) << "the keys go to another window than the active one";
  if (WindowManagerRunning())
    EXPECT_TRUE(foreground == a || foreground == b);
  else
    EXPECT_EQ(foreground, b);
}


// A window shown without activation keeps away from the keyboard: a window
// manager would otherwise focus it as it maps it, and the window system
// follows the X server's focus.
TEST_F(StackingTest, AWindowShownWithoutActivationLeavesTheActiveWindowActive) {
  WindowHandle a = Solid(0xAA0000, WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  SetForegroundWindow(a);
  ASSERT_EQ(PixelAfterPumping(150, 150, 0xAA0000), 0xAA0000u);
  ASSERT_TRUE(PumpUntil([a] { return GetForegroundWindow() == a; }));
  WindowHandle b = Solid(0x00AA00, WS_POPUP, {400, 100, 600, 300});
  gLog.clear();
  ShowWindow(b, SW_SHOWNA);
  ASSERT_EQ(PixelAfterPumping(450, 150, 0x00AA00), 0x00AA00u);
  PumpFor(500);  // the window manager's answers to the map come in this time
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(CountOf(a, WM_ACTIVATE) + CountOf(b, WM_ACTIVATE), 0);
}

}  // namespace
}  // namespace Nivra::UiTest
