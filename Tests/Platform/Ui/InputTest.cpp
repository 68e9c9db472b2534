#include "Platform/Ui/Graphics.h"
#include "UiTestSupport.h"

namespace Nivra::UiTest {
namespace {

class InputTest : public UiFixture {};

TEST_F(InputTest, AClickProducesHitTestCursorActivationAndButtonMessagesInOrder) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 200});
  WindowHandle other = Make(WS_POPUP | WS_VISIBLE, {500, 500, 600, 600});
  ASSERT_EQ(GetActiveWindow(), other);
  Drain();
  gLog.clear();
  ClickAt({150, 130});
  Drain();
  EXPECT_EQ(MessagesOf(window, {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_MOUSEMOVE,
                                WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (std::vector<uint32_t>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE,                       // the move
                                   WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE,  // the press
                                   WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
  for (const Recorded& r : gLog)
    if (r.window == window && r.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(LParamToPoint(r.lParam), (Point{50, 30}));
      EXPECT_EQ(r.wParam, WParam(MK_LBUTTON));
    }
  EXPECT_EQ(GetActiveWindow(), window);
}

TEST_F(InputTest, MouseActivateCanRefuseActivationAndEatTheClick) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  WindowHandle other = Make(WS_POPUP | WS_VISIBLE, {200, 200, 300, 300});
  gHooks[window] = [](WindowHandle, uint32_t message, WParam, LParam) -> std::optional<LResult> {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
    return std::nullopt;
  };
  Drain();
  gLog.clear();
  ClickAt({10, 10});
  Drain();
  EXPECT_EQ(CountOf(window, WM_LBUTTONDOWN), 0);
  EXPECT_EQ(CountOf(window, WM_LBUTTONUP), 1);
  EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(InputTest, DefaultHitTestCodes) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  TitleBarInfo title;
  GetTitleBarInfo(window, &title);
  struct Case {
    Point point;
    LResult hit;
  } cases[] = {
      {{200, 200}, HTCLIENT},
      {{200, title.titleBar.top + 5}, HTCAPTION},
      {{title.titleBar.right - 5, title.titleBar.top + 5}, HTCLOSE},
      {{101, 200}, HTLEFT},
      {{398, 298}, HTBOTTOMRIGHT},
      {{200, 299}, HTBOTTOM},
      {{50, 50}, HTNOWHERE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, PointToLParam(c.point)), c.hit) << c.point.x << "," << c.point.y;
}

TEST_F(InputTest, DraggingTheCaptionMovesTheWindow) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  Drain();
  gLog.clear();
  DragTo({200, 110}, {260, 150});
  Drain();
  Rect r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r, (Rect{160, 140, 460, 340}));
  EXPECT_EQ(CountOf(window, WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(CountOf(window, WM_EXITSIZEMOVE), 1);
  EXPECT_GE(CountOf(window, WM_MOVE), 1);
}

// A borderless window that answers HTCAPTION everywhere outside its "buttons",
// as skinned windows do, is dragged by any free spot; its buttons are not.
TEST_F(InputTest, ACustomCaptionHitTestDragsAndClientSpotsDoNot) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 200});
  gHooks[window] = [](WindowHandle w, uint32_t message, WParam, LParam lParam) -> std::optional<LResult> {
    if (message != WM_NCHITTEST) return std::nullopt;
    Point p = LParamToPoint(lParam);
    ScreenToClient(w, &p);
    Rect button{10, 10, 30, 30};
    return (p.x > button.left && p.x < button.right && p.y > button.top && p.y < button.bottom) ? HTCLIENT : HTCAPTION;
  };
  Drain();
  struct Case {
    Point from, to;
    Rect expected;
    int clientPresses;
  } cases[] = {
      {{120, 120}, {150, 150}, {100, 100, 300, 200}, 1},  // on the button: a click, no move
      {{200, 150}, {210, 170}, {110, 120, 310, 220}, 0},  // free spot: dragged
      {{110, 120}, {110, 120}, {110, 120, 310, 220}, 0},  // the button's edge is not the button
  };
  for (const Case& c : cases) {
    gLog.clear();
    DragTo(c.from, c.to);
    Drain();
    Rect r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(CountOf(window, WM_LBUTTONDOWN), c.clientPresses);
  }
}

