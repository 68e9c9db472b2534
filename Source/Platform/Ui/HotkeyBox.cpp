// The hotkey box: holds one key with its modifiers (key in the low byte,
// HOTKEYF_* flags in the next), set by HKM_SETHOTKEY or by typing a key while
// holding modifiers; Backspace or Delete alone clears it.
#include "Platform/Ui/ControlSupport.h"
#include "Platform/Ui/Input.h"

namespace Nivra {

namespace {

struct HotkeyState : ControlState {
  uint32_t value = 0;
  const Font* font = nullptr;
};

bool IsModifierKey(uint32_t key) { return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU; }

std::u16string KeyName(uint32_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::u16string(1, char16_t(key));
  if (key >= VK_F1 && key < VK_F1 + 24) {
    std::u16string name = u"F";
    uint32_t number = key - VK_F1 + 1;
    if (number >= 10) name += char16_t(u'0' + number / 10);
    name += char16_t(u'0' + number % 10);
    return name;
  }
  switch (key) {
    case VK_SPACE: return u"Space";
    case VK_RETURN: return u"Enter";
    case VK_TAB: return u"Tab";
    case VK_ESCAPE: return u"Esc";
    case VK_LEFT: return u"Left";
    case VK_RIGHT: return u"Right";
    case VK_UP: return u"Up";
    case VK_DOWN: return u"Down";
  }
  const char16_t digits[] = u"0123456789ABCDEF";
  return std::u16string(u"0x") + digits[(key >> 4) & 0xF] + digits[key & 0xF];
}

std::u16string ValueText(uint32_t value) {
  if (value == 0) return u"None";
  std::u16string text;
  uint32_t flags = (value >> 8) & 0xFF;
  if (flags & HOTKEYF_CONTROL) text += u"Ctrl + ";
  if (flags & HOTKEYF_SHIFT) text += u"Shift + ";
  if (flags & HOTKEYF_ALT) text += u"Alt + ";
  return text + KeyName(value & 0xFF);
}

void SetValue(WindowHandle window, HotkeyState& state, uint32_t value, bool notify) {
  state.value = value & 0xFFFF;
  InvalidateRect(window, nullptr, true);
  if (notify) NotifyParent(window, EN_CHANGE);
}

}  // namespace

LResult HotkeyBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  auto keep = FindWindow(window);  // the state lives as long as the window record
  HotkeyState* state = ControlStateOf<HotkeyState>(window);
  if (!state) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case HKM_SETHOTKEY:
      SetValue(window, *state, uint32_t(wParam), false);
      return 0;
    case HKM_GETHOTKEY: return LResult(state->value);
    case WM_SETFONT:
      state->font = reinterpret_cast<const Font*>(wParam);
      return 0;
    case WM_GETFONT: return LResult(state->font);
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      uint32_t key = uint32_t(wParam) & 0xFF;
      if (IsModifierKey(key)) return 0;
      uint32_t flags = 0;
      if (GetKeyState(VK_SHIFT) < 0) flags |= HOTKEYF_SHIFT;
      if (GetKeyState(VK_CONTROL) < 0) flags |= HOTKEYF_CONTROL;
      if (GetKeyState(VK_MENU) < 0) flags |= HOTKEYF_ALT;
      if ((key == VK_BACK || key == VK_DELETE) && flags == 0) SetValue(window, *state, 0, true);
      else SetValue(window, *state, key | (flags << 8), true);
      return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR: return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_PAINT: {
      PaintInfo paint;
      DeviceContext* dc = BeginPaint(window, &paint);
      Rect client;
      GetClientRect(window, &client);
      FillSolidRect(dc, client, 0xFFFFFF);
      DrawTextIn(dc, ValueText(state->value).c_str(), {client.left + 3, client.top, client.right, client.bottom},
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE, state->font ? *state->font : Font::Default(),
                 OpaqueColor(0x000000));
      EndPaint(window, &paint);
      return 0;
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace Nivra
