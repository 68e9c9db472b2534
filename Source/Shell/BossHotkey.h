#pragma once
// The boss key: a system-wide hotkey 0 of a window, given as the value a
// hotkey box reports (key code in the low byte; 0x100 Shift, 0x200 Control,
// 0x400 Alt above it; 0 for none). It arrives as WM_HOTKEY.
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

constexpr uint32_t kHotkeyShift = 0x100;
constexpr uint32_t kHotkeyControl = 0x200;
constexpr uint32_t kHotkeyAlt = 0x400;

// The RegisterHotKey modifiers of a hotkey value.
uint32_t HotkeyModifiers(uint32_t value);

// Unregisters the window's hotkey 0, then registers value as hotkey 0 when it
// is not 0. True only when a registration succeeded.
bool setBossHotkey(WindowHandle window, uint32_t value);

}  // namespace Nivra