TEST_F(InputTest, CaptionButtonsMinimiseMaximiseAndClose) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  auto buttonCentre = [&](LResult which) {
    for (int32_t x = 399; x > 100; --x) {
      Point p{x, 112};
      if (SendMessage(window, WM_NCHITTEST, 0, PointToLParam(p)) == which) return Point{x - 5, 112};
    }
    return Point{};
  };
  ClickAt(buttonCentre(HTMAXBUTTON));
  Drain();
  EXPECT_TRUE(IsZoomed(window));
  ShowWindow(window, SW_RESTORE);
  ClickAt(buttonCentre(HTMINBUTTON));
  Drain();
  EXPECT_TRUE(IsIconic(window));
  ShowWindow(window, SW_RESTORE);
  gLog.clear();
  ClickAt(buttonCentre(HTCLOSE));
  Drain();
  EXPECT_EQ(MessagesOf(window, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
            (std::vector<uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(InputTest, ResizingByTheBorderHonoursTheMinimumTrackingSize) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  gHooks[window] = [](WindowHandle, uint32_t message, WParam, LParam lParam) -> std::optional<LResult> {
    if (message != WM_GETMINMAXINFO) return std::nullopt;
    reinterpret_cast<MinMaxInfo*>(lParam)->minTrackSize = {250, 150};
    return 0;
  };
  Drain();
  DragTo({398, 298}, {200, 200});  // drag the bottom-right corner far inwards
  Drain();
  Rect r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r, (Rect{100, 100, 350, 250}));
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyle) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  Drain();
  gLog.clear();
  DoubleClickAt({200, 200});
  Drain();
  EXPECT_EQ(MessagesOf(window, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  DoubleClickAt({200, 110});  // on the caption: maximises
  Drain();
  EXPECT_TRUE(IsZoomed(window));
}

TEST_F(InputTest, KeysGoToTheFocusWindow) {
  WindowHandle top = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  WindowHandle child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, top);
  SetFocus(child);
  Drain();
  gLog.clear();
  TypeKey(VK_RETURN);
  PressKey(VK_MENU);
  TypeKey('X');
  ReleaseKey(VK_MENU);
  Drain();
  EXPECT_EQ(MessagesOf(child, {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}),
            (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYUP}));
  EXPECT_EQ(CountOf(top, WM_KEYDOWN), 0);
}

TEST_F(InputTest, SetCursorFollowsTheClassCursorAndTheHandler) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
  MoveCursor({200, 200});
  Drain();
  EXPECT_EQ(GetCursor(), IDC_ARROW);
  MoveCursor({101, 200});
  Drain();
  EXPECT_EQ(GetCursor(), IDC_SIZEWE);
  gHooks[window] = [](WindowHandle, uint32_t message, WParam, LParam) -> std::optional<LResult> {
    if (message != WM_SETCURSOR) return std::nullopt;
    SetCursor(LoadCursor(IDC_HAND));
    return 1;
  };
  MoveCursor({200, 200});
  Drain();
  EXPECT_EQ(GetCursor(), IDC_HAND);
}

TEST_F(InputTest, TransparentPixelsOfALayeredWindowLetClicksThrough) {
  WindowHandle below = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200});
  WindowHandle layered = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 200}, nullptr, WS_EX_LAYERED);
  ASSERT_TRUE(ShowLayeredPicture(layered, {0, 0}, {200, 200}, [](DeviceContext* memory) {
    FillRectangle(memory, {0, 0, 100, 200}, OpaqueColor(0xFF0000));  // right half stays transparent
  }));
  EXPECT_EQ(WindowFromPoint({50, 50}), layered);
  EXPECT_EQ(WindowFromPoint({150, 50}), below);
}

TEST_F(InputTest, MouseLeaveIsPostedWhenTracked) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  MoveCursor({50, 50});
  Drain();
  TrackMouseLeave(window, TME_LEAVE);
  gLog.clear();
  MoveCursor({500, 500});
  Drain();
  EXPECT_EQ(CountOf(window, WM_MOUSELEAVE), 1);
}

}  // namespace
}  // namespace Nivra::UiTest
