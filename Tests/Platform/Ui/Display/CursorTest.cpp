// The cursor shape the window system chooses (the class cursor, or SetCursor
// while WM_SETCURSOR is handled) is the one the X server shows over the window.
#include "DisplayTestSupport.h"

namespace Nivra::UiTest {
namespace {

using CursorTest = DisplayFixture;

const char16_t* ClassWithCursor(CursorHandle cursor) {
  static std::map<CursorHandle, std::u16string> names;
  std::u16string& name = names[cursor];
  if (name.empty()) {
    name = u"UiTestCursor" + std::u16string(1, char16_t(u'A' + names.size()));
    WindowClass windowClass;
    windowClass.name = name.c_str();
    windowClass.procedure = RecordingProcedure;
    windowClass.cursor = cursor;
    RegisterClass(windowClass);
  }
  return name.c_str();
}

TEST_F(CursorTest, ClassCursorAndSetCursorReachTheScreen) {
  struct Case {
    CursorHandle classCursor;
    CursorHandle set;  // set while WM_SETCURSOR is handled; 0 for the class cursor
    const char* shown;
  };
  const Case cases[] = {
      {IDC_HAND, 0, "pointer"},
      {IDC_IBEAM, 0, "text"},
      {IDC_ARROW, 0, "default"},
      {IDC_ARROW, IDC_WAIT, "wait"},
      {IDC_ARROW, IDC_SIZEWE, "ew-resize"},
  };
  int x = 0;
  for (const Case& c : cases) {
    Rect rect{20 + x, 20, 120 + x, 120};
    x += 120;
    WindowHandle window = Solid(0x808080, WS_POPUP | WS_VISIBLE, rect, nullptr, 0, ClassWithCursor(c.classCursor));
    if (c.set) {
      gHooks[window] = [paint = gHooks[window], set = c.set](WindowHandle w, uint32_t message, WParam wParam,
                                                            LParam lParam) -> std::optional<LResult> {
        if (message != WM_SETCURSOR) return paint(w, message, wParam, lParam);
        SetCursor(set);
        return 1;
      };
    }
    ASSERT_EQ(PixelAfterPumping(rect.left + 50, rect.top + 50, 0x808080), 0x808080u);
    int step = 0;
    EXPECT_TRUE(PumpUntil([&] {
      FakeMotion(rect.left + 40 + (++step % 2), rect.top + 40);
      Settle();
      return CursorShown() == c.shown;
    })) << c.shown << ": " << CursorShown();
  }
}

}  // namespace
}  // namespace Nivra::UiTest
