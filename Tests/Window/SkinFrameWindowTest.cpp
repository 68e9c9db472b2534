// Skinned windows against the headless window system: paint modes, button
// states with pictures and cursors, clicks, hit codes, dragging, fall-through
// on transparent pixels, progress bars, regions, the attached window and the
// child controls.
#include <vector>

#include "Platform/Ui/Controls.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Region.h"
#include "Platform/Ui/Screenshot.h"
#include "SkinTestSupport.h"
#include "Window/FrameWindow.h"

namespace Nivra::SkinTest {
namespace {

struct Click {
  int32_t kind;
  ScriptObject* object;
  FrameWindow* window;
};
std::vector<Click> gClicks;
void RecordClick(int32_t kind, ScriptObject* object, FrameWindow* window) { gClicks.push_back({kind, object, window}); }

constexpr Color kBackground = 0xFF204060, kUp = 0xFFC00000, kHover = 0xFF00C000, kDown = 0xFF0000C0;
constexpr Color kDone = 0xFFE0A000, kRest = 0xFF303030;

class FrameWindowTest : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    WritePicture("bg.png", 400, 300, kBackground);
    WritePicture("up.png", 60, 30, kUp);
    WritePicture("hover.png", 60, 30, kHover);
    WritePicture("down.png", 60, 30, kDown);
    WritePicture("done.png", 288, 14, kDone);
    WritePicture("rest.png", 288, 14, kRest);
    gClicks.clear();
    GetFrameWindowHooks().clickHandler = RecordClick;
  }
  void TearDown() override {
    for (uint32_t id = 0; id < 7; ++id) DestroyFrameWindow(id);
    GetFrameWindowHooks() = FrameWindowHooks();
    FolderFixture::TearDown();
  }

  // A window at (100, 100), 400 x 300, with the background and one hand-cursor
  // user button at (50, 50, 60, 30).
  FrameWindow* MakeWindow(uint32_t type, uint32_t id = 0) {
    EXPECT_TRUE(NewFrameWin(id, u"skin", 0, 0, 800, 600, type));
    ResizeFrameWindow(100, 100, 400, 300, id);
    SetFrameBackground(u"bg.png", id);
    AddFrameButton(id, kUserButton, nullptr, 50, 50, 60, 30, u"up.png", u"hover.png", u"down.png", kHandCursor);
    FrameWindow* window = FindFrameWindow(id);
    ShowWindow(window->hwnd, SW_SHOW);
    Drain();
    return window;
  }

  static Color PixelAt(FrameWindow* window, int32_t x, int32_t y) {
    Drain();
    auto shot = CaptureWindow(window->hwnd);
    return shot ? shot->GetPixel(x, y) : 0;
  }
};

