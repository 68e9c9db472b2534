// Our windows under a window manager (openbox): styles as the manager reads
// them, the keyboard for a managed window, iconify and deiconify made by the
// manager, and the drop-down list outside its management.
#include "DisplayTestSupport.h"
#include "Platform/Ui/Controls.h"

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
