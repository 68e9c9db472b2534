// Registration of the built-in control classes and what they share.
#include <mutex>

#include "Platform/Ui/ControlSupport.h"

namespace Nivra {

void RegisterBuiltInClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WindowClass combo;
    combo.name = u"ComboBox";
    combo.style = CS_DBLCLKS;
    combo.procedure = ComboBoxProcedure;
    RegisterClass(combo);
    WindowClass list;
    list.name = kComboListClass;
    list.procedure = ComboListProcedure;
    RegisterClass(list);
    WindowClass button;
    button.name = u"Button";
    button.style = CS_DBLCLKS;
    button.procedure = ButtonProcedure;
    RegisterClass(button);
    WindowClass hotkey;
    hotkey.name = u"msctls_hotkey32";
    hotkey.procedure = HotkeyBoxProcedure;
    hotkey.cursor = IDC_IBEAM;
    RegisterClass(hotkey);
  });
}

void NotifyParent(WindowHandle control, uint32_t code) {
  WindowObject* w = FindWindowRaw(control);
  if (!w || !w->parent) return;
  SendMessage(w->parent->handle, WM_COMMAND, MakeWParam(int32_t(w->id), int32_t(code)), LParam(NumberFromHandle(control)));
}

void DrawControlField(DeviceContext* dc, const Rect& rect, bool focused) {
  FillSolidRect(dc, rect, focused ? 0x3C7FB1 : 0x7A7A7A);
  FillSolidRect(dc, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, 0xFFFFFF);
}

}  // namespace Nivra
