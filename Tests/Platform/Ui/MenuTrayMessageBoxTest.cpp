#include <cstdlib>

#include "Platform/Ui/Image.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/Tray.h"
#include "UiTestSupport.h"

namespace Nivra::UiTest {
namespace {

class MenuTest : public UiFixture {};

TEST_F(MenuTest, ClickingAMenuBarItemSendsItsCommand) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 700, 400});
  Rect before;
  GetClientRect(window, &before);
  Menu* menu = CreateMenu();
  Surface pixels(16, 16);
  pixels.Fill(OpaqueColor(0x00FF00));
  std::unique_ptr<Image> bitmap(Image::FromSurface(pixels));
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, 1001, u"刷新"));
  ASSERT_TRUE(AppendMenu(menu, MF_BITMAP, 1002, bitmap.get()));
  ASSERT_TRUE(AppendMenu(menu, MF_STRING, 5, u"Forum"));
  MenuItemInfo info;
  info.mask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfo(menu, 2, true, &info));
  info.type |= MFT_RIGHTJUSTIFY;
  ASSERT_TRUE(SetMenuItemInfo(menu, 2, true, &info));
  ASSERT_TRUE(SetMenu(window, menu));
  Rect after;
  GetClientRect(window, &after);
  EXPECT_EQ(before.Height() - after.Height(), GetSystemMetrics(SM_CYMENU));

  Rect first, last, windowRect;
  ASSERT_TRUE(GetMenuItemRect(window, menu, 0, &first));
  ASSERT_TRUE(GetMenuItemRect(window, menu, 2, &last));
  GetWindowRect(window, &windowRect);
  EXPECT_EQ(last.right, windowRect.right - GetSystemMetrics(SM_CXFRAME));  // right-justified
  EXPECT_LT(first.right, last.left);

  const WParam expectedIds[] = {1001, 1002, 5};
  for (uint32_t position : {0u, 1u, 2u}) {
    Rect item;
    GetMenuItemRect(window, menu, position, &item);
    gLog.clear();
    ClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    Drain();
    std::vector<WParam> commands;
    for (const Recorded& r : gLog)
      if (r.message == WM_COMMAND) commands.push_back(r.wParam);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], expectedIds[position]);
  }
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(MenuTest, TrayIconRecordsAreKeptAndClickable) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10});
  NotifyIconData data;
  data.window = window;
  data.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.callbackMessage = WM_USER + 66;
  data.icon = 101;
  std::u16string longTip(200, u'x');
  std::copy_n(longTip.begin(), 127, data.tip);
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, &data));
  EXPECT_FALSE(ShellNotifyIcon(NIM_ADD, &data));
  auto icons = GetTrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip.size(), 127u);
  gLog.clear();
  ASSERT_TRUE(ClickTrayIcon(window, 0, WM_LBUTTONDOWN, WM_LBUTTONUP));
  Drain();
  std::vector<LParam> mouse;
  for (const Recorded& r : gLog)
    if (r.message == WM_USER + 66) mouse.push_back(r.lParam);
  EXPECT_EQ(mouse, (std::vector<LParam>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_TRUE(ShellNotifyIcon(NIM_DELETE, &data));
  EXPECT_FALSE(ShellNotifyIcon(NIM_DELETE, &data));
  EXPECT_FALSE(ClickTrayIcon(window, 0, WM_LBUTTONDOWN, WM_LBUTTONUP));
}

TEST_F(MenuTest, MessageBoxAnswersComeFromTheResponderThenTheSettingElseFailure) {
  WindowHandle owner = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
  unsetenv("NIVRA_MESSAGE_BOX_ANSWER");
  EXPECT_EQ(MessageBox(owner, u"是否确定退出微端？", u"t", MB_YESNO | MB_ICONQUESTION), 0);
  struct Case {
    const char* setting;
    uint32_t type;
    int32_t expected;
  } cases[] = {
      {"yes", MB_YESNO, IDYES}, {"NO", MB_YESNO, IDNO}, {"ok", MB_OKCANCEL, IDOK},
      {"2", MB_OKCANCEL, IDCANCEL}, {"yes", MB_OKCANCEL, 0}, {"maybe", MB_OK, 0},
  };
  for (const Case& c : cases) {
    setenv("NIVRA_MESSAGE_BOX_ANSWER", c.setting, 1);
    EXPECT_EQ(MessageBox(owner, u"q", u"t", c.type), c.expected) << c.setting;
  }
  unsetenv("NIVRA_MESSAGE_BOX_ANSWER");
  MessageBoxRequest seen;
  bool ownerEnabledDuringBox = true;
  SetMessageBoxResponder([&](const MessageBoxRequest& request) {
    seen = request;
    ownerEnabledDuringBox = IsWindowEnabled(request.owner);
    return IDNO;
  });
  EXPECT_EQ(MessageBox(owner, u"是否确定退出微端？", u"Title", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seen.text, u"是否确定退出微端？");
  EXPECT_EQ(seen.caption, u"Title");
  EXPECT_EQ(seen.type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_FALSE(ownerEnabledDuringBox);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
}  // namespace Nivra::UiTest
