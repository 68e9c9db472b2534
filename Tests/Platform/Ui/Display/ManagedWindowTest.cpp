// Our windows under a window manager (openbox): styles as the manager reads
// them, the keyboard for a managed window, iconify and deiconify made by the
// manager, and the drop-down list outside its management.
#include "DisplayTestSupport.h"
#include "Platform/Ui/Gtk/ImposedGeometry.h"
#include "Platform/Ui/Controls.h"
#include "Platform/Ui/Screen.h"

namespace Nivra::UiTest {
namespace {

using ManagedWindowTest = DisplayFixture;

constexpr uint32_t kWhite = 0xFFFFFF, kBlue = 0x1020E0;

TEST_F(ManagedWindowTest, StylesBecomeWindowManagerHints) {
  WindowHandle owner = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  WindowHandle tool = Solid(kBlue, WS_POPUP | WS_VISIBLE, {500, 100, 600, 200}, owner,
                            WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  ASSERT_EQ(PixelAfterPumping(550, 150, kBlue), kBlue);
  unsigned long ownerX = GtkXWindowOf(owner), toolX = GtkXWindowOf(tool);
  ASSERT_NE(toolX, 0u);
  EXPECT_TRUE(PumpUntil([&] { return HasNetWmState(toolX, "_NET_WM_STATE_SKIP_TASKBAR"); }));
  EXPECT_TRUE(HasNetWmState(toolX, "_NET_WM_STATE_ABOVE"));
  EXPECT_EQ(TransientFor(toolX), ownerX);
  EXPECT_FALSE(HasNetWmState(ownerX, "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_FALSE(IsOverrideRedirect(ownerX));
  // The window is undecorated: its pixels start at its own corner.
  EXPECT_EQ(PixelAfterPumping(100, 100, kWhite), kWhite);
}

TEST_F(ManagedWindowTest, ManagedWindowGetsTheKeyboard) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  ASSERT_EQ(PixelAfterPumping(150, 150, kWhite), kWhite);
  SetForegroundWindow(window);
  Settle();
  gLog.clear();
  unsigned code = KeycodeOf("b");
  ASSERT_TRUE(PumpUntil([&] {
    FakeKey(code, true);
    FakeKey(code, false);
    Settle();
    return CountOf(window, WM_KEYDOWN) > 0;
  }));
}

TEST_F(ManagedWindowTest, IconifyAndDeiconifyByTheManagerArriveAsSystemCommands) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  ASSERT_EQ(PixelAfterPumping(150, 150, kWhite), kWhite);
  unsigned long x = GtkXWindowOf(window);
  ASSERT_TRUE(PumpUntil([&] { return IsManaged(x); }));  // the manager takes it on in its own time
  gLog.clear();
  SendIconifyRequest(x);
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(window); }));
  EXPECT_EQ(CountOf(window, WM_SYSCOMMAND), 1);
  MapWindowAgain(x);
  ASSERT_TRUE(PumpUntil([&] { return !IsIconic(window); }));
  EXPECT_EQ(CountOf(window, WM_SYSCOMMAND), 2);
  // Minimising from our side is not echoed back as a command.
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return HasNetWmState(x, "_NET_WM_STATE_HIDDEN"); }));
  Settle();
  EXPECT_EQ(CountOf(window, WM_SYSCOMMAND), 2);
}

TEST_F(ManagedWindowTest, PlacesTheManagerImposesReachTheWindow) {
  constexpr uint32_t kGreen = 0x22AA44;
  WindowHandle window = Solid(kGreen, WS_POPUP | WS_THICKFRAME | WS_VISIBLE, {100, 100, 400, 300});
  ASSERT_EQ(PixelAfterPumping(150, 150, kGreen), kGreen);
  unsigned long x = GtkXWindowOf(window);
  ASSERT_TRUE(PumpUntil([&] { return IsManaged(x); }));
  gLog.clear();
  AskManagerToPlace(x, 200, 150, 500, 350);
  Rect placed;
  ASSERT_TRUE(PumpUntil([&] {
    GetWindowRect(window, &placed);
    return placed == Rect{200, 150, 700, 500};
  })) << "the window stayed at " << placed.left << "," << placed.top << " " << placed.Width() << "x" << placed.Height();
  EXPECT_GE(CountOf(window, WM_SIZE), 1);
  EXPECT_GE(CountOf(window, WM_WINDOWPOSCHANGING), 1);
  // Its pixels follow: the new far corner shows the window.
  EXPECT_EQ(PixelAfterPumping(690, 490, kGreen), kGreen);
}

