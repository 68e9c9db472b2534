// The main window's chrome, its title-bar buttons and menu row, the highlight
// blink and the classic menu, against the headless window system.
#include <string>
#include <vector>

#include "Platform/Ui/Font.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/Screenshot.h"
#include "Platform/Ui/WindowIcon.h"
#include "SkinTestSupport.h"
#include "Window/MainWindow.h"

namespace Nivra::SkinTest {
namespace {

struct Command {
  int32_t id;
  std::u16string text, param;
};
std::vector<Command> gCommands;
void RecordCommand(int32_t id, Text text, Text param) { gCommands.push_back({id, text, param}); }

uint32_t gNow = 0;
uint32_t FakeTick() { return gNow; }

constexpr Color kLeft = 0xFF402010, kMiddle = 0xFF503020, kRight = 0xFF604030, kIcon = 0xFFF0D090;
constexpr Color kBlur = 0xFF101010, kItemUp = 0xFF2060A0, kItemHover = 0xFF40A0E0;
// Title-bar buttons: up, hover and down colours of close, maximise, restore, minimise, tray.
constexpr Color kButtons[5][3] = {{0xFFC01010, 0xFFE03030, 0xFF801010},
                                  {0xFF10C010, 0xFF30E030, 0xFF108010},
                                  {0xFF1010C0, 0xFF3030E0, 0xFF101080},
                                  {0xFFC0C010, 0xFFE0E030, 0xFF808010},
                                  {0xFF10C0C0, 0xFF30E0E0, 0xFF108080}};
const char* const kButtonNames[5] = {"close", "max", "restore", "min", "tray"};
constexpr int32_t kW = 1000, kH = 700, kLh = 60, kBorder = 2;

class MainWindowTest : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    WritePicture("l.png", 200, kLh, kLeft);
    WritePicture("m.png", 10, kLh, kMiddle);
    WritePicture("r.png", 120, kLh, kRight);
    WritePicture("icon.png", 16, 16, kIcon);
    WritePicture("blur.png", 8, 20, kBlur);
    WritePicture("item_up.png", 20, 20, kItemUp);
    WritePicture("item_hover.png", 20, 20, kItemHover);
    for (int i = 0; i < 5; ++i)
      for (int s = 0; s < 3; ++s)
        WritePicture(std::string(kButtonNames[i]) + char('1' + s) + ".png", 30, 20, kButtons[i][s]);
    gCommands.clear();
    gNow = 1000;
    window = std::make_unique<MainWindow>();
    window->commandHook = RecordCommand;
    window->tickSource = FakeTick;
  }
  void TearDown() override {
    if (window->hwnd) DestroyWindow(window->hwnd);
    window.reset();
    Drain();
    FolderFixture::TearDown();
  }

  // The chrome of the reference layout: margins (24, 150, 97, 2), the five
  // title-bar buttons with orders close 1, maximise and restore 2, minimise 3,
  // tray 4, and one right-list item.
  void Dress() {
    window->borderWidth = kBorder;
    window->borderColor = 0x806142;
    ASSERT_TRUE(SetTitleBarBackground(window.get(), u"l.png", u"m.png", u"r.png"));
    ASSERT_TRUE(SetTitleBarIcon(window.get(), u"icon.png"));
    SetMenuBarMargins(window.get(), 24, 150, 97, 2);
    const uint16_t orders[5] = {1, 2, 2, 3, 4};
    const int32_t ids[5] = {kCommandClose, kCommandMaximise, kCommandRestore, kCommandMinimise, kCommandTray};
    const uint8_t shown[5] = {255, 254, 253, 255, 255};
    for (int i = 0; i < 5; ++i) {
      std::string base = kButtonNames[i];
      String up = FromName(base + "1.png"), hover = FromName(base + "2.png"), down = FromName(base + "3.png");
      ASSERT_TRUE(AddSystemButton(window.get(), ids[i], shown[i], orders[i], up, hover, down, u""));
    }
  }
  static String FromName(const std::string& name) { return String(std::u16string(name.begin(), name.end()).c_str()); }

  void Create(uint32_t flags = 0x71) {
    ASSERT_TRUE(CreateMainWindow(window.get(), 100, 50, kW, kH, u"Nivra Online", flags));
    ShowWindow(window->hwnd, SW_SHOW);
    Drain();
  }

