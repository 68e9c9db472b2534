// The "Button" class in its check-box styles: check state, a click or the
// space bar toggles an automatic check box, and the parent hears BN_CLICKED.
#include "Platform/Ui/ControlSupport.h"
#include "Platform/Ui/Input.h"

namespace Nivra {

namespace {

constexpr int32_t kBoxSize = 13;

struct ButtonState : ControlState {
  uint32_t check = BST_UNCHECKED;
  bool pressed = false;
  const Font* font = nullptr;
};

void Clicked(WindowHandle window, ButtonState& state) {
  uint32_t type = uint32_t(GetWindowLongPtr(window, GWL_STYLE)) & 0xF;
  if (type == BS_AUTOCHECKBOX) {
    state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    InvalidateRect(window, nullptr, true);
  }
  NotifyParent(window, BN_CLICKED);
}

void Paint(WindowHandle window, ButtonState& state) {
  PaintInfo paint;
  DeviceContext* dc = BeginPaint(window, &paint);
  Rect client;
  GetClientRect(window, &client);
  int32_t top = (client.Height() - kBoxSize) / 2;
  Rect box{0, top, kBoxSize, top + kBoxSize};
  DrawControlField(dc, box, GetFocus() == window);
  if (state.check == BST_CHECKED) {
    // A check mark from two strokes.
    for (int32_t i = 0; i < 3; ++i) FillSolidRect(dc, {3 + i, top + 5 + i, 4 + i, top + 8 + i}, 0x202020);
    for (int32_t i = 0; i < 5; ++i) FillSolidRect(dc, {6 + i, top + 7 - i, 7 + i, top + 10 - i}, 0x202020);
  }
  std::u16string text(size_t(GetWindowTextLength(window)) + 1, u'\0');
  GetWindowText(window, text.data(), int32_t(text.size()));
  DrawTextIn(dc, text.c_str(), {kBoxSize + 4, 0, client.right, client.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
             state.font ? *state.font : Font::Default(), OpaqueColor(0x000000));
  EndPaint(window, &paint);
}

}  // namespace

LResult ButtonProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  auto keep = FindWindow(window);  // the state lives as long as the window record
  ButtonState* state = ControlStateOf<ButtonState>(window);
  if (!state) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case BM_GETCHECK: return state->check;
    case BM_SETCHECK:
      state->check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
      InvalidateRect(window, nullptr, true);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<const Font*>(wParam);
      return 0;
    case WM_GETFONT: return LResult(state->font);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      state->pressed = true;
      SetFocus(window);
      SetCapture(window);
      return 0;
    case WM_LBUTTONUP: {
      bool wasPressed = state->pressed;
      state->pressed = false;
      if (GetCapture() == window) ReleaseCapture();
      Rect client;
      GetClientRect(window, &client);
      if (wasPressed && client.Contains(LParamToPoint(lParam))) Clicked(window, *state);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_SPACE) Clicked(window, *state);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_PAINT:
      Paint(window, *state);
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace Nivra
