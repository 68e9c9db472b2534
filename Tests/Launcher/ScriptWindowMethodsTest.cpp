// The `_launcher` window and control methods through the real script engine:
// argument rules, defaults, results and the skinned windows they build.
#include <vector>

#include "LauncherMethodsTestSupport.h"
#include "Platform/Ui/Controls.h"

namespace NivraTest {
namespace {

using namespace Nivra;

FrameWindow* Frame(uint32_t id) { return FindFrameWindow(id); }

TEST_F(LauncherMethodsTest, NewFrameWinTakesFreeSlotsOnlyAndChains) {
  const struct {
    const char* code;
    uint32_t slot;
    bool made;
  } cases[] = {
      {"return _launcher:newFrameWin(1, 'first', 10, 20, 300, 200, 1)", 1, true},
      {"_launcher:newFrameWin(1, 'second', 0, 0, 50, 50, 0)", 1, true},  // the first one stays
      {"_launcher:newFrameWin(7, 'x', 0, 0, 50, 50, 1)", 7, false},
      {"_launcher:newFrameWin(-1, 'x', 0, 0, 50, 50, 1)", 0, false},      // -1 arrives as 0xFFFFFFFF
      {"_launcher:newFrameWin('2', 'text id', 0, 0, 50, 50, 2)", 2, true},  // a numeric string is a number
      {"_launcher:newFrameWin(3)", 3, true},                                 // missing: empty title, zeros
  };
  for (const auto& c : cases) {
    Run(c.code);
    EXPECT_EQ(Frame(c.slot) != nullptr, c.made) << c.code;
  }
  EXPECT_EQ(Frame(0), nullptr);
  EXPECT_TRUE(Bool("return _launcher:newFrameWin(4, 't', 0, 0, 1, 1, 1) == _launcher"));
  char16_t title[32] = {};
  GetWindowText(Frame(1)->hwnd, title, 32);
  EXPECT_EQ(std::u16string(title), u"first");
  EXPECT_EQ(Frame(1)->type, 1);
  EXPECT_EQ(Frame(2)->type, 2);
  EXPECT_EQ(Frame(3)->type, 0);
  Rect rect;
  GetWindowRect(Frame(1)->hwnd, &rect);
  EXPECT_EQ(rect, (Rect{10, 20, 310, 220}));
}

TEST_F(LauncherMethodsTest, ResizeRoundsAndDefaultsToWindowZero) {
  Run("_launcher:newFrameWin(0, 'launcher', 0, 0, 800, 600, 0)");
  Run("_launcher:resize(1920/2 - 1022/2, 1080/2 - 610/2, 1022, 610)");
  Rect rect;
  GetWindowRect(Frame(0)->hwnd, &rect);
  EXPECT_EQ(rect, (Rect{449, 235, 449 + 1022, 235 + 610}));  // 448.5 and 234.5 round to even
  Run("_launcher:resize(1, 2, 3, 4, 9)");  // no such window: nothing happens
  GetWindowRect(Frame(0)->hwnd, &rect);
  EXPECT_EQ(rect.left, 449);
}

TEST_F(LauncherMethodsTest, BackgroundKeepsTheOldPictureWhenTheNameFindsNothing) {
  Run("_launcher:newFrameWin(1, 'w', 0, 0, 100, 100, 1)");
  Run("_launcher:setBackground('bg.png', 1)");
  Image* first = Frame(1)->background;
  ASSERT_NE(first, nullptr);
  Run("_launcher:setBackground('nothing.png', 1):setBackground('', 1):setBackground('bg.png', 6)");
  EXPECT_EQ(Frame(1)->background, first);
  EXPECT_TRUE(TraceHas("[MC] Picture nothing.png not found"));
}

TEST_F(LauncherMethodsTest, AddUserButtonReturnsAButtonWhoseClickReachesTheScript) {
  Run("_launcher:newFrameWin(1, 'w', 100, 100, 300, 200, 1)");
  EXPECT_TRUE(Bool("return _launcher:addUserButton(0, 0, 10, 10, 'up.png', 'hover.png', 'down.png', 1, 7) == nil"));
  EXPECT_TRUE(Bool("return _launcher:addUserButton(0, 0, 10, 10, 'up.png', 'hover.png', 'down.png', 1, 5) == nil"));
  // The script keeps no reference: the window keeps the button object alive.
  Run("clicks = 0 "
      "local b = _launcher:addUserButton(20, 30, 40, 20, 'up.png', 'hover.png', 'down.png', 1, 1) "
      "assert(b.typeid == 30) "
      "b.onClick = function() clicks = clicks + 1 end "
      "b = nil collectgarbage() collectgarbage()");
  static LuaScriptManager* sManager = nullptr;
  sManager = manager.get();
  GetFrameWindowHooks().clickHandler = [](int32_t kind, ScriptObject* object, FrameWindow*) {
    if (kind == kUserButton) CallButtonClickHandler(sManager, static_cast<NivraLauncherButton*>(object));
  };
  FrameButton* button = Frame(1)->buttons[0];
  EXPECT_EQ(button->kind, kUserButton);
  EXPECT_EQ(button->cursor, 1u);
  EXPECT_EQ((Rect{button->left, button->top, button->right, button->bottom}), (Rect{20, 30, 60, 50}));
  ShowWindow(Frame(1)->hwnd, SW_SHOW);
  SkinTest::Drain();
  ClickAt({100 + 40, 100 + 40});
  SkinTest::Drain();
  EXPECT_EQ(Number("return clicks"), 1);
}

TEST_F(LauncherMethodsTest, CloseAndMinimiseButtonsUseTheArrow) {
  Run("_launcher:newFrameWin(1, 'w', 0, 0, 300, 200, 1)");
  Run("_launcher:addCloseButton(791, 0, 61, 41, 'up.png', 'hover.png', 'down.png', 1)"
      ":addMinimizeButton(760, 0, 27, 40, 'up.png', 'hover.png', 'down.png', 1)"
      ":addCloseButton(0, 0, 1, 1, 'up.png', 'hover.png', 'down.png', 8)");
  ASSERT_EQ(Frame(1)->buttons.Length(), 2);
  EXPECT_EQ(Frame(1)->buttons[0]->kind, kCloseButton);
  EXPECT_EQ(Frame(1)->buttons[1]->kind, kMinimizeButton);
  EXPECT_EQ(Frame(1)->buttons[0]->scriptObject, nullptr);
  EXPECT_EQ(Frame(1)->buttons[1]->cursor, 0u);
  EXPECT_EQ(Frame(1)->buttons[0]->right, 852);
}

TEST_F(LauncherMethodsTest, ControlsStoreTheirArguments) {
  GetLauncherState().bossKeyEnabled = 1;
  GetLauncherState().bossHotkey = 0x27A;  // Ctrl+F11
  Run("_launcher:newFrameWin(2, 'boss', 0, 0, 349, 164, 2)");
  Run("_launcher:addLabel(4, 10, 20, 100, 30, 'hello', 'Sans', 0xFF8000, 16, 1, 2)"
      ":addProgressBar(0, 19, 109, 288, 14, '', 0xffffff, 14, 1, 'up.png', 'down.png', 2)"
      ":addCheckBox(0, 51, 112, 15, 15, 2)"
      ":addHotkeyBox(0, 132, 68, 100, 20, 'Sans', 0xfff064, 12, 0xffff00, 2)"
      ":addComboBox(3, 10, 10, 120, 20, 'Sans', 7, 18, 9, 2)"
      ":addLabel(5)");  // missing arguments: window 0 does not exist, nothing is added
  FrameWindow* window = Frame(2);
  ASSERT_EQ(window->labels.Length(), 1);
  const FrameLabel* label = window->labels[0];
  EXPECT_EQ(label->id, 4);
  EXPECT_EQ(label->text, u"hello");
  EXPECT_EQ(label->color, 0xFF8000u);
  EXPECT_EQ(label->fontHeight, 16);
  EXPECT_EQ(label->align, 1u);
  const FrameProgressBar* bar = window->progressBars[0];
  EXPECT_EQ(bar->textColor, 0xFFFFFFu);
  EXPECT_EQ(bar->fontSize, 14u);
  EXPECT_EQ(bar->progress, 0.0f);
  EXPECT_EQ(bar->right - bar->left, 288);
  EXPECT_TRUE(IsFrameChecked(2, 0));
  EXPECT_EQ(GetFrameHotkey(2, 0), 0x27Au);
  const FrameHotkeyBox* hotkey = window->hotkeyBoxes[0];
  EXPECT_EQ(hotkey->valueA, 0xFFF064u);
  EXPECT_EQ(hotkey->valueB, 0xFFFF00u);
  EXPECT_EQ(hotkey->fontHeight, 12);
  FrameComboBox* combo = FindFrameComboBox(2, 3);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(SendMessage(combo->control, CB_GETITEMHEIGHT, 0, 0), 18);
  GetLauncherState().bossKeyEnabled = 0;
  GetLauncherState().bossHotkey = 0;
}

TEST_F(LauncherMethodsTest, MainWindowShapeAndButtonSwitches) {
  MainWindow& main = GetLauncherMainWindow();
  Run("_launcher:setMinSize(970, 700)");
  EXPECT_EQ(main.minWidth, 970);
  EXPECT_EQ(main.minHeight, 700);
  Run("_launcher:setMinSize(969.5)");  // height missing: 0
  EXPECT_EQ(main.minWidth, 970);
  EXPECT_EQ(main.minHeight, 0);
  const struct {
    const char* code;
    uint32_t flags;
  } cases[] = {{"_launcher:enableSystemButton(false)", 0x61}, {"_launcher:enableMaxButton(nil)", 0x41},
               {"_launcher:enableMinButton()", 0x01},        {"_launcher:enableMaxButton(0)", 0x21},
               {"_launcher:enableSystemButton('yes')", 0x31}};
  for (const auto& c : cases) {
    Run(c.code);
    EXPECT_EQ(GetLauncherState().windowFlags, c.flags) << c.code;
  }
  Run("_launcher:setBackgroundLogo('logo.png')");
  Image* logo = main.logo;
  ASSERT_NE(logo, nullptr);
  Run("_launcher:setBackgroundLogo('none.png')");
  EXPECT_EQ(main.logo, logo);
}

TEST_F(LauncherMethodsTest, SendMsgKeepsTheLowSixteenBitsOfWParam) {
  static std::vector<FrameMessage> sSeen;
  sSeen.clear();
  GetFrameWindowHooks().messageFilter = [](const FrameMessage& m) -> int32_t {
    if (m.message >= WM_USER) sSeen.push_back(m);
    return 0;
  };
  Run("_launcher:sendMsg(1024 + 7, 65536 + 2, 0xFFFFFFFF)");  // no window yet: nothing
  EXPECT_TRUE(sSeen.empty());
  Run("_launcher:newFrameWin(0, 'launcher', 0, 0, 800, 600, 0)");
  Run("_launcher:sendMsg(1024 + 7, 65536 + 2, 0xFFFFFFFF)");
  ASSERT_EQ(sSeen.size(), 1u);
  EXPECT_EQ(sSeen[0].message, 1031u);
  EXPECT_EQ(sSeen[0].wParam, 2u);
  EXPECT_EQ(uint32_t(sSeen[0].lParam), 0xFFFFFFFFu);
  EXPECT_EQ(sSeen[0].window, Frame(0));
}

TEST_F(LauncherMethodsTest, AbortAndACallWithoutReceiver) {
  EXPECT_TRUE(Bool("local r = _launcher:abort() return r == _launcher"));
  EXPECT_EQ(GetLauncherState().abortRequested, 1);
  EXPECT_TRUE(Bool("return select('#', _launcher.newFrameWin(1, 't', 0, 0, 10, 10, 1)) == 0"));
  EXPECT_EQ(Frame(1), nullptr);
}

TEST_F(LauncherMethodsTest, RegionFromAResource) {
  Run("_launcher:newFrameWin(0, 'launcher', 0, 0, 100, 100, 0)");
  Run("_launcher:setupRegion('none.rgn', 0)");
  EXPECT_EQ(Frame(0)->type, 0);
  std::string bytes;
  auto put = [&bytes](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  for (uint32_t v : {32u, 1u, 1u, 16u, 0u, 0u, 50u, 100u, 0u, 0u, 50u, 100u}) put(v);
  FILE* file = fopen("shape.rgn", "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  Run("_launcher:setupRegion('SHAPE.rgn', 0)");  // files are looked up by the name as given
  EXPECT_EQ(Frame(0)->type, 0);
  Run("_launcher:setupRegion('shape.rgn', 0)");
  EXPECT_EQ(Frame(0)->type, 1);
  EXPECT_NE(GetWindowRegion(Frame(0)->hwnd), nullptr);
}

}  // namespace
}  // namespace NivraTest

namespace NivraTest {
namespace {

using namespace Nivra;

TEST_F(LauncherMethodsTest, ClickHandlerClosesHidesMinimisesOrCallsTheScript) {
  InstallFrameButtonHandler();
  Run("_launcher:newFrameWin(0, 'launcher', 0, 0, 400, 300, 1):newFrameWin(2, 'boss', 500, 0, 300, 200, 2)"
      ":newFrameWin(6, 'copy', 0, 400, 300, 200, 1)"
      ":addMinimizeButton(10, 10, 20, 20, 'up.png', 'hover.png', 'down.png', 0)"
      ":addCloseButton(10, 10, 20, 20, 'up.png', 'hover.png', 'down.png', 2)"
      ":addCloseButton(10, 10, 20, 20, 'up.png', 'hover.png', 'down.png', 6)");
  Run("clicks = 0 _launcher:addUserButton(50, 50, 20, 20, 'up.png', 'hover.png', 'down.png', 1, 0).onClick = "
      "function() clicks = clicks + 1 end");
  for (uint32_t id : {0u, 2u, 6u}) ShowWindow(FindFrameWindow(id)->hwnd, SW_SHOW);
  SkinTest::Drain();
  ClickAt({60, 60});
  SkinTest::Drain();
  EXPECT_EQ(Number("return clicks"), 1);
  ClickAt({520, 20});  // the boss window's close button hides it
  SkinTest::Drain();
  EXPECT_FALSE(IsWindowVisible(FindFrameWindow(2)->hwnd));
  ClickAt({20, 20});  // minimise
  SkinTest::Drain();
  EXPECT_TRUE(IsIconic(FindFrameWindow(0)->hwnd));
  ClickAt({20, 420});  // the progress window's close button leaves the pass
  Message message;
  bool quit = false;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    quit |= message.message == WM_QUIT;
    DispatchMessage(&message);
  }
  EXPECT_TRUE(quit);
  EXPECT_EQ(GetLauncherGlobals().quitState, kQuitForRestart);
  GetLauncherGlobals().quitState = kRunning;
}

}  // namespace
}  // namespace NivraTest

namespace NivraTest {
namespace {

using namespace Nivra;

TEST_F(LauncherMethodsTest, AddWebWindowPutsTheLauncherPageOnItsWindow) {
  LauncherState& state = GetLauncherState();
  Run("_launcher:addWebWindow(67, 42, 708, 557, 'http://127.0.0.1:9/login', 2, true, 7)");  // no such window
  EXPECT_TRUE(state.pageList.Pages().empty());
  EXPECT_EQ(state.mcType, kMcGameAddress);
  Run("_launcher:newFrameWin(0, 'launcher', 449, 235, 1022, 610, 0)");
  EXPECT_TRUE(Bool("return _launcher:addWebWindow(67, 42, 708, 557, 'http://127.0.0.1:9/login', 2, true) == _launcher"));
  FrameWindow* frame = FindFrameWindow(0);
  ASSERT_EQ(state.pageList.Pages().size(), 1u);
  const auto& [key, page] = state.pageList.Pages()[0];
  EXPECT_EQ(key, -1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->type, kWebWindowLauncher);
  EXPECT_EQ(page->owner, frame->hwnd);
  EXPECT_TRUE(page->wantShown);
  EXPECT_FALSE(IsWindowVisible(page->hwnd));  // shown once the page has loaded
  EXPECT_EQ(state.mcType, kMcLauncherPages);
  EXPECT_EQ(state.mainPageAddress, u"http://127.0.0.1:9/login");
  EXPECT_EQ(frame->attachedWindow, page->hwnd);
  EXPECT_EQ((Rect{frame->attachedOffsetX, frame->attachedOffsetY, frame->attachedWidth, frame->attachedHeight}),
            (Rect{67, 42, 708, 557}));
  EXPECT_FALSE(frame->followEnabled);
  EXPECT_TRUE(TraceHas("[MC] Add page at: http://127.0.0.1:9/login"));
  EXPECT_TRUE(TraceHas("[MC] Hide page 0x0 in window 0x"));
  // Another mode attaches nothing; zeros keep the stored place; show false stays hidden.
  Run("_launcher:addWebWindow(0, 0, 0, 0, 'http://127.0.0.1:9/other', 0, false, 0)");
  ASSERT_EQ(state.pageList.Pages().size(), 2u);
  EXPECT_EQ(frame->attachedWindow, nullptr);
  EXPECT_EQ(frame->attachedOffsetX, 67);
  EXPECT_EQ(frame->attachedWidth, 708);
  EXPECT_FALSE(state.pageList.Pages()[1].second->wantShown);
}

}  // namespace
}  // namespace NivraTest