  Color Pixel(int32_t x, int32_t y) {
    Drain();
    auto shot = CaptureWindow(window->hwnd);
    return shot ? shot->GetPixel(x, y) : 0;
  }

  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, WithoutTheTitleStripItIsAnOrdinaryCaptionedWindow) {
  Create();
  Rect rect, client;
  GetWindowRect(window->hwnd, &rect);
  GetClientRect(window->hwnd, &client);
  EXPECT_EQ(rect.Width(), kW);  // the move at creation gives the outer size
  EXPECT_EQ(client.Width(), kW - 2 * GetSystemMetrics(SM_CXFRAME));
  TitleBarInfo info;
  GetTitleBarInfo(window->hwnd, &info);
  Point close{info.titleBar.right - 8, info.titleBar.top + 8};
  EXPECT_EQ(SendMessage(window->hwnd, WM_NCHITTEST, 0, LParam(uint32_t(close.x) | uint32_t(close.y) << 16)), HTCLOSE);
}

TEST_F(MainWindowTest, ChromeGeometryBorderStripAndButtonsRightToLeft) {
  Dress();
  Create();
  Rect rect, client;
  GetWindowRect(window->hwnd, &rect);
  EXPECT_EQ(rect, (Rect{100, 50, 100 + kW, 50 + kH}));
  GetClientRect(window->hwnd, &client);
  Point origin{0, 0};
  ClientToScreen(window->hwnd, &origin);
  // The non-client area is b wide at the sides and bottom and b + lh high at the top.
  EXPECT_EQ(origin, (Point{100 + kBorder, 50 + kBorder + kLh}));
  EXPECT_EQ(client.Width(), kW - 2 * kBorder);
  EXPECT_EQ(client.Height(), kH - 2 * kBorder - kLh);
  // Border bands.
  for (Point p : {Point{0, 300}, Point{kW - 1, 300}, Point{500, kH - 1}, Point{500, 0}, Point{1, 1}})
    EXPECT_EQ(Pixel(p.x, p.y), 0xFF806142u) << p.x << "," << p.y;
  // Strip: left, tiled middle, right, icon at (offset + 4, offset + 4).
  EXPECT_EQ(Pixel(kBorder + 100, kBorder + 50), kLeft);
  EXPECT_EQ(Pixel(500, kBorder + 50), kMiddle);
  EXPECT_EQ(Pixel(kW - kBorder - 60, kBorder + 50), kRight);
  EXPECT_EQ(Pixel(kBorder + 4 + 8, kBorder + 4 + 8), kIcon);
  // From the right edge: close, maximise (restore hidden), minimise, tray; each 30 wide after a 2-pixel gap.
  const int order[4] = {0, 1, 3, 4};
  for (int k = 0; k < 4; ++k) {
    int32_t right = kW - kBorder - 2 - k * 32;
    EXPECT_EQ(Pixel(right - 15, kBorder + 10), kButtons[order[k]][0]) << kButtonNames[order[k]];
    const TitleBarItem* item = nullptr;
    for (int32_t i = 0; i < window->systemButtons.Length(); ++i)
      if (window->systemButtons[i]->imageUp->Frame()->GetPixel(0, 0) == kButtons[order[k]][0]) item = window->systemButtons[i];
    ASSERT_NE(item, nullptr);
    EXPECT_EQ((Rect{item->left, item->top, item->right, item->bottom}), (Rect{right - 30, kBorder, right, kBorder + 20}));
  }
  const TitleBarItem* restore = window->systemButtons[2]->id == kCommandRestore ? window->systemButtons[2]
                                                                                 : window->systemButtons[1];
  EXPECT_EQ(restore->left, kHiddenItemEdge);
}

