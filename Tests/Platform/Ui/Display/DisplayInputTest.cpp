// Real input on the gtk backend, made with the XTEST extension: the mouse with
// the cursor taken when the input is handled, the wheel, keys by their place
// on the keyboard, double clicks, the close request and focus leaving for
// another program.
#include "DisplayTestSupport.h"
#include "Platform/Ui/Screen.h"

namespace Nivra::UiTest {
namespace {

using DisplayInputTest = DisplayFixture;

constexpr uint32_t kWhite = 0xFFFFFF;

// Shows a window, waits until the X server has it, and gives it the keyboard.
WindowHandle ShownAndActive(WindowHandle window, Point inside) {
  SetForegroundWindow(window);
  EXPECT_EQ(PixelAfterPumping(inside.x, inside.y, gColors[window]), gColors[window]);
  return window;
}

struct Seen {
  uint32_t message;
  WParam wParam;
  LParam lParam;
  Point cursor;  // GetCursorPos while the message was handled
};

std::vector<Seen> gSeen;

void Watch(WindowHandle window, std::vector<uint32_t> messages) {
  Hook paint = gHooks[window];
  gHooks[window] = [paint, messages](WindowHandle w, uint32_t message, WParam wParam, LParam lParam) {
    if (std::find(messages.begin(), messages.end(), message) != messages.end()) {
      Point cursor;
      GetCursorPos(&cursor);
      gSeen.push_back({message, wParam, lParam, cursor});
    }
    return paint(w, message, wParam, lParam);
  };
}

bool SawMessage(uint32_t message) {
  return std::any_of(gSeen.begin(), gSeen.end(), [&](const Seen& s) { return s.message == message; });
}

TEST_F(DisplayInputTest, MouseButtonsComeWithTheCursorOfTheirOwnMoment) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  ShownAndActive(window, {110, 110});
  Watch(window, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN});
  gSeen.clear();
  // Press at one place, release at another, before the thread looks at any of it.
  FakeMotion(150, 160);
  FakeButton(1, true);
  FakeMotion(250, 200);
  FakeButton(1, false);
  ASSERT_TRUE(PumpUntil([] { return SawMessage(WM_LBUTTONUP); }));
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(gSeen[0].lParam, MakeLParam(50, 60));
  EXPECT_EQ(gSeen[0].cursor.x, 150);
  EXPECT_EQ(gSeen[0].cursor.y, 160);
  EXPECT_EQ(gSeen[1].lParam, MakeLParam(150, 100));
  EXPECT_EQ(gSeen[1].cursor.x, 250);

  FakeButton(3, true);
  FakeButton(3, false);
  EXPECT_TRUE(PumpUntil([] { return SawMessage(WM_RBUTTONDOWN); }));
}

TEST_F(DisplayInputTest, WheelNotchesArriveWithTheirDirection) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  ShownAndActive(window, {110, 110});
  Watch(window, {WM_MOUSEWHEEL});
  gSeen.clear();
  FakeMotion(200, 200);
  FakeButton(4, true);
  FakeButton(4, false);
  FakeButton(5, true);
  FakeButton(5, false);
  ASSERT_TRUE(PumpUntil([] { return gSeen.size() >= 2; }));
  EXPECT_EQ(int16_t(gSeen[0].wParam >> 16), WHEEL_DELTA);
  EXPECT_EQ(int16_t(gSeen[1].wParam >> 16), -WHEEL_DELTA);
  EXPECT_EQ(gSeen[0].lParam, MakeLParam(200, 200));  // screen coordinates
}

