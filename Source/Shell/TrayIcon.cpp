#include "Shell/TrayIcon.h"

#include "Common/TextHelpers.h"
#include "Platform/Ui/Tray.h"

namespace Nivra {

void addTrayIcon(WindowHandle window, Text tip) {
  NotifyIconData data;
  data.size = 936;
  data.window = window;
  data.id = 0;
  data.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.callbackMessage = kTrayCallbackMessage;
  data.icon = kProgramIconResource;
  int32_t length = TextLength(tip);
  if (length > kTrayTipCharacters - 1) length = kTrayTipCharacters - 1;
  for (int32_t i = 0; i < length; ++i) data.tip[i] = tip[i];
  data.tip[length] = 0;
  ShellNotifyIcon(NIM_ADD, &data);
}

bool removeTrayIcon(WindowHandle window) {
  NotifyIconData data;
  data.size = 936;
  data.window = window;
  data.id = 0;
  return ShellNotifyIcon(NIM_DELETE, &data);
}

}  // namespace Nivra
