// The `_launcher` chrome and menu methods through the real script engine:
// title strip, title-bar buttons, menu-row items with their pending entries
// and answer keys, classic entries and the IM window's look.
#include <string>

#include "LauncherMethodsTestSupport.h"

namespace NivraTest {
namespace {

using namespace Nivra;

const MenuDefinition* LastPending() {
  Array<MenuDefinition*>& pending = GetLauncherState().menuDefinitions;
  return pending.Length() ? pending[pending.Length() - 1] : nullptr;
}

TEST_F(LauncherMethodsTest, TitleButtonsNeedAllThreePictures) {
  MainWindow& main = GetLauncherMainWindow();
  const struct {
    const char* method;
    int32_t id;
    uint8_t visibleIn;
  } cases[] = {{"addCustomCloseButton", 1007, 255}, {"addCustomMaxButton", 1008, 254},
               {"addCustomRestoreButton", 1009, 253}, {"addCustomMinButton", 1010, 255},
               {"addCustomTrayButton", 1011, 255}};
  for (const auto& c : cases) {
    std::string method = c.method;
    Run("_launcher:" + method + "(1, 'up.png', 'gone.png', 'down.png')");
    EXPECT_EQ(main.systemButtons.Length(), 0) << c.method;
    EXPECT_EQ(LastPending(), nullptr) << c.method;
    EXPECT_TRUE(Bool("return _launcher:" + method + "(65536 + 3, 'up.png', 'hover.png', 'down.png') == _launcher"));
    ASSERT_EQ(main.systemButtons.Length(), 1);
    const TitleBarItem* item = main.systemButtons[0];
    EXPECT_EQ(item->id, c.id);
    EXPECT_EQ(item->visibleIn, c.visibleIn);
    EXPECT_EQ(item->order, 3);  // 16 bits kept
    EXPECT_TRUE(item->param.IsEmpty());
    const MenuDefinition* entry = LastPending();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->id, c.id);
    EXPECT_EQ(entry->bitmap, -1);
    EXPECT_TRUE(entry->rightJustify);
    EXPECT_TRUE(entry->custom);
    main.FreeChrome();
    delete entry;
    GetLauncherState().menuDefinitions.Clear();
  }
}

TEST_F(LauncherMethodsTest, MenuRowItemsTheirListsLabelsAndAnswerKeys) {
  MainWindow& main = GetLauncherMainWindow();
  const struct {
    const char* code;
    bool right;
    int32_t id;
    uint8_t visibleIn;
    const char16_t* param;
    const char16_t* label;
    int32_t offset;
    bool background, hoverBackground;
  } cases[] = {
      {"addCustomURLMenu(true, 3, 5, 'http://web', 'up.png', 'hover.png', 'up.png', 'web', 2, 'blur.png')", true, 5,
       255, u"http://web", u"web", 2, true, false},
      {"addCustomGameMenu(false, 1, 'up.png', 'hover.png', 'up.png', 'game', 4)", false, 1000, 255, u"", u"game", 4,
       false, false},
      {"addCustomRefreshMenu(1, 6, 'up.png', 'hover.png', 'up.png', 'refresh', 2, 'blur.png')", true, 1001, 255, u"",
       u"refresh", 2, true, false},
      {"addCustomCleanMenu(nil, 2, 'up.png', 'hover.png', 'up.png', 'clean')", false, 1003, 255, u"", u"clean", 0,
       false, false},
      {"addCustomBossMenu(true, 1, 'up.png', 'hover.png', 'up.png', 'boss', 2, 'blur.png')", true, 1017, 255, u"",
       u"boss", 2, true, false},
      {"addCustomUserMenu(true, 8, 'up.png', 'hover.png', 'up.png', 'user', 'nick', 'logged', 2, 'blur.png')", true,
       1015, 0, u"", u"user", 2, true, false},
      {"addCustomDropDownMenu(true, 9, 'up.png', 'hover.png', 'up.png', 'cur', 'name', 'addr')", true, 1014, 0, u"", u"",
       0, false, false},
      {"addCustomIMMenu(true, 7, 'up.png', 'hover.png', 'up.png', 'VIP', 'url', '', 2, 'blur.png', 'blur.png')", true,
       1012, 0, u"", u"VIP", 2, true, true},
  };
  for (const auto& c : cases) {
    Run(std::string("_launcher:") + c.code);
    Array<TitleBarItem*>& list = c.right ? main.rightItems : main.leftItems;
    const TitleBarItem* item = nullptr;
    for (int32_t i = 0; i < list.Length(); ++i)
      if (list[i]->id == c.id) item = list[i];
    ASSERT_NE(item, nullptr) << c.code;
    EXPECT_EQ(item->visibleIn, c.visibleIn) << c.code;
    EXPECT_EQ(item->param, c.param) << c.code;
    EXPECT_EQ(item->label, c.label) << c.code;
    EXPECT_EQ(item->labelOffsetY, c.offset) << c.code;
    EXPECT_EQ(item->labelBackground != nullptr, c.background) << c.code;
    EXPECT_EQ(item->labelHoverBackground != nullptr, c.hoverBackground) << c.code;
    EXPECT_NE(item->imageUp, nullptr);
    const MenuDefinition* entry = LastPending();
    EXPECT_EQ(entry->id, c.id);
    EXPECT_EQ(entry->url, c.param);
    EXPECT_TRUE(entry->text.IsEmpty());
    EXPECT_EQ(entry->rightJustify, c.right);
    EXPECT_TRUE(entry->custom);
  }
  // Each list is sorted by order.
  int32_t previous = -1;
  for (int32_t i = 0; i < main.rightItems.Length(); ++i) {
    EXPECT_GE(main.rightItems[i]->order, previous);
    previous = main.rightItems[i]->order;
  }
  EXPECT_EQ(main.leftItems[0]->id, 1000);
  const InfoServerSettings& info = GetLauncherState().infoServer;
  EXPECT_EQ(info.userCaptionKey, u"nick");
  EXPECT_EQ(info.loginDoneKey, u"logged");
  EXPECT_EQ(info.currentServerKey, u"cur");
  EXPECT_EQ(info.serverNameKey, u"name");
  EXPECT_EQ(info.serverAddressKey, u"addr");
  EXPECT_EQ(info.imAddressKey, u"url");
  EXPECT_TRUE(info.imSwitchKey.IsEmpty());
  // Missing pictures leave the item without them; it still exists.
  Run("_launcher:addCustomGameMenu(false, 5, 'gone.png', '', '', 'text only')");
  EXPECT_EQ(main.leftItems[main.leftItems.Length() - 1]->imageUp, nullptr);
}

TEST_F(LauncherMethodsTest, ClassicEntries) {
  const struct {
    const char* code;
    bool added;
    int32_t id;
    const char16_t* text;
    const char16_t* url;
    int32_t bitmap;
    bool right;
  } cases[] = {
      {"addGameMenu('game', 0, false)", true, 1000, u"game", u"", 0, false},
      {"addRefreshMenu('refresh', 12, true)", true, 1001, u"refresh", u"", 12, true},
      {"addClearMenu('clean')", true, 1003, u"clean", u"", 0, false},
      {"addShortcutMenu('link', 'http://s', 3, 1)", true, 1002, u"link", u"http://s", 3, true},
      {"addURLMenu(0, 'web', 'http://w', 0, false)", true, 0, u"web", u"http://w", 0, false},
      {"addURLMenu(1000, 'game page', 'http://g')", true, 1000, u"game page", u"http://g", 0, false},
      {"addURLMenu(1001, 'refused', 'http://x')", false, 0, nullptr, nullptr, 0, false},
      {"addURLMenu(-5, 'refused', 'http://x')", false, 0, nullptr, nullptr, 0, false},  // 0xFFFFFFFB
  };
  for (const auto& c : cases) {
    int32_t before = GetLauncherState().menuDefinitions.Length();
    Run(std::string("_launcher:") + c.code);
    ASSERT_EQ(GetLauncherState().menuDefinitions.Length(), before + (c.added ? 1 : 0)) << c.code;
    if (!c.added) continue;
    const MenuDefinition* entry = LastPending();
    EXPECT_EQ(entry->id, c.id) << c.code;
    EXPECT_EQ(entry->text, c.text) << c.code;
    EXPECT_EQ(entry->url, c.url) << c.code;
    EXPECT_EQ(entry->bitmap, c.bitmap) << c.code;
    EXPECT_EQ(entry->rightJustify, c.right) << c.code;
    EXPECT_FALSE(entry->custom) << c.code;
  }
}

TEST_F(LauncherMethodsTest, TitleStripIconAndMargins) {
  MainWindow& main = GetLauncherMainWindow();
  Run("_launcher:setCustomTitleBarBackground('l.png', 'gone.png', 'r.png')");
  EXPECT_FALSE(main.CustomChrome());
  Run("_launcher:setCustomTitleBarBackground('l.png', 'm.png', 'r.png')"
      ":setCustomTitleBarIcon('logo.png'):setCustomMenuBarMargins(24, 150.4, 97, 2)");
  EXPECT_TRUE(main.CustomChrome());
  Image* icon = main.titleIcon;
  ASSERT_NE(icon, nullptr);
  Run("_launcher:setCustomTitleBarIcon('gone.png')");
  EXPECT_EQ(main.titleIcon, icon);
  EXPECT_EQ(main.menuMarginTop, 24);
  EXPECT_EQ(main.menuMarginLeft, 150);
  EXPECT_EQ(main.menuMarginRight, 97);
  EXPECT_EQ(main.itemSpacing, 2);
}

TEST_F(LauncherMethodsTest, ImWindowLook) {
  Run("_launcher:setIMParams(0, 0, 440, 417, 0x2A2726, 0xFFFFFF, 'Round', ' talking')"
      ":setIMTitleBg('im_bg.png'):setIMCloseButton('im_close.png', 'im_closehover.png', 3, 4)");
  const ImWindowSettings& im = GetLauncherState().imWindow;
  EXPECT_EQ(im.x, 0);
  EXPECT_EQ(im.width, 440);
  EXPECT_EQ(im.height, 417);
  EXPECT_EQ(im.borderColor, 0x2A2726u);
  EXPECT_EQ(im.titleColor, 0xFFFFFFu);
  EXPECT_EQ(im.titleFont, u"Round");
  EXPECT_EQ(im.titleSuffix, u" talking");
  EXPECT_EQ(im.titleBackground, u"im_bg.png");
  EXPECT_EQ(im.closeImage, u"im_close.png");
  EXPECT_EQ(im.closeHoverImage, u"im_closehover.png");
  EXPECT_EQ(im.closeTop, 3);
  EXPECT_EQ(im.closeRight, 4);
  Run("_launcher:setIMParams()");
  EXPECT_EQ(im.width, 0);
  EXPECT_TRUE(im.titleFont.IsEmpty());
}

}  // namespace
}  // namespace NivraTest