TEST_F(FrameWindowTest, ButtonShowsItsThreePicturesAndReportsOneClick) {
  for (uint32_t type : {0u, 1u}) {
    SCOPED_TRACE(type);
    FrameWindow* window = MakeWindow(type);
    EXPECT_EQ(PixelAt(window, 10, 10), kBackground);
    EXPECT_EQ(PixelAt(window, 80, 65), kUp);
    MoveCursor({180, 165});
    Drain();
    EXPECT_EQ(PixelAt(window, 80, 65), kHover);
    EXPECT_EQ(GetCursor(), IDC_HAND);
    PressMouseButton(MouseButton::Left);
    Drain();
    EXPECT_EQ(PixelAt(window, 80, 65), kDown);
    EXPECT_TRUE(gClicks.empty());
    ReleaseMouseButton(MouseButton::Left);
    Drain();
    EXPECT_EQ(PixelAt(window, 80, 65), kHover);
    ASSERT_EQ(gClicks.size(), 1u);
    EXPECT_EQ(gClicks[0].kind, kUserButton);
    EXPECT_EQ(gClicks[0].window, window);
    MoveCursor({130, 130});  // leaves the button
    Drain();
    EXPECT_EQ(PixelAt(window, 80, 65), kUp);
    EXPECT_EQ(GetCursor(), IDC_ARROW);
    EXPECT_EQ(window->type, int32_t(type));
    EXPECT_EQ((GetWindowLongPtr(window->hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, type == 0);
    DestroyFrameWindow(0);
    gClicks.clear();
  }
}

TEST_F(FrameWindowTest, HitCodesAndStrictEdges) {
  FrameWindow* window = MakeWindow(0);
  const struct {
    int32_t x, y;
    LResult hit;
  } cases[] = {{80, 65, HTCLIENT}, {51, 51, HTCLIENT}, {50, 65, HTCAPTION}, {110, 65, HTCAPTION},
               {80, 50, HTCAPTION}, {80, 80, HTCAPTION}, {5, 5, HTCAPTION}};
  for (const auto& c : cases) {
    SetCursorPos(100 + c.x, 100 + c.y);
    EXPECT_EQ(SendMessage(window->hwnd, WM_NCHITTEST, 0, 0), c.hit) << c.x << "," << c.y;
  }
}

TEST_F(FrameWindowTest, DragOnTheCaptionOrAButtonEdgeMovesTheWindow) {
  FrameWindow* window = MakeWindow(0);
  DragTo({100 + 50, 100 + 65}, {100 + 90, 100 + 105});  // the button's left edge
  Drain();
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  EXPECT_EQ(rect.left, 140);
  EXPECT_EQ(rect.top, 140);
  EXPECT_TRUE(gClicks.empty());
}

TEST_F(FrameWindowTest, ClickOnATransparentPixelFallsThrough) {
  // The background has a fully transparent square at its top-left corner.
  Surface picture(400, 300);
  picture.Fill(kBackground);
  Surface hole(40, 40);
  picture.CopyFrom(hole, 0, 0);
  ASSERT_TRUE(picture.SavePng("holed.png"));
  static int sBelowClicks = 0;
  sBelowClicks = 0;
  WindowClass below;
  below.name = u"SkinTestBelow";
  below.procedure = [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == WM_LBUTTONDOWN) ++sBelowClicks;
    return DefWindowProc(w, m, wp, lp);
  };
  RegisterClass(below);
  WindowHandle under = CreateWindowEx(0, u"SkinTestBelow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 600, nullptr, 0, nullptr);
  FrameWindow* window = MakeWindow(0);
  SetFrameBackground(u"holed.png", 0);
  Drain();
  EXPECT_EQ(PixelAt(window, 10, 10) >> 24, 0u);
  ClickAt({300, 300});  // an opaque pixel: the skinned window takes it
  Drain();
  EXPECT_EQ(sBelowClicks, 0);
  ClickAt({110, 110});
  Drain();
  EXPECT_EQ(sBelowClicks, 1);
  DestroyWindow(under);
}

TEST_F(FrameWindowTest, OverlappingButtonsBothChangeAndBothReport) {
  FrameWindow* window = MakeWindow(1);
  AddFrameButton(0, kCloseButton, nullptr, 70, 55, 60, 30, u"up.png", u"hover.png", u"down.png", kHandCursor);
  EXPECT_EQ(window->buttons[1]->cursor, uint32_t(kArrowCursor));  // close buttons keep the arrow
  ClickAt({100 + 90, 100 + 65});
  Drain();
  ASSERT_EQ(gClicks.size(), 2u);
  EXPECT_EQ(gClicks[0].kind, kUserButton);
  EXPECT_EQ(gClicks[1].kind, kCloseButton);
  EXPECT_EQ(window->buttons[0]->state, kButtonHover);
  EXPECT_EQ(window->buttons[1]->state, kButtonHover);
}

TEST_F(FrameWindowTest, ReleaseOverAButtonNeverPressedStillClicks) {
  FrameWindow* window = MakeWindow(1);
  SetCursorPos(180, 165);
  SendMessage(window->hwnd, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(gClicks.size(), 1u);
}

TEST_F(FrameWindowTest, TableRefusesBadAndTakenIds) {
  EXPECT_FALSE(NewFrameWin(7, u"x", 0, 0, 10, 10, 1));
  EXPECT_FALSE(NewFrameWin(0xFFFFFFFF, u"x", 0, 0, 10, 10, 1));
  EXPECT_TRUE(NewFrameWin(3, u"first", 0, 0, 10, 10, 1));
  EXPECT_FALSE(NewFrameWin(3, u"second", 0, 0, 10, 10, 0));
  char16_t title[16] = {};
  GetWindowText(FindFrameWindow(3)->hwnd, title, 16);
  EXPECT_EQ(std::u16string(title), u"first");
  EXPECT_EQ(FindFrameWindow(7), nullptr);
  EXPECT_FALSE(AddFrameButton(7, kUserButton, nullptr, 0, 0, 1, 1, u"up.png", u"", u"", 0));
  EXPECT_FALSE(SetFrameProgress(9, 0.5f));
  EXPECT_EQ(GetFrameHotkey(12, 0), 0u);
  DestroyFrameWindow(3);
  EXPECT_EQ(FindFrameWindow(3), nullptr);
}

TEST_F(FrameWindowTest, StylesFollowTheType) {
  const struct {
    uint32_t type;
    uint32_t style, exStyle;
  } cases[] = {{0, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0},
               {1, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0},
               {2, WS_POPUP, WS_EX_TOOLWINDOW},
               {5, WS_CAPTION, 0}};  // an overlapped window always gets its caption
  for (const auto& c : cases) {
    ASSERT_TRUE(NewFrameWin(1, u"x", 0, 0, 50, 50, c.type));
    WindowHandle hwnd = FindFrameWindow(1)->hwnd;
    uint32_t mask = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION;
    EXPECT_EQ(uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE)) & mask, c.style) << c.type;
    EXPECT_EQ(uint32_t(GetWindowLongPtr(hwnd, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, c.exStyle) << c.type;
    DestroyFrameWindow(1);
  }
}

TEST_F(FrameWindowTest, ProgressBarSplitsAtItsFractionAndPrintsThePercentage) {
  FrameWindow* window = MakeWindow(1);
  AddFrameProgressBar(0, 0, 19, 109, 288, 14, u"", 0xFFFFFF, 14, 0, u"done.png", u"rest.png");
  EXPECT_TRUE(SetFrameProgress(0, 0.5f));
  InvalidateRect(window->hwnd, nullptr, true);
  auto shot = (Drain(), CaptureWindow(window->hwnd));
  // Away from the text in the middle: the split lies at 144 of 288 pixels.
  EXPECT_EQ(shot->GetPixel(19 + 100, 109 + 12), kDone);
  EXPECT_EQ(shot->GetPixel(19 + 143, 109 + 13), kDone);
  EXPECT_EQ(shot->GetPixel(19 + 144, 109 + 13), kRest);
  EXPECT_EQ(shot->GetPixel(19 + 280, 109 + 12), kRest);
  int white = 0;  // " 50%" in white at the near edge
  for (int32_t x = 19; x < 19 + 60; ++x)
    for (int32_t y = 109; y < 123; ++y) white += (shot->GetPixel(x, y) & 0xC0C0C0) == 0xC0C0C0;
  EXPECT_GT(white, 10);
}

TEST_F(FrameWindowTest, ProgressGoesOnlyToTheBarWithIdZero) {
  MakeWindow(1);
  AddFrameProgressBar(0, 1, 0, 0, 100, 10, u"", 0, 12, 0, u"done.png", u"rest.png");
  EXPECT_FALSE(SetFrameProgress(0, 0.7f));
  EXPECT_EQ(FindFrameWindow(0)->progressBars[0]->progress, 0.0f);
}

TEST_F(FrameWindowTest, LabelsDrawTheirTextInTheirColour) {
  FrameWindow* window = MakeWindow(1);
  AddFrameLabel(0, 4, 150, 150, 200, 40, u"\u670D\u52A1\u5668 ready", u"", 0xFFFF00, -16, 1);
  SetFrameLabelText(0, 4, u"\u670D\u52A1\u5668 OK");
  EXPECT_EQ(window->labels[0]->text, u"\u670D\u52A1\u5668 OK");
  InvalidateRect(window->hwnd, nullptr, true);
  auto shot = (Drain(), CaptureWindow(window->hwnd));
  int yellow = 0;
  for (int32_t x = 150; x < 350; ++x)
    for (int32_t y = 150; y < 190; ++y) yellow += (shot->GetPixel(x, y) & 0xFFFFFF) == 0xFFFF00;
  EXPECT_GT(yellow, 20);
}

TEST_F(FrameWindowTest, AttachedWindowFollowsUnlessFollowIsOff) {
  FrameWindow* window = MakeWindow(1);
  WindowHandle page = CreateWindowEx(WS_EX_TOOLWINDOW, kFrameWindowClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                     nullptr, 0, nullptr);
  window->attachedWindow = page;
  window->attachedOffsetX = 67, window->attachedOffsetY = 42, window->attachedWidth = 200, window->attachedHeight = 150;
  MoveWindow(window->hwnd, 300, 200, 400, 300, true);
  Rect rect;
  GetWindowRect(page, &rect);
  EXPECT_EQ(rect, (Rect{367, 242, 567, 392}));
  window->followEnabled = false;
  MoveWindow(window->hwnd, 10, 10, 400, 300, true);
  GetWindowRect(page, &rect);
  EXPECT_EQ(rect.left, 367);
  DestroyWindow(page);
}

// RGNDATA: header {32, 1, count, 16 * count, bounds} and the rectangles.
std::string RegionBytes(const std::vector<Rect>& rects) {
  std::string bytes;
  auto put = [&bytes](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  put(32), put(1), put(uint32_t(rects.size())), put(uint32_t(16 * rects.size()));
  put(0), put(0), put(400), put(300);
  for (const Rect& r : rects) put(uint32_t(r.left)), put(uint32_t(r.top)), put(uint32_t(r.right)), put(uint32_t(r.bottom));
  return bytes;
}

TEST_F(FrameWindowTest, RegionShapesTheWindowAndSwitchesToOrdinaryPainting) {
  FrameWindow* window = MakeWindow(0);
  std::string bytes = RegionBytes({{0, 0, 200, 300}});
  FILE* file = fopen("shape.rgn", "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  SetupFrameRegion(u"missing.rgn", 0);
  EXPECT_EQ(window->type, kFrameLayered);
  EXPECT_EQ(GetWindowRegion(window->hwnd), nullptr);
  SetupFrameRegion(u"shape.rgn", 0);
  EXPECT_EQ(window->type, kFrameOrdinary);
  ASSERT_NE(GetWindowRegion(window->hwnd), nullptr);
  EXPECT_EQ(WindowFromPoint({100 + 100, 100 + 10}), window->hwnd);
  EXPECT_NE(WindowFromPoint({100 + 300, 100 + 10}), window->hwnd);
}

TEST_F(FrameWindowTest, ChildControlsTakeTheBossKeyValuesAndTheirItemHeight) {
  FrameWindow* slots[7] = {};
  int32_t hotkey = 0x241, enabled = 1;  // Ctrl+A
  BindFrameWindowTable(slots, &hotkey, &enabled);
  MakeWindow(2);
  AddFrameCheckBox(0, 0, 51, 112, 15, 15);
  AddFrameHotkeyBox(0, 0, 132, 68, 100, 20, u"\u9ED1\u4F53", 0xfff064, 12, 0xffff00);
  AddFrameComboBox(0, 3, 10, 10, 120, 20, u"", 1, 18, 2);
  FrameWindow* window = FindFrameWindow(0);
  EXPECT_TRUE(IsFrameChecked(0, 0));
  EXPECT_FALSE(IsFrameChecked(0, 5));
  EXPECT_EQ(GetFrameHotkey(0, 0), 0x241u);
  EXPECT_TRUE(SetFrameHotkey(0, 0x442));
  EXPECT_EQ(GetFrameHotkey(0, 0), 0x442u);
  EXPECT_TRUE(SetFrameCheckState(0, false));
  EXPECT_FALSE(IsFrameChecked(0, 0));
  FrameComboBox* combo = FindFrameComboBox(0, 3);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(SendMessage(combo->control, CB_GETITEMHEIGHT, 0, 0), 18);
  EXPECT_EQ(SendMessage(combo->control, CB_GETITEMHEIGHT, WParam(-1), 0), 18);
  EXPECT_EQ(combo->valueA, 1u);
  EXPECT_EQ(combo->valueB, 2u);
  char16_t text[32] = {};
  GetWindowText(window->hotkeyBoxes[0]->control, text, 32);
  EXPECT_EQ(std::u16string(text), u"NIVRAHOTKEYBOX");
  EXPECT_FALSE(SetFrameCheckState(1, true));
  DestroyFrameWindow(0);
  BindFrameWindowTable(nullptr, nullptr, nullptr);
  EXPECT_EQ(slots[0], nullptr);
}

TEST_F(FrameWindowTest, MissingPicturesLeaveAnEmptyStateAndAreLogged) {
  FrameWindow* window = MakeWindow(0);
  AddFrameButton(0, kUserButton, nullptr, 200, 200, 40, 40, u"nothing.png", u"", u"", 0);
  SetFrameBackground(u"nothing.png", 0);  // keeps the old background
  EXPECT_EQ(PixelAt(window, 10, 10), kBackground);
  EXPECT_EQ(PixelAt(window, 220, 220), kBackground);
  ASSERT_NE(window->buttons[1]->imageUp, nullptr);
  EXPECT_TRUE(window->buttons[1]->imageUp->IsEmpty());
}

TEST_F(FrameWindowTest, MessageFilterComesFirst) {
  static int sSeen = 0;
  sSeen = 0;
  GetFrameWindowHooks().messageFilter = [](const FrameMessage& m) -> int32_t {
    ++sSeen;
    return m.message == WM_NCHITTEST ? 1 : 0;
  };
  FrameWindow* window = MakeWindow(1);
  SetCursorPos(180, 165);
  EXPECT_EQ(SendMessage(window->hwnd, WM_NCHITTEST, 0, 0), 0);
  EXPECT_GT(sSeen, 0);
}

}  // namespace
}  // namespace Nivra::SkinTest