TEST_F(DisplayInputTest, KeysAreVirtualKeysOfTheirPlaceWhateverTheLayout) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  ShownAndActive(window, {110, 110});
  Watch(window, {WM_KEYDOWN, WM_KEYUP});
  struct Case {
    const char* keysym;
    uint32_t key;
  };
  for (Case c : {Case{"q", 'Q'}, Case{"Return", VK_RETURN}, Case{"Left", VK_LEFT}, Case{"F1", VK_F1},
                 Case{"Control_L", VK_CONTROL}, Case{"5", '5'}}) {
    gSeen.clear();
    unsigned code = KeycodeOf(c.keysym);
    FakeKey(code, true);
    FakeKey(code, false);
    ASSERT_TRUE(PumpUntil([] { return SawMessage(WM_KEYUP); })) << c.keysym;
    EXPECT_EQ(gSeen[0].message, WM_KEYDOWN) << c.keysym;
    EXPECT_EQ(gSeen[0].wParam, c.key) << c.keysym;
  }
  // The key where a US keyboard has Q types "a" on a French one: still 'Q'.
  unsigned code = KeycodeOf("q");
  RemapKey(code, "a", "A");
  gSeen.clear();
  FakeKey(code, true);
  FakeKey(code, false);
  bool seen = PumpUntil([] { return SawMessage(WM_KEYUP); });
  RemapKey(code, "q", "Q");
  ASSERT_TRUE(seen);
  EXPECT_EQ(gSeen[0].wParam, uint32_t('Q'));
}

// Clicks twice at the two points and returns the button messages the window heard.
std::vector<uint32_t> ClickTwice(Point first, Point second) {
  gSeen.clear();
  FakeMotion(first.x, first.y);
  FakeButton(1, true);
  FakeButton(1, false);
  FakeMotion(second.x, second.y);
  FakeButton(1, true);
  FakeButton(1, false);
  PumpUntil([] { return gSeen.size() >= 2; });
  std::vector<uint32_t> messages;
  for (const Seen& s : gSeen) messages.push_back(s.message);
  return messages;
}

// The top 40 pixels of the window act as a caption; presses are recorded.
void CaptionAndRecordPresses(WindowHandle window) {
  Hook paint = gHooks[window];
  gHooks[window] = [paint](WindowHandle w, uint32_t message, WParam wParam, LParam lParam) -> std::optional<LResult> {
    if (message == WM_NCHITTEST) return (int16_t(lParam >> 16) < 140) ? HTCAPTION : HTCLIENT;
    if (message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK || message == WM_LBUTTONDOWN ||
        message == WM_LBUTTONDBLCLK) {
      gSeen.push_back({message, wParam, lParam, {}});
      return 0;  // no caption drag
    }
    return paint(w, message, wParam, lParam);
  };
}