TEST_F(MainWindowTest, TitleTextOnlyWithATitleFont) {
  Dress();
  window->titleColor = 0xFFFF00;
  Create();
  auto countTitle = [this] {
    Drain();
    auto shot = CaptureWindow(window->hwnd);
    int count = 0;
    for (int32_t x = 30; x < 200; ++x)
      for (int32_t y = 4; y < 26; ++y) count += (shot->GetPixel(x, y) & 0xE0E000) == 0xE0E000;
    return count;
  };
  EXPECT_EQ(countTitle(), 0);
  window->titleFont = u"DejaVu Sans";
  RedrawWindow(window->hwnd, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(countTitle(), 10);
}

TEST_F(MainWindowTest, TitleButtonHoverAndPressCallTheHookOnceWithoutADrag) {
  Dress();
  Create();
  Point close{100 + kW - kBorder - 2 - 15, 50 + kBorder + 10};
  MoveCursor(close);
  Drain();
  EXPECT_EQ(Pixel(kW - kBorder - 2 - 15, kBorder + 10), kButtons[0][1]);
  PressMouseButton(MouseButton::Left);
  MoveCursor({close.x - 200, close.y + 100});
  ReleaseMouseButton(MouseButton::Left);
  Drain();
  ASSERT_EQ(gCommands.size(), 1u);
  EXPECT_EQ(gCommands[0].id, kCommandClose);
  EXPECT_EQ(gCommands[0].text, u"");
  EXPECT_EQ(gCommands[0].param, u"");
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(Pixel(kW - kBorder - 2 - 15, kBorder + 10), kButtons[0][0]);  // left again: normal look
  // Empty strip space drags the window.
  DragTo({100 + 500, 50 + 10}, {100 + 540, 50 + 30});
  Drain();
  GetWindowRect(window->hwnd, &rect);
  EXPECT_EQ(rect.left, 140);
  EXPECT_EQ(rect.top, 70);
  EXPECT_EQ(gCommands.size(), 1u);
}

TEST_F(MainWindowTest, MaximiseCoversTheWorkAreaWithTheFrameOutside) {
  Dress();
  Create();
  ShowWindow(window->hwnd, SW_MAXIMIZE);
  Drain();
  Rect rect, work = GetWorkArea();
  GetWindowRect(window->hwnd, &rect);
  int32_t f = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(rect, (Rect{work.left - f, work.top - f, work.right + f, work.bottom + f}));
  Point origin{0, 0};
  ClientToScreen(window->hwnd, &origin);
  EXPECT_EQ(origin, (Point{work.left, work.top + kLh}));
  // Maximised: the strip starts at the screen edge, restore replaces maximise, no border.
  int32_t W = rect.Width();
  EXPECT_EQ(Pixel(f + 100, f + 1), kLeft);
  EXPECT_EQ(Pixel(W - f - 2 - 32 - 15, f + 10), kButtons[2][0]);
}

TEST_F(MainWindowTest, CreationFlagsChooseTheStyles) {
  const struct {
    uint32_t flags;
    bool chrome;
    uint32_t style, exStyle;
    bool resizable;
  } cases[] = {
      {0x71, false, WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME, 0, true},
      {0x71, true, WS_CAPTION | WS_THICKFRAME, 0, true},
      {0xF1, false, WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, 0, false},
      {0x0C, false, WS_POPUP | WS_THICKFRAME, WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, true},
  };
  uint32_t mask = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX | WS_THICKFRAME;
  for (const auto& c : cases) {
    window = std::make_unique<MainWindow>();
    if (c.chrome) Dress();
    ASSERT_TRUE(CreateMainWindow(window.get(), 10, 20, 800, 600, u"t", c.flags));
    EXPECT_EQ(uint32_t(GetWindowLongPtr(window->hwnd, GWL_STYLE)) & mask, c.style) << c.flags;
    EXPECT_EQ(uint32_t(GetWindowLongPtr(window->hwnd, GWL_EXSTYLE)) & (WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              c.exStyle) << c.flags;
    EXPECT_EQ(window->resizable, c.resizable) << c.flags;
    DestroyWindow(window->hwnd);
  }
  // Skipping the move leaves the size that the frame was added to.
  window = std::make_unique<MainWindow>();
  ASSERT_TRUE(CreateMainWindow(window.get(), 10, 20, 800, 600, u"t", 0x171));
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  EXPECT_EQ(rect.Width(), 800 + 2 * GetSystemMetrics(SM_CXFRAME));
}

TEST_F(MainWindowTest, MinimumSizeHoldsOnlyWithBothValues) {
  Dress();
  Create();
  auto minTrack = [this] {
    MinMaxInfo info;
    SendMessage(window->hwnd, WM_GETMINMAXINFO, 0, LParam(&info));
    return info.minTrackSize;
  };
  Point before = minTrack();
  SetMainMinSize(window.get(), 0, 700);
  EXPECT_EQ(minTrack(), before);
  SetMainMinSize(window.get(), 970, 700);
  EXPECT_EQ(minTrack(), (Point{970, 700}));
  DragTo({100 + kW - 1, 50 + kH - 1}, {100 + kW - 300, 50 + kH - 300});
  Drain();
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  EXPECT_EQ(rect.Width(), 970);
  EXPECT_EQ(rect.Height(), 700);
}

TEST_F(MainWindowTest, DoubleClickMaximisesFromTheStripButNotFromTheMenuRow) {
  Dress();
  Create();
  DoubleClickAt({100 + 500, 50 + kBorder + 24 + 10});  // the menu row
  Drain();
  EXPECT_FALSE(IsZoomed(window->hwnd));
  DoubleClickAt({100 + 500, 50 + 10});
  Drain();
  EXPECT_TRUE(IsZoomed(window->hwnd));
}

TEST_F(MainWindowTest, MenuRowLaysOutRightToLeftWithLabelsAndSpacing) {
  Dress();
  // Orders 7, 6, 3, 2, 1 given out of order; the list sorts ascending.
  const struct {
    uint16_t order;
    int32_t id;
    const char16_t* label;
  } items[] = {{3, 0, u"\u5B98\u7F51"}, {1, kCommandBossKey, u"\u8001\u677F\u952E"}, {7, kCommandIm, u"VIP\u4E13\u7EBF"},
               {6, kCommandRefresh, u"\u5237\u65B0"}, {2, 0, u"\u8BBA\u575B"}};
  for (const auto& item : items)
    AddMenuItem(window.get(), true, item.order, item.id, item.id == kCommandIm ? kVisibleNever : kVisibleAlways,
                u"item_up.png", u"item_hover.png", u"item_up.png", u"", item.label, 2, u"blur.png", u"");
  Create();
  Font font(u"\u9ED1\u4F53", -13);
  int32_t x = kW - 97 - kBorder, y = kBorder + 24;
  const char16_t* expected[] = {u"\u8001\u677F\u952E", u"\u8BBA\u575B", u"\u5B98\u7F51", u"\u5237\u65B0"};
  for (int32_t i = 0; i < 4; ++i) {
    const TitleBarItem* item = window->rightItems[i];
    EXPECT_EQ(item->label, expected[i]);
    Size text = font.MeasureText(expected[i]);
    int32_t right = x - 2;
    x = right - (text.cx + 15) - 20;
    EXPECT_EQ((Rect{item->left, item->top, item->right, item->bottom}), (Rect{x, y, right, y + std::max(20, text.cy)}))
        << i;
    EXPECT_EQ(Pixel(x + 5, y + 5), kItemUp);
  }
  // The hidden IM item keeps no place until it is revealed.
  Rect im;
  ASSERT_TRUE(GetMenuItemRectangle(window.get(), kCommandIm, &im));
  EXPECT_EQ(im.left, kHiddenItemEdge);
  UpdateMenuItem(window.get(), kCommandIm, u"http://chat", u"", 255);
  EXPECT_EQ(window->rightItems[4]->label, u"VIP\u4E13\u7EBF");
  EXPECT_EQ(window->rightItems[4]->param, u"http://chat");
  RedrawWindow(window->hwnd, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(GetMenuItemRectangle(window.get(), kCommandIm, &im));
  EXPECT_EQ(im.right, x - 2);
  EXPECT_FALSE(GetMenuItemRectangle(window.get(), 4242, &im));
  // A press on an item calls the hook with its id and parameter.
  MoveCursor({100 + im.left + 5, 50 + im.top + 5});
  Drain();
  EXPECT_EQ(Pixel(im.left + 5, im.top + 5), kItemHover);
  PressMouseButton(MouseButton::Left);
  ReleaseMouseButton(MouseButton::Left);
  Drain();
  ASSERT_EQ(gCommands.size(), 1u);
  EXPECT_EQ(gCommands[0].id, kCommandIm);
  EXPECT_EQ(gCommands[0].param, u"http://chat");
}

TEST_F(MainWindowTest, LeftListRunsLeftToRightFromItsMargin) {
  Dress();
  AddMenuItem(window.get(), false, 3, 13, 255, u"item_up.png", u"", u"", u"", u"", 0, u"", u"");
  AddMenuItem(window.get(), false, 1, 11, 255, u"item_up.png", u"", u"", u"", u"", 0, u"", u"");
  AddMenuItem(window.get(), false, 2, 12, 255, u"", u"", u"", u"", u"", 0, u"", u"");  // no picture, no label: skipped
  Create();
  EXPECT_EQ(window->leftItems[0]->id, 11);
  EXPECT_EQ(window->leftItems[1]->id, 12);
  EXPECT_EQ(window->leftItems[0]->left, kBorder + 150 + 2);
  EXPECT_EQ(window->leftItems[1]->left, kHiddenItemEdge);
  EXPECT_EQ(window->leftItems[2]->left, kBorder + 150 + 2 + 20 + 2);
}

TEST_F(MainWindowTest, HighlightBlinkWaitsHalfASecondThenAlternates) {
  Dress();
  AddMenuItem(window.get(), true, 7, kCommandIm, 255, u"item_up.png", u"item_hover.png", u"item_up.png", u"", u"VIP",
              2, u"blur.png", u"blur.png");
  Create();
  const TitleBarItem* item = window->rightItems[0];
  int32_t px = item->left + 5, py = item->top + 5;
  ASSERT_EQ(Pixel(px, py), kItemUp);
  StartFlash(window.get(), kCommandIm);
  FlashTick(window.get());  // takes the time stamp
  gNow += 499;
  FlashTick(window.get());
  EXPECT_EQ(Pixel(px, py), kItemUp);
  EXPECT_EQ(window->flashPhase, 0u);
  gNow += 1;
  FlashTick(window.get());  // phase 0: the label background over the whole item
  EXPECT_EQ(Pixel(px, py), kBlur);
  EXPECT_EQ(Pixel(item->right - 2, py), kBlur);
  EXPECT_EQ(window->flashPhase, 1u);
  FlashTick(window.get());
  gNow += 500;
  FlashTick(window.get());  // phase 1: the normal look
  EXPECT_EQ(Pixel(px, py), kItemUp);
  // Stopping while the blur shows restores the item once the time is up.
  FlashTick(window.get()), gNow += 500, FlashTick(window.get());
  EXPECT_EQ(Pixel(px, py), kBlur);
  FlashTick(window.get());
  gNow += 500;
  StartFlash(window.get(), 0);
  EXPECT_EQ(Pixel(px, py), kItemUp);
  FlashTick(window.get()), gNow += 600, FlashTick(window.get());
  EXPECT_EQ(Pixel(px, py), kItemUp);
}

TEST_F(MainWindowTest, ClassicMenuSendsItsCommands) {
  // A 2 x 2 24-bit bitmap resource "#7".
  std::string bmp = "BM";
  auto put32 = [&bmp](uint32_t v) { bmp.append(reinterpret_cast<const char*>(&v), 4); };
  put32(70), put32(0), put32(54), put32(40), put32(2), put32(2), put32(0x00180001), put32(0), put32(16), put32(0),
      put32(0), put32(0), put32(0);
  bmp += std::string(16, '\x7F');
  FILE* file = fopen("#7", "wb");
  fwrite(bmp.data(), 1, bmp.size(), file);
  fclose(file);
  Array<MenuDefinition*> pending;
  auto add = [&pending](int32_t id, const char16_t* text, const char16_t* url, int32_t bitmap, bool right, bool custom) {
    auto* entry = new MenuDefinition{id, text, url, bitmap, right, custom};
    pending.Append(entry);
  };
  add(kCommandGame, u"\u6E38\u620F", u"", 0, false, false);
  add(kCommandTray, u"", u"", -1, true, true);
  add(5, u"\u5B98\u7F51", u"http://www.example.com", 0, false, false);
  add(kCommandCleanCache, u"clean", u"", 7, true, false);
  Create();
  BuildClassicMenu(window.get(), pending);
  EXPECT_EQ(pending.Length(), 0);
  Menu* menu = GetMenu(window->hwnd);
  ASSERT_EQ(menu, window->menu);
  ASSERT_EQ(GetMenuItemCount(menu), 3);
  MenuItemInfo info;
  info.mask = MIIM_FTYPE | MIIM_ID;
  GetMenuItemInfo(menu, 2, true, &info);
  EXPECT_EQ(info.type, MFT_BITMAP | MFT_RIGHTJUSTIFY);
  EXPECT_EQ(info.id, uint32_t(kCommandCleanCache));
  Rect item;
  ASSERT_TRUE(GetMenuItemRect(window->hwnd, menu, 1, &item));
  ClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  Drain();
  ASSERT_EQ(gCommands.size(), 1u);
  EXPECT_EQ(gCommands[0].id, 5);
  EXPECT_EQ(gCommands[0].text, u"\u5B98\u7F51");
  EXPECT_EQ(gCommands[0].param, u"http://www.example.com");
  SendMessage(window->hwnd, WM_COMMAND, 4242, 0);  // not a classic command
  EXPECT_EQ(gCommands.size(), 1u);
}

TEST_F(MainWindowTest, SystemButtonNeedsAllThreePicturesAndTitleStripAllThree) {
  EXPECT_FALSE(AddSystemButton(window.get(), kCommandClose, 255, 1, u"close1.png", u"gone.png", u"close3.png", u""));
  EXPECT_EQ(window->systemButtons.Length(), 0);
  EXPECT_TRUE(SetTitleBarBackground(window.get(), u"l.png", u"m.png", u"r.png"));
  Image* left = window->titleLeft;
  EXPECT_FALSE(SetTitleBarBackground(window.get(), u"r.png", u"gone.png", u"l.png"));
  EXPECT_EQ(window->titleLeft, left);
  EXPECT_FALSE(SetTitleBarIcon(window.get(), u"gone.png"));
  EXPECT_EQ(window->titleIcon, nullptr);
}

TEST_F(MainWindowTest, CloseFreesTheChromeAndQuitsUnlessTheFilterTakesIt) {
  Dress();
  Create();
  static int sTake = 1;
  window->messageFilter = [](const MainWindowMessage& m) -> int32_t { return m.message == WM_CLOSE ? sTake : 0; };
  sTake = 1;
  SendMessage(window->hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(window->CustomChrome());
  sTake = 0;
  SendMessage(window->hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(window->CustomChrome());
  EXPECT_EQ(window->systemButtons.Length(), 0);
  Message message;
  bool quit = false;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) quit |= message.message == WM_QUIT;
  EXPECT_TRUE(quit);
  window->hwnd = nullptr;  // destroyed by the default close
}

TEST_F(MainWindowTest, LogoInTheMiddleOfAWhiteClientArea) {
  WritePicture("logo.png", 40, 30, 0xFF884422);
  ASSERT_TRUE(SetMainBackgroundLogo(window.get(), u"logo.png"));
  EXPECT_FALSE(SetMainBackgroundLogo(window.get(), u"gone.png"));
  window->showLogo = true;
  Create();
  InvalidateRect(window->hwnd, nullptr, true);
  Drain();
  auto shot = CaptureWindow(window->hwnd);
  Point origin{0, 0};
  ClientToScreen(window->hwnd, &origin);
  int32_t cx = origin.x - 100, cy = origin.y - 50;  // client origin in the window
  EXPECT_EQ(shot->GetPixel(cx + 5, cy + 5), 0xFFFFFFFFu);
  EXPECT_EQ(shot->GetPixel(cx + kW / 2 - 20 + 1, cy + kH / 2 - 15 + 1), 0xFF884422u);
}

TEST_F(MainWindowTest, BigIconFromProgramIcon101) {
  Create();
  EXPECT_FALSE(SetMainWindowIcon(window.get()));  // no "#101" yet
  WritePicture("#101", 32, 32, 0xFF204080);
  ASSERT_TRUE(SetMainWindowIcon(window.get()));
  auto icon = GetShownIcon(window->hwnd);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->Frame()->GetPixel(5, 5), 0xFF204080u);
}

}  // namespace
}  // namespace Nivra::SkinTest
