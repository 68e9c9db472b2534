// The windows of the reference configuration dressed with the demo skin,
// built through the real script engine, checked on named pixels. With
// NIVRA_SCREENSHOT_DIR set, the pictures are also saved there for a person
// to look at.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "LauncherMethodsTestSupport.h"
#include "Platform/Ui/Screenshot.h"
#include "Window/SkinPicture.h"

namespace NivraTest {
namespace {

using namespace Nivra;

// The window-building statements of the reference configuration.
const char kReferenceSkin[] = R"lua(
_launcher.title = "Nivra Online"
_launcher.resizable = true
_launcher.borderWidth = 2
_launcher.borderColor = 0x806142
_launcher:setMinSize(970, 700)
_launcher:setIMParams(0, 0, 440, 417, 0x2A2726, 0xFFFFFF, "幼圆", "正在和您通话")
_launcher:setIMTitleBg("im_bg.png")
_launcher:setIMCloseButton("im_close.png", "im_closehover.png", 3, 4)
_launcher:setCustomMenuBarMargins(24, 150, 97, 2)
_launcher:setCustomTitleBarIcon("logo.png")
_launcher:setCustomTitleBarBackground("bg_top_l.png", "bg_top_m.png", "bg_top_r.png")
_launcher:addCustomTrayButton(4, "tray01.png", "tray02.png", "tray03.png")
_launcher:addCustomMinButton(3, "mini01.png", "mini02.png", "mini03.png")
_launcher:addCustomMaxButton(2, "max01.png", "max02.png", "max03.png")
_launcher:addCustomRestoreButton(2, "restore01.png", "restore02.png", "restore03.png")
_launcher:addCustomCloseButton(1, "gameclose01.png", "gameclose02.png", "gameclose03.png")
local weburl, bbsurl = "http://www.example.com", "http://bbs.example.com"
_launcher:addCustomIMMenu(true, 7, "button_im_up.png", "button_im_hover.png", "button_im_up.png", "VIP专线", "url", "", 2, "blur.png")
_launcher:addCustomRefreshMenu(true, 6, "button_refresh_up.png", "button_refresh_hover.png", "button_refresh_up.png", "刷新", 2, "blur.png")
_launcher:addCustomURLMenu(true, 3, 0, weburl, "button_web_up.png", "button_web_hover.png", "button_web_up.png", "官网", 2, "blur.png")
_launcher:addCustomURLMenu(true, 2, 0, bbsurl, "button_bbs_up.png", "button_bbs_hover.png", "button_bbs_up.png", "论坛", 2, "blur.png")
_launcher:addCustomBossMenu(true, 1, "BUTTON_BOSS_UP.png", "BUTTON_BOSS_hover.png", "BUTTON_BOSS_UP.png", "老板键", 2, "blur.png")

_launcher:resize(_launcher.screenWidth / 2 - 1022 / 2, _launcher.screenHeight / 2 - 610 / 2, 1022, 610)
_launcher:setBackground("bg.png", 0)
_launcher:addCloseButton(791, 0, 61, 41, "close1.png", "close2.png", "close3.png")
_launcher:addMinimizeButton(760, 0, 27, 40, "min1.png", "min2.png", "min3.png")
clicked = {}
local function user(x, y, w, h, up, hover, down, name)
  local b = _launcher:addUserButton(x, y, w, h, up, hover, down, 1, 0)
  b.onClick = function() clicked[#clicked + 1] = name end
end
user(7, 43, 59, 17, "clear1.png", "clear2.png", "clear1.png", "clean")
user(197, 18, 70, 16, "web1.png", "web2.png", "web3.png", "web")
user(311, 18, 70, 16, "charge1.png", "charge2.png", "charge3.png", "charge")
user(428, 18, 70, 16, "bbs1.png", "bbs2.png", "bbs3.png", "bbs")
user(540, 18, 70, 16, "faq1.png", "faq2.png", "faq3.png", "faq")
user(654, 18, 70, 16, "intro1.png", "intro2.png", "intro3.png", "intro")

local sw, sh = _launcher.screenWidth, _launcher.screenHeight
_launcher:newFrameWin(2, "老板键", (sw - 349) / 2, (sh - 164) / 2, 349, 164, 2)
_launcher:setBackground("setboss_bg.png", 2)
_launcher:addUserButton(245, 69, 70, 21, "set_ok1.png", "set_ok2.png", "set_ok1.png", 0, 2)
_launcher:addCloseButton(330, 3, 19, 19, "set_close1.png", "set_close2.png", "set_close1.png", 2)
_launcher:addCheckBox(0, 51, 112, 15, 15, 2)
_launcher:addHotkeyBox(0, 132, 68, 100, 20, "黑体", 0xfff064, 12, 0xffff00, 2)
_launcher:newFrameWin(4, _launcher.title, (sw - 356) / 2, (sh - 238) / 2, 356, 238, 0)
_launcher:setBackground("plugin1_bg.png", 4)
_launcher:addUserButton(0, 33, 356, 205, "plugin1_ok1.png", "plugin1_ok2.png", "plugin1_ok3.png", 0, 4)
_launcher:addCloseButton(320, 10, 23, 23, "plugin_close1.png", "plugin_close2.png", "plugin_close1.png", 4)
_launcher:newFrameWin(6, _launcher.title, (sw - 325) / 2, (sh - 149) / 2, 325, 149, 1)
_launcher:setBackground("copybg.png", 6)
_launcher:addCloseButton(297, 5, 23, 23, "plugin_close1.png", "plugin_close2.png", "plugin_close1.png", 6)
_launcher:addProgressBar(0, 19, 109, 288, 14, "黑体", 0xffffff, 14, 1, "copypg1.png", "copypg2.png", 6)
)lua";

// src over dst, both 0xAARRGGBB with straight alpha; the result's alpha is dst's when dst is opaque.
Color Over(Color src, Color dst) {
  double sa = (src >> 24) / 255.0, da = (dst >> 24) / 255.0;
  double oa = sa + da * (1 - sa);
  if (oa == 0) return 0;
  Color out = Color(std::lround(oa * 255)) << 24;
  for (int shift : {16, 8, 0}) {
    double s = ((src >> shift) & 0xFF) / 255.0, d = ((dst >> shift) & 0xFF) / 255.0;
    out |= Color(std::lround((s * sa + d * da * (1 - sa)) / oa * 255)) << shift;
  }
  return out;
}

bool Near(Color a, Color b, int tolerance = 3) {
  for (int shift : {24, 16, 8, 0})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

class ReferenceSkinTest : public LauncherMethodsTest {
 protected:
  void SetUp() override {
    LauncherMethodsTest::SetUp();
    // The demo skin's pictures are found in the current folder.
    std::filesystem::current_path(NIVRA_DEMO_SKIN_DIR);
    GetLauncherState().title = u"Nivra Online";
    ASSERT_TRUE(NewFrameWin(0, u"Nivra Online", 0, 0, 800, 600, kFrameLayered));
    Run(kReferenceSkin);
    ASSERT_EQ(LastError(), "");
    static LuaScriptManager* sManager;
    sManager = manager.get();
    GetFrameWindowHooks().clickHandler = [](int32_t kind, ScriptObject* object, FrameWindow*) {
      if (kind == kUserButton) CallButtonClickHandler(sManager, static_cast<NivraLauncherButton*>(object));
    };
  }
  void TearDown() override {
    std::filesystem::current_path(mFolder.Path());
    LauncherMethodsTest::TearDown();
  }

  std::unique_ptr<Image> Picture(const char* name) {
    std::unique_ptr<Image> image(LoadSkinPicture(String(std::u16string(name, name + strlen(name)).c_str())));
    return image;
  }

  static void Shoot(WindowHandle window, const char* name) {
    const char* folder = std::getenv("NIVRA_SCREENSHOT_DIR");
    if (folder == nullptr || folder[0] == 0) return;
    std::string path = std::string(folder) + "/" + name;
    SaveWindowScreenshot(window, std::u16string(path.begin(), path.end()).c_str());
  }
};

TEST_F(ReferenceSkinTest, LauncherWindowBackgroundButtonsAndClicks) {
  FrameWindow* window = FindFrameWindow(0);
  ShowWindow(window->hwnd, SW_SHOW);
  SkinTest::Drain();
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  EXPECT_EQ(rect, (Rect{449, 235, 1471, 845}));
  auto background = Picture("bg.png");
  auto shot = CaptureWindow(window->hwnd);
  Shoot(window->hwnd, "skin-launcher-window.png");
  for (Point p : {Point{30, 300}, Point{400, 300}, Point{820, 500}, Point{930, 150}, Point{1010, 20}, Point{866, 5}})
    EXPECT_TRUE(Near(shot->GetPixel(p.x, p.y), background->Frame()->GetPixel(p.x, p.y))) << p.x << "," << p.y;
  EXPECT_EQ(shot->GetPixel(1010, 20) >> 24, 0u);  // outside the panel: transparent
  // Every button: its up picture at its centre, the hover picture under the mouse.
  for (int32_t i = 0; i < window->buttons.Length(); ++i) {
    const FrameButton* button = window->buttons[i];
    int32_t cx = (button->left + button->right) / 2, cy = (button->top + button->bottom) / 2;
    Color behind = background->Frame()->GetPixel(cx, cy);
    Color up = button->imageUp->Frame()->GetPixel(cx - button->left, cy - button->top);
    Color hover = button->imageHover->Frame()->GetPixel(cx - button->left, cy - button->top);
    EXPECT_TRUE(Near(CaptureWindow(window->hwnd)->GetPixel(cx, cy), Over(up, behind))) << "button " << i;
    MoveCursor({rect.left + cx, rect.top + cy});
    SkinTest::Drain();
    EXPECT_TRUE(Near(CaptureWindow(window->hwnd)->GetPixel(cx, cy), Over(hover, behind))) << "button " << i;
    if (i == 2) Shoot(window->hwnd, "skin-launcher-window-hover.png");
  }
  MoveCursor({rect.left + 232, rect.top + 26});  // "web"
  SkinTest::Drain();
  ClickAt({rect.left + 232, rect.top + 26});
  SkinTest::Drain();
  EXPECT_EQ(Str("return table.concat(clicked, ',')"), "web");
}

TEST_F(ReferenceSkinTest, DialogsAndTheProgressSplit) {
  for (uint32_t id : {2u, 4u, 6u}) ShowWindow(FindFrameWindow(id)->hwnd, SW_SHOW);
  ASSERT_TRUE(SetFrameProgress(6, 0.5f));
  SkinTest::Drain();
  FrameWindow* copy = FindFrameWindow(6);
  InvalidateRect(copy->hwnd, nullptr, true);
  SkinTest::Drain();
  auto shot = CaptureWindow(copy->hwnd);
  auto done = Picture("copypg1.png"), rest = Picture("copypg2.png"), background = Picture("copybg.png");
  // Above the text, the first picture ends at 144 of 288 pixels.
  for (int32_t x : {10, 100, 143})
    EXPECT_TRUE(Near(shot->GetPixel(19 + x, 110), Over(done->Frame()->GetPixel(x, 1), background->Frame()->GetPixel(19 + x, 110)))) << x;
  for (int32_t x : {144, 200, 280})
    EXPECT_TRUE(Near(shot->GetPixel(19 + x, 110), Over(rest->Frame()->GetPixel(x, 1), background->Frame()->GetPixel(19 + x, 110)))) << x;
  Shoot(copy->hwnd, "skin-copy-window.png");
  Shoot(FindFrameWindow(2)->hwnd, "skin-boss-window.png");
  Shoot(FindFrameWindow(4)->hwnd, "skin-plugin-window.png");
  EXPECT_EQ(FindFrameWindow(2)->checkBoxes.Length(), 1);
}

TEST_F(ReferenceSkinTest, MainWindowChromeBorderAndSystemButtons) {
  MainWindow& main = GetLauncherMainWindow();
  main.commandHook = nullptr;
  ASSERT_TRUE(CreateMainWindow(&main, (1920 - 1350) / 2, (1080 - 850) / 2, 1350, 850, u"Nivra Online", 0x71));
  UpdateMenuItem(&main, kCommandIm, u"", u"", 255);  // as after the info server's answer
  ShowWindow(main.hwnd, SW_SHOW);
  SkinTest::Drain();
  RedrawWindow(main.hwnd, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  auto shot = CaptureWindow(main.hwnd);
  Shoot(main.hwnd, "skin-main-window.png");
  const int32_t W = 1350, H = 850, b = 2;
  for (Point p : {Point{0, 400}, Point{1, 400}, Point{W - 1, 400}, Point{W - 2, 400}, Point{600, H - 1}, Point{600, 0}})
    EXPECT_EQ(shot->GetPixel(p.x, p.y), 0xFF806142u) << p.x << "," << p.y;
  // From the right edge: close, maximise, minimise, tray (restore hidden).
  const int32_t order[4] = {kCommandClose, kCommandMaximise, kCommandMinimise, kCommandTray};
  int32_t right = W - b;
  auto strip = Picture("bg_top_r.png");
  for (int32_t id : order) {
    const TitleBarItem* item = nullptr;
    for (int32_t i = 0; i < main.systemButtons.Length(); ++i)
      if (main.systemButtons[i]->id == id) item = main.systemButtons[i];
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->right, right - 2) << id;
    EXPECT_EQ(item->top, b) << id;
    right = item->left;
    int32_t cx = (item->left + item->right) / 2, cy = (item->top + item->bottom) / 2;
    Color behind = strip->Frame()->GetPixel(cx - (W - b - strip->Width()), cy - b);
    Color up = item->imageUp->Frame()->GetPixel(cx - item->left, cy - item->top);
    EXPECT_TRUE(Near(shot->GetPixel(cx, cy), Over(up, behind))) << id;
  }
  for (int32_t i = 0; i < main.systemButtons.Length(); ++i)
    if (main.systemButtons[i]->id == kCommandRestore) {
      EXPECT_EQ(main.systemButtons[i]->left, kHiddenItemEdge);
    }
  // The menu row: five items right to left from W - 97 - b, in the order boss, forum, site, refresh, chat.
  const int32_t rowOrder[5] = {kCommandBossKey, 0, 0, kCommandRefresh, kCommandIm};
  int32_t x = W - 97 - b;
  for (int32_t i = 0; i < 5; ++i) {
    const TitleBarItem* item = main.rightItems[i];
    EXPECT_EQ(item->id, rowOrder[i]);
    EXPECT_EQ(item->right, x - 2) << i;
    EXPECT_EQ(item->top, b + 24) << i;
    x = item->left;
  }
  EXPECT_EQ(main.rightItems[1]->param, u"http://bbs.example.com");
  // Hover over the first item for a picture of the hover look.
  MoveCursor({(1920 - 1350) / 2 + main.rightItems[0]->left + 5, (1080 - 850) / 2 + main.rightItems[0]->top + 5});
  SkinTest::Drain();
  Shoot(main.hwnd, "skin-main-window-hover.png");
  ShowWindow(main.hwnd, SW_MAXIMIZE);
  SkinTest::Drain();
  Shoot(main.hwnd, "skin-main-window-maximised.png");
}

}  // namespace
}  // namespace NivraTest
