#pragma once
// The main window's tray icon: icon 0 of the window, whose mouse messages come
// back to the window as message 1090 (WM_USER+66).
#include <cstdint>

#include "Common/Types.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

constexpr uint32_t kTrayCallbackMessage = 1090;
constexpr uintptr_t kProgramIconResource = 101;
constexpr int32_t kTrayTipCharacters = 128;  // a longer tip is cut to 127

void addTrayIcon(WindowHandle window, Text tip);
bool removeTrayIcon(WindowHandle window);

}  // namespace Nivra
