#include "Platform/Ui/Controls.h"
#include "Platform/Ui/Font.h"
#include "UiTestSupport.h"

namespace Nivra::UiTest {
namespace {

class ControlsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    mParent = Make(WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
  }

  WindowHandle MakeControl(const char16_t* className, uint32_t style, Rect rect, uintptr_t id, uint32_t exStyle = 0) {
    return CreateWindowEx(exStyle, className, u"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top, rect.Width(),
                          rect.Height(), mParent, id, nullptr);
  }

  // The notification codes the parent received from control id, in order.
  std::vector<uint32_t> Notifications(uintptr_t id) {
    std::vector<uint32_t> codes;
    for (const Recorded& r : gLog)
      if (r.window == mParent && r.message == WM_COMMAND && LowWord(r.wParam) == id) codes.push_back(HighWord(r.wParam));
    return codes;
  }

  WindowHandle mParent = nullptr;
};

TEST_F(ControlsTest, ComboBoxItemsSelectionAndHeights) {
  WindowHandle combo = MakeControl(u"ComboBox", WS_VSCROLL | CBS_DROPDOWNLIST, {10, 10, 210, 200}, 3);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  struct Step {
    uint32_t message;
    WParam wParam;
    const char16_t* text;
    LResult expected;
  } steps[] = {
      {CB_ADDSTRING, 0, u"一区", 0},     {CB_ADDSTRING, 0, u"二区", 1}, {CB_ADDSTRING, 0, u"Three", 2},
      {CB_GETCOUNT, 0, nullptr, 3},      {CB_SETCURSEL, 1, nullptr, 1}, {CB_GETCURSEL, 0, nullptr, 1},
      {CB_SETCURSEL, 9, nullptr, CB_ERR}, {CB_GETCURSEL, 0, nullptr, CB_ERR}, {CB_GETLBTEXTLEN, 2, nullptr, 5},
      {CB_GETLBTEXTLEN, 3, nullptr, CB_ERR}, {CB_RESETCONTENT, 0, nullptr, 0}, {CB_GETCOUNT, 0, nullptr, 0},
  };
  for (const Step& s : steps)
    EXPECT_EQ(SendMessage(combo, s.message, s.wParam, LParam(s.text)), s.expected) << std::hex << s.message;
  SendMessage(combo, CB_SETITEMHEIGHT, WParam(-1), 22);
  SendMessage(combo, CB_SETITEMHEIGHT, 0, 20);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, WParam(-1), 0), 22);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 20);
  Font font(u"黑体", 20);
  SendMessage(combo, WM_SETFONT, WParam(&font), 0);
  EXPECT_EQ(SendMessage(combo, WM_GETFONT, 0, 0), LResult(&font));
  SendMessage(combo, WM_SETFONT, 0, 0);
}

TEST_F(ControlsTest, ComboBoxSelectsByClickAndByKeysAndNotifies) {
  WindowHandle combo = MakeControl(u"ComboBox", CBS_DROPDOWNLIST, {10, 10, 210, 40}, 4);
  for (const char16_t* item : {u"a", u"b", u"c"}) SendMessage(combo, CB_ADDSTRING, 0, LParam(item));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  Drain();
  gLog.clear();
  Rect r;
  GetWindowRect(combo, &r);
  ClickAt({r.left + 20, r.top + 5});  // opens the list under the field
  Drain();
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
  int32_t itemHeight = int32_t(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  ClickAt({r.left + 20, r.bottom + 1 + itemHeight * 2 + itemHeight / 2});  // the third row
  Drain();
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  TypeKey(VK_UP);
  Drain();
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Notifications(4), (std::vector<uint32_t>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELCHANGE}));
}

TEST_F(ControlsTest, AutomaticCheckBoxTogglesOnClickAndReportsIt) {
  WindowHandle box = MakeControl(u"Button", BS_AUTOCHECKBOX | BS_FLAT, {10, 50, 110, 70}, 7);
  ASSERT_NE(box, nullptr);
  SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), LResult(BST_CHECKED));
  Drain();
  gLog.clear();
  Rect r;
  GetWindowRect(box, &r);
  struct Case {
    Point press, release;
    LResult check;
  } cases[] = {
      {{r.left + 5, r.top + 5}, {r.left + 5, r.top + 5}, BST_UNCHECKED},
      {{r.left + 5, r.top + 5}, {r.left + 5, r.top + 5}, BST_CHECKED},
      {{r.left + 5, r.top + 5}, {r.right + 50, r.top + 5}, BST_CHECKED},  // released outside: no click
  };
  for (const Case& c : cases) {
    MoveCursor(c.press);
    PressMouseButton(MouseButton::Left);
    MoveCursor(c.release);
    ReleaseMouseButton(MouseButton::Left);
    Drain();
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), c.check);
  }
  EXPECT_EQ(Notifications(7), (std::vector<uint32_t>{BN_CLICKED, BN_CLICKED}));
  TypeKey(VK_SPACE);  // the box has the focus now
  Drain();
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), LResult(BST_UNCHECKED));
}

TEST_F(ControlsTest, HotkeyBoxTakesTypedKeysWithModifiers) {
  WindowHandle hotkey = MakeControl(u"msctls_hotkey32", 0, {10, 80, 160, 100}, 9, WS_EX_CLIENTEDGE);
  ASSERT_NE(hotkey, nullptr);
  SendMessage(hotkey, HKM_SETHOTKEY, 0x0241, 0);
  EXPECT_EQ(SendMessage(hotkey, HKM_GETHOTKEY, 0, 0), 0x0241);
  SetFocus(hotkey);
  struct Case {
    std::vector<uint32_t> held;
    uint32_t key;
    LResult expected;
  } cases[] = {
      {{VK_CONTROL}, 'B', 0x0242},
      {{VK_CONTROL, VK_MENU}, 'Q', 0x0651},
      {{VK_SHIFT}, VK_F1, 0x0170},
      {{}, 'Z', 0x005A},  // a plain key is taken; the launcher refuses it itself
      {{VK_CONTROL}, VK_SHIFT, 0x005A},  // modifiers alone change nothing
      {{}, VK_BACK, 0},
  };
  for (const Case& c : cases) {
    for (uint32_t key : c.held) PressKey(key);
    TypeKey(c.key);
    for (uint32_t key : c.held) ReleaseKey(key);
    Drain();
    EXPECT_EQ(SendMessage(hotkey, HKM_GETHOTKEY, 0, 0), c.expected) << std::hex << c.key;
  }
}

}  // namespace
}  // namespace Nivra::UiTest
