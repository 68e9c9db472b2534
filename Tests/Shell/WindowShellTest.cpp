#include <gtest/gtest.h>

#include <string>

#include "../Platform/Ui/UiTestSupport.h"
#include "Platform/Ui/Tray.h"
#include "Shell/BossHotkey.h"
#include "Shell/TrayIcon.h"

namespace Nivra::UiTest {
namespace {

class WindowShellTest : public UiFixture {};

TEST_F(WindowShellTest, TrayIconIsIconZeroWithTheCallbackMessageAndACutTip) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  std::u16string tip(200, u'x');
  tip[126] = u'y';
  addTrayIcon(window, tip.c_str());
  auto icons = GetTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].window, window);
  EXPECT_EQ(icons[0].id, 0u);
  EXPECT_EQ(icons[0].callbackMessage, 1090u);
  EXPECT_EQ(icons[0].icon, 101u);
  EXPECT_EQ(icons[0].tip, tip.substr(0, 127));

  ASSERT_TRUE(ClickTrayIcon(window, 0, WM_LBUTTONDOWN, WM_LBUTTONUP));
  Drain();
  EXPECT_EQ(CountOf(window, 1090), 2);
  EXPECT_TRUE(removeTrayIcon(window));
  EXPECT_TRUE(GetTrayIcons().empty());
  EXPECT_FALSE(removeTrayIcon(window));  // the shell's answer: there is none
}

TEST_F(WindowShellTest, BossHotkeyRegistersTheValueOfAHotkeyBox) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  WindowHandle other = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  EXPECT_EQ(HotkeyModifiers(0x0741), MOD_SHIFT | MOD_CONTROL | MOD_ALT);

  ASSERT_TRUE(setBossHotkey(window, 0x0241));  // Control+A
  PressKey(VK_CONTROL);
  TypeKey('A');
  ReleaseKey(VK_CONTROL);
  Drain();
  ASSERT_EQ(CountOf(window, WM_HOTKEY), 1);
  for (const Recorded& r : gLog)
    if (r.message == WM_HOTKEY) {
      EXPECT_EQ(r.wParam, 0u);
      EXPECT_EQ(r.lParam, LParam(MOD_CONTROL | ('A' << 16)));
    }

  // Another window cannot take the combination while it is held.
  EXPECT_FALSE(setBossHotkey(other, 0x0241));
  // Value 0 only unregisters and reports false; then the other window can have it.
  EXPECT_FALSE(setBossHotkey(window, 0));
  EXPECT_TRUE(setBossHotkey(other, 0x0241));

  // A key alone, and re-registering replaces the window's hotkey 0.
  gLog.clear();
  ASSERT_TRUE(setBossHotkey(window, 0x0041));
  ASSERT_TRUE(setBossHotkey(window, 0x0042));
  TypeKey('A');
  TypeKey('B');
  Drain();
  EXPECT_EQ(CountOf(window, WM_HOTKEY), 1);
  setBossHotkey(window, 0);
  setBossHotkey(other, 0);
}

}  // namespace
}  // namespace Nivra::UiTest
