#pragma once
// Internal to the window system: what the built-in controls share.
#include "Platform/Ui/Controls.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

LResult ComboBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult ComboListProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult ButtonProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
LResult HotkeyBoxProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// The control's state record, created on first use.
template <typename State>
State* ControlStateOf(WindowHandle window) {
  WindowObject* w = FindWindowRaw(window);
  if (!w) return nullptr;
  if (!w->control) w->control = std::make_unique<State>();
  return dynamic_cast<State*>(w->control.get());
}

// WM_COMMAND to the parent: wParam = id | code << 16, lParam = the control.
void NotifyParent(WindowHandle control, uint32_t code);

// The plain look: a white field with a grey border.
void DrawControlField(DeviceContext* dc, const Rect& rect, bool focused);

const char16_t kComboListClass[] = u"ComboLBox";

}  // namespace Nivra
