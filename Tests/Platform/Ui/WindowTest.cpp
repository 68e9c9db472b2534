#include <cstring>

#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Region.h"
#include "UiTestSupport.h"

namespace Nivra::UiTest {
namespace {

class WindowTest : public UiFixture {};

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
  WindowHandle parent = Make(WS_POPUP, {0, 0, 100, 100});
  WindowHandle child = Make(WS_CHILD, {0, 0, 10, 10}, parent);
  const std::vector<uint32_t> lifecycle = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                           WM_SIZE, WM_MOVE, WM_DESTROY, WM_NCDESTROY};
  EXPECT_EQ(MessagesOf(child, lifecycle),
            (std::vector<uint32_t>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
  gLog.clear();
  EXPECT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<WindowHandle, uint32_t>> order;
  for (const Recorded& r : gLog)
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.push_back({r.window, r.message});
  EXPECT_EQ(order, (std::vector<std::pair<WindowHandle, uint32_t>>{
                       {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, CreateFailsForBadInputAndRefusals) {
  EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(Make(WS_CHILD, {0, 0, 1, 1}), nullptr);  // a child without a parent
  // A window whose WM_CREATE answers -1 is destroyed and creation fails.
  static bool refuse = true;
  WindowClass refusing;
  refusing.name = u"UiRefusingWindow";
  refusing.procedure = [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
    return (m == WM_CREATE && refuse) ? -1 : DefWindowProc(w, m, wp, lp);
  };
  RegisterClass(refusing);
  EXPECT_EQ(CreateWindowEx(0, u"UiRefusingWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(RegisterClass(refusing), 0);  // the name is taken
}

TEST_F(WindowTest, ShowStatesAndVisibilityThroughAncestors) {
  WindowHandle top = Make(WS_OVERLAPPEDWINDOW, {100, 100, 500, 400});
  WindowHandle child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, top);
  struct Step {
    WindowHandle window;
    int32_t command;
    bool topVisible, childVisible, iconic, zoomed;
  } steps[] = {
      {top, SW_SHOW, true, true, false, false},
      {child, SW_HIDE, true, false, false, false},
      {child, SW_SHOW, true, true, false, false},
      {top, SW_HIDE, false, false, false, false},  // the child keeps WS_VISIBLE but is not visible
      {top, SW_SHOWMAXIMIZED, true, true, false, true},
      {top, SW_MINIMIZE, true, true, true, false},
      {top, SW_RESTORE, true, true, false, true},  // back to maximised
      {top, SW_RESTORE, true, true, false, false},
  };
  for (const Step& s : steps) {
    ShowWindow(s.window, s.command);
    SCOPED_TRACE(s.command);
    EXPECT_EQ(IsWindowVisible(top), s.topVisible);
    EXPECT_EQ(IsWindowVisible(child), s.childVisible);
    EXPECT_EQ(IsIconic(top), s.iconic);
    EXPECT_EQ(IsZoomed(top), s.zoomed);
  }
  Rect r;
  GetWindowRect(top, &r);
  EXPECT_EQ(r, (Rect{100, 100, 500, 400}));  // restored to where it was
  EXPECT_TRUE(GetWindowLongPtr(child, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(WindowTest, MaximisedWindowCoversTheWorkAreaWithItsFrameOutside) {
  WindowHandle top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 300, 200});
  ShowWindow(top, SW_MAXIMIZE);
  Rect window, client;
  GetWindowRect(top, &window);
  GetClientRect(top, &client);
  Rect work = GetWorkArea();
  int32_t frame = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(window, (Rect{work.left - frame, work.top - frame, work.right + frame, work.bottom + frame}));
  WindowPlacement placement;
  ASSERT_TRUE(GetWindowPlacement(top, &placement));
  EXPECT_EQ(placement.showCommand, uint32_t(SW_SHOWMAXIMIZED));
  EXPECT_EQ(placement.normalPosition, (Rect{10, 10, 300, 200}));
}

TEST_F(WindowTest, RectanglesAndCoordinatesFollowTheFrame) {
  struct Case {
    uint32_t style, exStyle;
    Rect expectedClient;  // window (0, 0, 200, 100)
  } cases[] = {
      {WS_POPUP, 0, {0, 0, 200, 100}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 199, 99}},
      {WS_POPUP | WS_CAPTION, 0, {3, 26, 197, 97}},
      {WS_OVERLAPPEDWINDOW, 0, {4, 27, 196, 96}},
      {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 198, 98}},
  };
  for (const Case& c : cases) {
    WindowHandle window = Make(c.style, {0, 0, 200, 100}, nullptr, c.exStyle);
    Rect client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.Width(), c.expectedClient.Width()) << std::hex << c.style;
    EXPECT_EQ(client.Height(), c.expectedClient.Height()) << std::hex << c.style;
    Point origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin, (Point{c.expectedClient.left, c.expectedClient.top})) << std::hex << c.style;
    Rect adjusted{0, 0, client.Width(), client.Height()};
    AdjustWindowRectEx(&adjusted, c.style, false, c.exStyle);
    EXPECT_EQ(adjusted.Width(), 200);
    EXPECT_EQ(adjusted.Height(), 100);
  }
}

// Custom chrome: the window answers WM_NCCALCSIZE itself to keep a thin border
// and a tall title strip as its non-client area.
TEST_F(WindowTest, NonClientSizeAnswersShapeTheClientArea) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 200, 100});
  gHooks[window] = [](WindowHandle, uint32_t message, WParam wParam, LParam lParam) -> std::optional<LResult> {
    if (message != WM_NCCALCSIZE || !wParam) return std::nullopt;
    Rect& proposed = reinterpret_cast<NonClientSizeParameters*>(lParam)->rects[0];
    proposed = {proposed.left + 2, proposed.top + 40, proposed.right - 2, proposed.bottom - 2};
    return 0;
  };
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  Rect client;
  GetClientRect(window, &client);
  EXPECT_EQ(client, (Rect{0, 0, 196, 58}));
  Point origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(origin, (Point{2, 40}));
  EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, PointToLParam({100, 20})), HTBORDER);
}

