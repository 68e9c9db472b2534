// Tray icons on a desktop with a system tray (trayer): the icon appears in the
// tray, real clicks on it come back as the icon's callback message, and a
// deleted icon leaves the tray.
#include "DisplayTestSupport.h"
#include "Platform/Ui/Tray.h"

namespace Nivra::UiTest {
namespace {

class TrayTest : public DisplayFixture {
 protected:
  // Only the XEmbed tray: a session bus of the machine's, where a panel may
  // host notifier items, is out of reach.
  static void SetUpTestSuite() { setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nivra-test-bus", 1); }
};

constexpr uint32_t kCallback = 1090;

bool ClickCame(WindowHandle window, LParam mouseMessage) {
  for (const Recorded& r : gLog)
    if (r.window == window && r.message == kCallback && r.wParam == 0 && r.lParam == mouseMessage) return true;
  return false;
}

TEST_F(TrayTest, TheIconSitsInTheTrayAndItsClicksComeBack) {
  EXPECT_TRUE(TrayHostExists());
  WindowHandle window = Solid(0x3366AA, WS_POPUP | WS_VISIBLE, {100, 100, 300, 200});
  NotifyIconData data;
  data.window = window;
  data.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.callbackMessage = kCallback;
  data.icon = 101;
  std::u16string tip = u"Nivra \u6E38\u620F";
  std::copy(tip.begin(), tip.end(), data.tip);
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, &data));

  Rect place;
  ASSERT_TRUE(PumpUntil([&] { return ShellNotifyIconGetRect(window, 0, &place) && !place.IsEmpty(); }))
      << "the tray never took the icon";
  // The tray may still be laying its icons out: the click goes where the
  // icon has stayed for a moment.
  for (Rect before; !(before == place);) {
    before = place;
    PumpFor(200);
    ASSERT_TRUE(ShellNotifyIconGetRect(window, 0, &place));
  }
  int x = (place.left + place.right) / 2, y = (place.top + place.bottom) / 2;
  FakeMotion(x, y);
  FakeButton(1, true);
  FakeButton(1, false);
  EXPECT_TRUE(PumpUntil([&] { return ClickCame(window, WM_LBUTTONUP); }));
  EXPECT_TRUE(ClickCame(window, WM_LBUTTONDOWN));
  FakeButton(3, true);
  FakeButton(3, false);
  EXPECT_TRUE(PumpUntil([&] { return ClickCame(window, WM_RBUTTONUP); }));
  EXPECT_TRUE(ClickCame(window, WM_RBUTTONDOWN));

  ASSERT_TRUE(ShellNotifyIcon(NIM_DELETE, &data));
  EXPECT_TRUE(PumpUntil([&] { return !ShellNotifyIconGetRect(window, 0, &place); }));
}

TEST_F(TrayTest, WithoutTheDisplayThereIsNoPlace) {
  Rect place;
  EXPECT_FALSE(ShellNotifyIconGetRect(nullptr, 0, &place));
  EXPECT_FALSE(ShellNotifyIconGetRect(nullptr, 0, nullptr));
}

}  // namespace
}  // namespace Nivra::UiTest
