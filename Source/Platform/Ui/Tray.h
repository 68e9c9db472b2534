#pragma once
// The notification-area (tray) icon records. Under the headless backend they
// are records only, kept so that code can be checked and tests can click an
// icon; the gtk backend shows them in the desktop's system tray, where a click
// does the same: it posts the icon's callback message (wParam = icon id,
// lParam = the mouse message) to its window.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

constexpr uint32_t NIM_ADD = 0;
constexpr uint32_t NIM_MODIFY = 1;
constexpr uint32_t NIM_DELETE = 2;
constexpr uint32_t NIF_MESSAGE = 0x01;
constexpr uint32_t NIF_ICON = 0x02;
constexpr uint32_t NIF_TIP = 0x04;

struct NotifyIconData {
  uint32_t size = 936;  // the size of the version-2 record, which callers fill in
  WindowHandle window = nullptr;
  uint32_t id = 0;
  uint32_t flags = 0;
  uint32_t callbackMessage = 0;
  uintptr_t icon = 0;
  char16_t tip[128] = {};
};

// NIM_ADD fails when the (window, id) icon exists; MODIFY and DELETE when it does not.
bool ShellNotifyIcon(uint32_t command, const NotifyIconData* data);

struct TrayIcon {
  WindowHandle window = nullptr;
  uint32_t id = 0;
  uint32_t callbackMessage = 0;
  uintptr_t icon = 0;
  std::u16string tip;
};
std::vector<TrayIcon> GetTrayIcons();
// Whether the desktop shows tray icons. Without a tray host a window hidden to
// the tray could never be got back, so the caller minimises it instead. The
// headless backend's records count as a tray; the gtk backend looks for a
// notifier host on the session bus or an XEmbed system tray on the display.
bool TrayHostExists();
// Where the desktop shows the icon, in screen coordinates; false when it shows
// none (the headless backend, no tray, or no such icon) or does not say. A
// notifier host never says where its items are: for them the place is the
// 1 x 1 rectangle of the last click the host reported, unknown before one.
bool ShellNotifyIconGetRect(WindowHandle window, uint32_t id, Rect* rect);
// Posts the callback message for a press and release of the button (false without such an icon).
bool ClickTrayIcon(WindowHandle window, uint32_t id, uint32_t downMessage, uint32_t upMessage);

}  // namespace Nivra