TEST_F(WindowTest, AContextHeldAcrossAResizeStaysUsable) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  DeviceContext* dc = GetWindowDC(window);
  SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  FillRectangle(dc, {0, 0, 40, 40}, OpaqueColor(0x123456));
  ReleaseDC(window, dc);
  Rect r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.Width(), 400);
}

TEST_F(WindowTest, ChildCoordinatesCountFromTheParentsClientArea) {
  WindowHandle top = Make(WS_POPUP | WS_BORDER, {100, 50, 400, 350});
  WindowHandle child = Make(WS_CHILD, {10, 20, 60, 70}, top);
  WindowHandle grandchild = Make(WS_CHILD, {5, 5, 15, 15}, child);
  Rect r;
  GetWindowRect(grandchild, &r);
  EXPECT_EQ(r, (Rect{116, 76, 126, 86}));
  Point p{0, 0};
  MapWindowPoints(grandchild, top, &p, 1);
  EXPECT_EQ(p, (Point{15, 25}));
  ScreenToClient(child, &(p = {120, 80}));
  EXPECT_EQ(p, (Point{9, 9}));
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
  EXPECT_EQ(GetParent(grandchild), child);
  EXPECT_EQ(GetWindow(top, GW_CHILD), child);
  EXPECT_TRUE(IsChild(top, grandchild));
}

TEST_F(WindowTest, OwnersAreReportedAndOwnedWindowsDieWithThem) {
  WindowHandle owner = Make(WS_POPUP, {0, 0, 50, 50});
  WindowHandle owned = Make(WS_POPUP, {0, 0, 20, 20}, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a popup's "parent" is its owner
  EXPECT_EQ(GetAncestor(owned, GA_ROOT), owned);
  EXPECT_EQ(GetAncestor(owned, GA_ROOTOWNER), owner);
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowTest, PositionChangesSendChangingAndChangedAndMayBeAdjusted) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 100, 100});
  gHooks[window] = [](WindowHandle, uint32_t message, WParam, LParam lParam) -> std::optional<LResult> {
    if (message == WM_WINDOWPOSCHANGING) {
      auto* position = reinterpret_cast<WindowPosition*>(lParam);
      position->x = std::max(position->x, 50);  // keep the left edge at 50 or more
    }
    return std::nullopt;
  };
  gLog.clear();
  SetWindowPos(window, nullptr, 10, 20, 200, 150, SWP_NOZORDER);
  EXPECT_EQ(MessagesOf(window, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (std::vector<uint32_t>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  Rect r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r, (Rect{50, 20, 250, 170}));
  gLog.clear();
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSENDCHANGING);
  EXPECT_EQ(CountOf(window, WM_WINDOWPOSCHANGING), 0);
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 0);
}

