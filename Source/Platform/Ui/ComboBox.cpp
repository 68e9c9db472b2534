// The combo box (drop-down list): items, selection, item heights, font, a
// drop-down list window, keyboard selection and CBN_* notifications.
#include <algorithm>

#include "Platform/Ui/ControlSupport.h"
#include "Platform/Ui/Input.h"

namespace Nivra {

namespace {

constexpr int32_t kMaxVisibleItems = 8;

struct ComboState : ControlState {
  std::vector<std::u16string> items;
  int32_t selection = -1;
  int32_t itemHeight = 16;
  int32_t fieldHeight = 18;
  const Font* font = nullptr;
  WindowHandle list = nullptr;
};

struct ListState : ControlState {
  WindowHandle combo = nullptr;
};

const Font& FontOf(const ComboState& state) { return state.font ? *state.font : Font::Default(); }

void Select(WindowHandle combo, ComboState& state, int32_t index, bool notify) {
  if (index < -1 || index >= int32_t(state.items.size())) return;
  bool changed = index != state.selection;
  state.selection = index;
  InvalidateRect(combo, nullptr, true);
  if (notify && changed) NotifyParent(combo, CBN_SELCHANGE);
}

void CloseList(WindowHandle combo, ComboState& state) {
  if (!state.list) return;
  WindowHandle list = state.list;
  state.list = nullptr;
  DestroyWindow(list);
  NotifyParent(combo, CBN_CLOSEUP);
}

void OpenList(WindowHandle combo, ComboState& state) {
  if (state.list) return;
  NotifyParent(combo, CBN_DROPDOWN);
  Rect r;
  GetWindowRect(combo, &r);
  int32_t rows = std::clamp(int32_t(state.items.size()), 1, kMaxVisibleItems);
  state.list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kComboListClass, u"", WS_POPUP | WS_BORDER, r.left,
                              r.bottom, r.Width(), rows * state.itemHeight + 2,
                              GetAncestor(combo, GA_ROOT), 0, nullptr);
  if (!state.list) return;
  if (auto* list = ControlStateOf<ListState>(state.list)) list->combo = combo;
  ShowWindow(state.list, SW_SHOWNA);
}

void Paint(WindowHandle combo, ComboState& state) {
  PaintInfo paint;
  DeviceContext* dc = BeginPaint(combo, &paint);
  Rect client;
  GetClientRect(combo, &client);
  DrawControlField(dc, client, GetFocus() == combo);
  int32_t arrow = std::min(client.Height(), 18);
  Rect button{client.right - arrow, client.top + 1, client.right - 1, client.bottom - 1};
  FillSolidRect(dc, button, 0xE5E5E5);
  int32_t cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  for (int32_t i = 0; i < 4; ++i) FillSolidRect(dc, {cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, 0x404040);
  if (state.selection >= 0) {
    Rect text{client.left + 4, client.top, button.left - 2, client.bottom};
    DrawTextIn(dc, state.items[size_t(state.selection)].c_str(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
               FontOf(state), OpaqueColor(0x000000));
  }
  EndPaint(combo, &paint);
}

LResult CopyItem(const ComboState& state, WParam index, LParam buffer) {
  if (index >= state.items.size()) return CB_ERR;
  const std::u16string& item = state.items[index];
  if (buffer) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    std::copy(item.begin(), item.end(), out);
    out[item.size()] = 0;
  }
  return LResult(item.size());
}

}  // namespace

LResult ComboBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  auto keep = FindWindow(window);  // the state lives as long as the window record
  ComboState* state = ControlStateOf<ComboState>(window);
  if (!state) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case CB_ADDSTRING:
      state->items.push_back(lParam ? reinterpret_cast<const char16_t*>(lParam) : u"");
      return LResult(state->items.size() - 1);
    case CB_DELETESTRING:
      if (wParam >= state->items.size()) return CB_ERR;
      state->items.erase(state->items.begin() + ptrdiff_t(wParam));
      if (state->selection == int32_t(wParam)) state->selection = -1;
      else if (state->selection > int32_t(wParam)) state->selection--;
      return LResult(state->items.size());
    case CB_RESETCONTENT:
      state->items.clear();
      state->selection = -1;
      InvalidateRect(window, nullptr, true);
      return 0;
    case CB_GETCOUNT: return LResult(state->items.size());
    case CB_GETCURSEL: return state->selection;
    case CB_SETCURSEL: {
      int32_t index = int32_t(intptr_t(wParam));
      if (index < 0 || index >= int32_t(state->items.size())) {
        Select(window, *state, -1, false);
        return CB_ERR;
      }
      Select(window, *state, index, false);
      return index;
    }
    case CB_GETLBTEXT: return CopyItem(*state, wParam, lParam);
    case CB_GETLBTEXTLEN: return CopyItem(*state, wParam, 0);
    case CB_SETITEMHEIGHT: {
      if (lParam <= 0 || lParam > 255) return CB_ERR;
      if (intptr_t(wParam) == -1) {
        state->fieldHeight = int32_t(lParam);
        Rect r;
        GetClientRect(window, &r);
        SetWindowPos(window, nullptr, 0, 0, r.Width(), state->fieldHeight + 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        state->itemHeight = int32_t(lParam);
      }
      return 0;
    }
    case CB_GETITEMHEIGHT: return intptr_t(wParam) == -1 ? state->fieldHeight : state->itemHeight;
    case CB_SHOWDROPDOWN:
      if (wParam) OpenList(window, *state);
      else CloseList(window, *state);
      return 1;
    case CB_GETDROPPEDSTATE: return state->list ? 1 : 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<const Font*>(wParam);
      if (lParam) InvalidateRect(window, nullptr, true);
      return 0;
    case WM_GETFONT: return LResult(state->font);
    case WM_LBUTTONDOWN:
      SetFocus(window);
      if (state->list) CloseList(window, *state);
      else OpenList(window, *state);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_DOWN) Select(window, *state, std::min(state->selection + 1, int32_t(state->items.size()) - 1), true);
      else if (wParam == VK_UP && state->selection > 0) Select(window, *state, state->selection - 1, true);
      else if (wParam == VK_ESCAPE || wParam == VK_RETURN) CloseList(window, *state);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_PAINT:
      Paint(window, *state);
      return 0;
    case WM_DESTROY:
      CloseList(window, *state);
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The drop-down list: one row per item; a click selects it and closes the list.
LResult ComboListProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  auto keepList = FindWindow(window);
  ListState* list = ControlStateOf<ListState>(window);
  auto keepCombo = list ? FindWindow(list->combo) : nullptr;
  ComboState* combo = keepCombo ? ControlStateOf<ComboState>(list->combo) : nullptr;
  if (!combo) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONUP: {
      int32_t index = YFromLParam(lParam) / std::max(1, combo->itemHeight);
      WindowHandle owner = list->combo;
      if (index >= 0 && index < int32_t(combo->items.size())) Select(owner, *combo, index, true);
      CloseList(owner, *combo);
      return 0;
    }
    case WM_PAINT: {
      PaintInfo paint;
      DeviceContext* dc = BeginPaint(window, &paint);
      Rect client;
      GetClientRect(window, &client);
      FillSolidRect(dc, client, 0xFFFFFF);
      for (size_t i = 0; i < combo->items.size(); ++i) {
        Rect row{0, int32_t(i) * combo->itemHeight, client.right, int32_t(i + 1) * combo->itemHeight};
        bool selected = int32_t(i) == combo->selection;
        if (selected) FillSolidRect(dc, row, 0x3399FF);
        DrawTextIn(dc, combo->items[i].c_str(), {row.left + 3, row.top, row.right, row.bottom},
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE, FontOf(*combo), OpaqueColor(selected ? 0xFFFFFF : 0x000000));
      }
      EndPaint(window, &paint);
      return 0;
    }
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace Nivra