// A maximised window keeps its sizing frame outside the work area, where a
// window manager would not leave it: the X window shows the part inside, so
// the frame stays out of sight and the far edges stay on the screen; the
// window restored shows whole again.
TEST_F(ManagedWindowTest, AMaximisedWindowShowsOnlyWhatLiesInTheWorkArea) {
  constexpr uint32_t kOrange = 0xDD7711;
  WindowHandle window = Solid(kOrange, WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400});
  ASSERT_EQ(PixelAfterPumping(300, 300, kOrange), kOrange);
  unsigned long x = GtkXWindowOf(window);
  ASSERT_TRUE(PumpUntil([&] { return IsManaged(x); }));
  ShowWindow(window, SW_MAXIMIZE);
  Rect work = GetWorkArea(), rect;
  GetWindowRect(window, &rect);
  ASSERT_LT(rect.left, work.left) << "the frame lies outside the work area";
  int gx = 0, gy = 0, gw = 0, gh = 0;
  EXPECT_TRUE(PumpUntil([&] { return XGeometry(x, &gx, &gy, &gw, &gh) && Rect{gx, gy, gx + gw, gy + gh} == work; }))
      << gx << "," << gy << " " << gw << "x" << gh;
  // The left edge of the work area shows the client, the right edge too.
  int middle = (work.top + work.bottom) / 2;
  EXPECT_EQ(PixelAfterPumping(work.left, middle, kOrange), kOrange);
  EXPECT_EQ(PixelAfterPumping(work.right - 1, middle, kOrange), kOrange);
  // The manager left the window where the system put it.
  Settle();
  Rect after;
  GetWindowRect(window, &after);
  EXPECT_EQ(after, rect);
  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(PumpUntil([&] { return XGeometry(x, &gx, &gy, &gw, &gh) && Rect{gx, gy, gx + gw, gy + gh} == Rect{100, 100, 500, 400}; }));
}

TEST_F(ManagedWindowTest, ARunOfOwnMovesEndsWhereTheLastOneAsked) {
  constexpr uint32_t kBlue = 0x2244AA;
  WindowHandle window = Solid(kBlue, WS_POPUP | WS_THICKFRAME | WS_VISIBLE, {100, 100, 400, 300});
  ASSERT_EQ(PixelAfterPumping(150, 150, kBlue), kBlue);
  unsigned long x = GtkXWindowOf(window);
  ASSERT_TRUE(PumpUntil([&] { return IsManaged(x); }));
  // A drag: many moves and sizes, faster than their echoes come back.
  for (int i = 1; i <= 40; ++i) {
    SetWindowPos(window, nullptr, 100 + 7 * i, 100 + 3 * i, 300 + 2 * i, 200 + i, SWP_NOZORDER | SWP_NOACTIVATE);
    if (i % 5 == 0) Settle();
  }
  const Rect last{380, 220, 380 + 380, 220 + 240};
  int gx = 0, gy = 0, gw = 0, gh = 0;
  ASSERT_TRUE(PumpUntil([&] { return XGeometry(x, &gx, &gy, &gw, &gh) && Rect{gx, gy, gx + gw, gy + gh} == last; }));
  // Late echoes and the check for unanswered requests never send it back.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ImposedGeometry::kAnswerLimit + 500);
  while (std::chrono::steady_clock::now() < until) {
    Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Rect now;
  GetWindowRect(window, &now);
  EXPECT_EQ(now, last);
  ASSERT_TRUE(XGeometry(x, &gx, &gy, &gw, &gh));
  EXPECT_EQ((Rect{gx, gy, gx + gw, gy + gh}), last);
}

TEST_F(ManagedWindowTest, ComboDropDownIsOutsideTheManagerAndHoldsThePointer) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  WindowHandle combo = CreateWindowEx(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 24,
                                      window, 1, nullptr);
  ASSERT_NE(combo, nullptr);
  SendMessage(combo, CB_ADDSTRING, 0, LParam(u"one"));
  SendMessage(combo, CB_ADDSTRING, 0, LParam(u"two"));
  ASSERT_EQ(PixelAfterPumping(350, 250, kWhite), kWhite);
  EXPECT_FALSE(PointerGrabbed());
  SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
  Settle();
  WindowHandle list = nullptr;
  for (WindowHandle w = GetTopWindow(nullptr); w && !list; w = GetWindow(w, GW_HWNDNEXT)) {
    char16_t name[32];
    if (GetClassName(w, name, 32) && std::u16string(name) == u"ComboLBox") list = w;
  }
  ASSERT_NE(list, nullptr);
  unsigned long x = GtkXWindowOf(list);
  ASSERT_NE(x, 0u);
  EXPECT_TRUE(IsOverrideRedirect(x));
  EXPECT_TRUE(PumpUntil([] { return PointerGrabbed(); }));
  SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
  EXPECT_TRUE(PumpUntil([] { return !PointerGrabbed(); }));
}

}  // namespace
}  // namespace Nivra::UiTest
