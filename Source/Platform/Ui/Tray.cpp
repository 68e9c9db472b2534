#include "Platform/Ui/Tray.h"

#include <algorithm>
#include <mutex>

#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

std::vector<TrayIcon>& Icons() {
  static std::vector<TrayIcon>* icons = new std::vector<TrayIcon>();
  return *icons;
}

std::u16string TipText(const NotifyIconData& data) {
  const size_t limit = sizeof(data.tip) / sizeof(data.tip[0]) - 1;  // 127 characters and the terminator
  size_t length = 0;
  while (length < limit && data.tip[length]) ++length;
  return std::u16string(data.tip, length);
}

bool ChangeIcons(uint32_t command, const NotifyIconData* data) {
  if (!data) return false;
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  auto& icons = Icons();
  auto found = std::find_if(icons.begin(), icons.end(),
                            [&](const TrayIcon& icon) { return icon.window == data->window && icon.id == data->id; });
  switch (command) {
    case NIM_ADD:
    case NIM_MODIFY: {
      if ((command == NIM_ADD) != (found == icons.end())) return false;
      if (command == NIM_ADD && !IsWindow(data->window)) return false;
      TrayIcon& icon = command == NIM_ADD ? icons.emplace_back() : *found;
      icon.window = data->window;
      icon.id = data->id;
      if (data->flags & NIF_MESSAGE) icon.callbackMessage = data->callbackMessage;
      if (data->flags & NIF_ICON) icon.icon = data->icon;
      if (data->flags & NIF_TIP) icon.tip = TipText(*data);
      return true;
    }
    case NIM_DELETE:
      if (found == icons.end()) return false;
      icons.erase(found);
      return true;
  }
  return false;
}

}  // namespace

bool ShellNotifyIcon(uint32_t command, const NotifyIconData* data) {
  bool changed = ChangeIcons(command, data);
  if (changed) GetDisplayBackend()->TrayIconsChanged();
  return changed;
}

bool ShellNotifyIconGetRect(WindowHandle window, uint32_t id, Rect* rect) {
  return rect && GetDisplayBackend()->TrayIconPlace(window, id, rect);
}

std::vector<TrayIcon> GetTrayIcons() {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  return Icons();
}

bool ClickTrayIcon(WindowHandle window, uint32_t id, uint32_t downMessage, uint32_t upMessage) {
  uint32_t callback = 0;
  {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    auto& icons = Icons();
    auto found = std::find_if(icons.begin(), icons.end(),
                              [&](const TrayIcon& icon) { return icon.window == window && icon.id == id; });
    if (found == icons.end() || found->callbackMessage == 0) return false;
    callback = found->callbackMessage;
  }
  PostMessage(window, callback, id, LParam(downMessage));
  PostMessage(window, callback, id, LParam(upMessage));
  return true;
}

bool TrayHostExists() { return GetDisplayBackend()->TrayHostExists(); }

}  // namespace Nivra
