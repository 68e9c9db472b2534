#pragma once
// Classic menu bars: text and bitmap items, right-justified items, drawn in the
// window's non-client area under the caption. Clicking an item posts
// WM_COMMAND (wParam = the item's id, lParam 0) to the window.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class Image;

constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_BITMAP = 0x0004;
constexpr uint32_t MF_RIGHTJUSTIFY = 0x4000;
constexpr uint32_t MFT_STRING = 0x0000;
constexpr uint32_t MFT_BITMAP = 0x0004;
constexpr uint32_t MFT_RIGHTJUSTIFY = 0x4000;
constexpr uint32_t MIIM_ID = 0x0002;
constexpr uint32_t MIIM_TYPE = 0x0010;
constexpr uint32_t MIIM_FTYPE = 0x0100;

struct MenuItem {
  uint32_t id = 0;
  uint32_t type = MFT_STRING;  // MFT_STRING or MFT_BITMAP, with MFT_RIGHTJUSTIFY
  std::u16string text;
  const Image* bitmap = nullptr;  // not owned
};

class Menu {
 public:
  std::vector<MenuItem> items;
};

Menu* CreateMenu();
bool DestroyMenu(Menu* menu);  // also detaches it from its window
// flags MF_STRING (item = text) or MF_BITMAP (item = const Image*), optionally MF_RIGHTJUSTIFY.
bool AppendMenu(Menu* menu, uint32_t flags, uintptr_t id, const void* item);
int32_t GetMenuItemCount(const Menu* menu);

struct MenuItemInfo {
  uint32_t size = sizeof(MenuItemInfo);
  uint32_t mask = 0;  // MIIM_FTYPE / MIIM_TYPE, MIIM_ID
  uint32_t type = 0;
  uint32_t id = 0;
};
bool GetMenuItemInfo(const Menu* menu, uint32_t item, bool byPosition, MenuItemInfo* info);
bool SetMenuItemInfo(Menu* menu, uint32_t item, bool byPosition, const MenuItemInfo* info);

// Attaching recalculates the frame (the bar takes SM_CYMENU rows).
bool SetMenu(WindowHandle window, Menu* menu);
Menu* GetMenu(WindowHandle window);
bool DrawMenuBar(WindowHandle window);
// Where an item is drawn, in screen coordinates (for clicking it).
bool GetMenuItemRect(WindowHandle window, const Menu* menu, uint32_t position, Rect* rect);

}  // namespace Nivra
