#include "Shell/BossHotkey.h"

#include "Platform/Ui/MessageQueue.h"

namespace Nivra {

uint32_t HotkeyModifiers(uint32_t value) {
  uint32_t modifiers = 0;
  if (value & kHotkeyShift) modifiers |= MOD_SHIFT;
  if (value & kHotkeyControl) modifiers |= MOD_CONTROL;
  if (value & kHotkeyAlt) modifiers |= MOD_ALT;
  return modifiers;
}

bool setBossHotkey(WindowHandle window, uint32_t value) {
  UnregisterHotKey(window, 0);
  if (value == 0) return false;
  return RegisterHotKey(window, 0, HotkeyModifiers(value), value & 0xFF);
}

}  // namespace Nivra