TEST_F(WindowTest, TopmostWindowsStayAboveTheOthers) {
  WindowHandle a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  WindowHandle b = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100}, nullptr, WS_EX_TOPMOST);
  WindowHandle c = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  EXPECT_EQ(GetTopWindow(nullptr), b);
  EXPECT_EQ(WindowFromPoint({50, 50}), b);
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  BringWindowToTop(a);
  EXPECT_EQ(WindowFromPoint({50, 50}), a);
  SetWindowPos(c, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  BringWindowToTop(a);
  EXPECT_EQ(WindowFromPoint({50, 50}), c);
  EXPECT_TRUE(GetWindowLongPtr(c, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST_F(WindowTest, ActivationAndFocusMoveWithMessages) {
  WindowHandle a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  WindowHandle b = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  WindowHandle child = Make(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, a);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  gLog.clear();
  SetFocus(child);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(MessagesOf(b, {WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}),
            (std::vector<uint32_t>{WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}));
  EXPECT_EQ(CountOf(child, WM_SETFOCUS), 1);
  EnableWindow(child, false);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(child), nullptr);  // a disabled window takes no focus
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(WindowTest, TextUserDataAndStyles) {
  WindowHandle window = Make(WS_POPUP, {0, 0, 10, 10}, nullptr, 0, u"标题");
  char16_t buffer[16];
  EXPECT_EQ(GetWindowText(window, buffer, 16), 2);
  EXPECT_EQ(std::u16string(buffer), u"标题");
  SetWindowText(window, u"a longer title");
  EXPECT_EQ(GetWindowText(window, buffer, 5), 4);  // cut to the buffer
  EXPECT_EQ(std::u16string(buffer), u"a lo");
  EXPECT_EQ(GetWindowTextLength(window), 14);
  SetWindowLongPtr(window, GWLP_USERDATA, 0x1234);
  EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), 0x1234);
  SetWindowLongPtr(window, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindowLongPtr(window, GWL_EXSTYLE), intptr_t(WS_EX_TOOLWINDOW));
}

TEST_F(WindowTest, SetParentTurnsAPopupIntoAChild) {
  WindowHandle host = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  WindowHandle page = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  SetWindowLongPtr(page, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  SetParent(page, host);
  EXPECT_EQ(GetParent(page), host);
  EXPECT_EQ(WindowFromPoint({120, 120}), page);
  SetParent(page, nullptr);
  SetWindowLongPtr(page, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(GetParent(page), nullptr);
}

std::vector<uint8_t> RegionBytes(const std::vector<Rect>& rects, uint32_t headerSize = 32, uint32_t type = 1,
                                 int32_t countAdjust = 0) {
  std::vector<uint8_t> bytes(32 + rects.size() * 16);
  auto put = [&](size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); };
  put(0, headerSize);
  put(4, type);
  put(8, uint32_t(int32_t(rects.size()) + countAdjust));
  put(12, uint32_t(rects.size() * 16));
  for (size_t i = 0; i < rects.size(); ++i) {
    put(32 + i * 16, uint32_t(rects[i].left));
    put(36 + i * 16, uint32_t(rects[i].top));
    put(40 + i * 16, uint32_t(rects[i].right));
    put(44 + i * 16, uint32_t(rects[i].bottom));
  }
  return bytes;
}

TEST_F(WindowTest, RegionDataIsCheckedBeforeUse) {
  std::vector<Rect> two = {{0, 0, 10, 10}, {20, 0, 30, 10}};
  struct Case {
    std::vector<uint8_t> bytes;
    bool valid;
  } cases[] = {
      {RegionBytes(two), true},
      {RegionBytes(two, 28), false},     // wrong header size
      {RegionBytes(two, 32, 2), false},  // not rectangles
      {RegionBytes(two, 32, 1, 1), false},  // count runs past the data
      {std::vector<uint8_t>(10, 0), false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Region> region(Region::FromRegionData(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(region != nullptr, c.valid);
  }
}

TEST_F(WindowTest, RegionLimitsHitTesting) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {100, 100, 140, 120});
  auto bytes = RegionBytes({{0, 0, 10, 10}, {20, 0, 30, 10}});
  ASSERT_TRUE(SetWindowRgn(window, Region::FromRegionData(bytes.data(), bytes.size()), true));
  struct Case {
    Point point;
    bool hits;
  } cases[] = {{{105, 105}, true}, {{115, 105}, false}, {{125, 105}, true}, {{105, 115}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(WindowFromPoint(c.point) == window, c.hits) << c.point.x << "," << c.point.y;
    EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, PointToLParam(c.point)), c.hits ? HTCLIENT : HTNOWHERE);
  }
}

TEST_F(WindowTest, FlashingTogglesTheCaptionAndIsCounted) {
  WindowHandle window = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 200, 100});
  gLog.clear();
  FlashWindow(window, true);
  FlashWindow(window, true);
  EXPECT_EQ(GetFlashCount(window), 2);
  std::vector<WParam> states;
  for (const Recorded& r : gLog)
    if (r.message == WM_NCACTIVATE) states.push_back(r.wParam);
  EXPECT_EQ(states, (std::vector<WParam>{0, 1}));  // active window: inverted, then back
}

TEST_F(WindowTest, PaintingIsDeferredUntilTheQueueIsEmpty) {
  WindowHandle window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  Drain();
  gLog.clear();
  InvalidateRect(window, nullptr, true);
  PostMessage(window, WM_USER, 0, 0);
  Drain();
  EXPECT_EQ(MessagesOf(window, {WM_USER, WM_PAINT, WM_ERASEBKGND}),
            (std::vector<uint32_t>{WM_USER, WM_PAINT, WM_ERASEBKGND}));
  gLog.clear();
  InvalidateRect(window, nullptr, false);
  UpdateWindow(window);  // at once
  EXPECT_EQ(CountOf(window, WM_PAINT), 1);
  Rect update;
  EXPECT_FALSE(GetUpdateRect(window, &update));
}

}  // namespace
}  // namespace Nivra::UiTest
