// Classic menu bars.
#include "Platform/Ui/Menu.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

// Live menus, so a stale pointer is refused instead of used.
std::set<const Menu*>& LiveMenus() {
  static std::set<const Menu*>* menus = new std::set<const Menu*>();
  return *menus;
}

bool IsMenu(const Menu* menu) {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  return menu && LiveMenus().count(menu);
}

void RefreshFrame(WindowObject& window) {
  RecalculateClient(window);
  EnsureSurface(window);
  InvalidateAll(window, true, true);
}

}  // namespace

Menu* CreateMenu() {
  auto* menu = new Menu();
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  LiveMenus().insert(menu);
  return menu;
}

bool DestroyMenu(Menu* menu) {
  if (!IsMenu(menu)) return false;
  std::vector<WindowObject*> holders;
  {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    LiveMenus().erase(menu);
    for (auto& entry : System().windows)
      if (entry.second->menu == menu) holders.push_back(entry.second.get());
  }
  for (WindowObject* window : holders) {
    window->menu = nullptr;
    RefreshFrame(*window);
  }
  delete menu;
  return true;
}

bool AppendMenu(Menu* menu, uint32_t flags, uintptr_t id, const void* item) {
  if (!IsMenu(menu)) return false;
  MenuItem entry;
  entry.id = uint32_t(id);
  entry.type = (flags & MF_BITMAP) ? MFT_BITMAP : MFT_STRING;
  if (flags & MF_RIGHTJUSTIFY) entry.type |= MFT_RIGHTJUSTIFY;
  if (entry.type & MFT_BITMAP) entry.bitmap = static_cast<const Image*>(item);
  else if (item) entry.text = static_cast<const char16_t*>(item);
  menu->items.push_back(entry);
  return true;
}

int32_t GetMenuItemCount(const Menu* menu) { return IsMenu(menu) ? int32_t(menu->items.size()) : -1; }

static MenuItem* FindItem(const Menu* menu, uint32_t item, bool byPosition) {
  if (!IsMenu(menu)) return nullptr;
  auto& items = const_cast<Menu*>(menu)->items;
  if (byPosition) return item < items.size() ? &items[item] : nullptr;
  auto found = std::find_if(items.begin(), items.end(), [&](const MenuItem& m) { return m.id == item; });
  return found == items.end() ? nullptr : &*found;
}

bool GetMenuItemInfo(const Menu* menu, uint32_t item, bool byPosition, MenuItemInfo* info) {
  MenuItem* entry = FindItem(menu, item, byPosition);
  if (!entry || !info) return false;
  if (info->mask & (MIIM_FTYPE | MIIM_TYPE)) info->type = entry->type;
  if (info->mask & MIIM_ID) info->id = entry->id;
  return true;
}

bool SetMenuItemInfo(Menu* menu, uint32_t item, bool byPosition, const MenuItemInfo* info) {
  MenuItem* entry = FindItem(menu, item, byPosition);
  if (!entry || !info) return false;
  // The type replaces the item's type: a bitmap item given only MFT_RIGHTJUSTIFY
  // is then drawn as a (possibly empty) text item, as the system does.
  if (info->mask & (MIIM_FTYPE | MIIM_TYPE)) entry->type = info->type;
  if (info->mask & MIIM_ID) entry->id = info->id;
  return true;
}

bool SetMenu(WindowHandle handle, Menu* menu) {
  WindowObject* window = FindWindowRaw(handle);
  if (!window || window->parent || (menu && !IsMenu(menu))) return false;
  window->menu = menu;
  RefreshFrame(*window);
  return true;
}

Menu* GetMenu(WindowHandle handle) {
  WindowObject* window = FindWindowRaw(handle);
  return window && IsMenu(window->menu) ? window->menu : nullptr;
}

bool DrawMenuBar(WindowHandle handle) {
  WindowObject* window = FindWindowRaw(handle);
  if (!window || !window->menu) return false;
  window->frameNeeded = true;
  return true;
}

bool GetMenuItemRect(WindowHandle handle, const Menu* menu, uint32_t position, Rect* rect) {
  WindowObject* window = FindWindowRaw(handle);
  if (!window || !rect || window->menu != menu || !IsMenu(menu)) return false;
  std::vector<Rect> rects = MenuItemRects(*window);
  if (position >= rects.size()) return false;
  Rect screen = ScreenRectOf(*window);
  *rect = rects[position].Offset(screen.left, screen.top);
  return true;
}

// A press on the menu bar selects the item under it at once (the bar has no
// drop-down menus): the window receives WM_COMMAND with the item's id.
void BeginMenuClick(WindowObject& window, Point screenPoint) {
  if (!window.menu) return;
  Rect screen = ScreenRectOf(window);
  Point p{screenPoint.x - screen.left, screenPoint.y - screen.top};
  std::vector<Rect> rects = MenuItemRects(window);
  for (size_t i = 0; i < rects.size(); ++i)
    if (rects[i].Contains(p)) {
      PostMessage(window.handle, WM_COMMAND, MakeWParam(int32_t(window.menu->items[i].id), 0), 0);
      return;
    }
}

}  // namespace Nivra