TEST_F(DisplayInputTest, DoubleClicksFollowTheDisplaysTimeAndDistanceAndComeOnTheFrameWithoutTheClassStyle) {
  using Messages = std::vector<uint32_t>;
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});  // CS_DBLCLKS
  ShownAndActive(window, {110, 110});
  CaptionAndRecordPresses(window);
  EXPECT_EQ(ClickTwice({200, 200}, {201, 201}), (Messages{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  EXPECT_EQ(ClickTwice({200, 200}, {260, 200}), (Messages{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  DestroyWindow(window);

  WindowHandle plain = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300}, nullptr, 0, PlainClass());
  ShownAndActive(plain, {110, 150});
  CaptionAndRecordPresses(plain);
  EXPECT_EQ(ClickTwice({200, 120}, {200, 120}), (Messages{WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}));
  EXPECT_EQ(ClickTwice({200, 200}, {200, 200}), (Messages{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(DisplayInputTest, CloseRequestBecomesWmCloseAndFocusLostToAnotherProgramDeactivates) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  ShownAndActive(window, {110, 110});
  Watch(window, {WM_CLOSE, WM_ACTIVATE, WM_ACTIVATEAPP});
  gSeen.clear();
  Hook watch = gHooks[window];
  gHooks[window] = [watch](WindowHandle w, uint32_t message, WParam wParam, LParam lParam) -> std::optional<LResult> {
    auto answer = watch(w, message, wParam, lParam);
    return message == WM_CLOSE ? std::optional<LResult>(0) : answer;  // stays open
  };
  SendCloseRequest(GtkXWindowOf(window));
  ASSERT_TRUE(PumpUntil([] { return SawMessage(WM_CLOSE); }));
  EXPECT_TRUE(IsWindow(window));

  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == window; }));
  gSeen.clear();
  TakeKeyboardWithOwnWindow();
  ASSERT_TRUE(PumpUntil([] { return SawMessage(WM_ACTIVATEAPP); }));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ASSERT_EQ(gSeen.front().message, uint32_t(WM_ACTIVATE));
  EXPECT_EQ(gSeen.front().wParam, WA_INACTIVE);
  EXPECT_EQ(gSeen.back().wParam, 0u);
}

// With the focus on PointerRoot the keyboard follows the pointer; that is not
// the keyboard given to a window, so hovering over a window neither activates
// nor raises it.
TEST_F(DisplayInputTest, KeyboardFollowingThePointerActivatesNothing) {
  WindowHandle below = Solid(0x00AA00, WS_POPUP | WS_VISIBLE, {100, 100, 300, 300});
  WindowHandle above = Solid(0xAA0000, WS_POPUP | WS_VISIBLE, {200, 200, 400, 400});
  ShownAndActive(above, {250, 250});
  FakeMotion(350, 350);
  FocusFollowsPointerRoot();
  PumpFor(200);
  gLog.clear();
  FakeMotion(150, 150);  // over the lower window only
  PumpFor(500);
  EXPECT_EQ(CountOf(below, WM_ACTIVATE), 0);
  EXPECT_EQ(ScreenPixel(250, 250), 0xAA0000u) << "the lower window was raised";
}

TEST_F(DisplayInputTest, HotKeysAreRealGrabsInEveryLockStateAndARefusedGrabFails) {
  WindowHandle window = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
  ShownAndActive(window, {110, 110});
  ASSERT_TRUE(RegisterHotKey(window, 7, MOD_CONTROL | MOD_ALT, 'H'));
  unsigned control = KeycodeOf("Control_L"), alt = KeycodeOf("Alt_L"), h = KeycodeOf("h");
  unsigned caps = KeycodeOf("Caps_Lock"), num = KeycodeOf("Num_Lock");
  auto pressHotKey = [&] {
    gLog.clear();
    for (unsigned key : {control, alt, h}) FakeKey(key, true);
    for (unsigned key : {h, alt, control}) FakeKey(key, false);
    return PumpUntil([&] { return CountOf(window, WM_HOTKEY) == 1; });
  };
  auto toggle = [](unsigned key) {
    FakeKey(key, true);
    FakeKey(key, false);
  };
  EXPECT_TRUE(pressHotKey());
  toggle(caps);
  EXPECT_TRUE(pressHotKey()) << "CapsLock on";
  toggle(num);
  EXPECT_TRUE(pressHotKey()) << "CapsLock and NumLock on";
  toggle(caps);
  toggle(num);
  TakeKeyboardWithOwnWindow();  // another program has the keyboard
  EXPECT_TRUE(pressHotKey()) << "another program focused";
  EXPECT_FALSE(GrabControlAltKeyAsProbe(h));  // ours

  unsigned j = KeycodeOf("j");
  ASSERT_TRUE(GrabControlAltKeyAsProbe(j));
  EXPECT_FALSE(RegisterHotKey(window, 8, MOD_CONTROL | MOD_ALT, 'J'));
  UngrabKeyAsProbe(j);
  EXPECT_TRUE(RegisterHotKey(window, 8, MOD_CONTROL | MOD_ALT, 'J'));

  EXPECT_TRUE(UnregisterHotKey(window, 7));
  EXPECT_TRUE(GrabControlAltKeyAsProbe(h));  // released
  UngrabKeyAsProbe(h);
  DestroyWindow(window);  // its hotkeys go with it
  EXPECT_TRUE(GrabControlAltKeyAsProbe(j));
  UngrabKeyAsProbe(j);
}

}  // namespace
}  // namespace Nivra::UiTest
