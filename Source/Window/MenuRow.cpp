// Title-bar buttons and the own menu row: adding items, their layout and
// painting, mouse tracking, run-time changes, the highlight blink, and the
// classic menu built from the pending menu entries.
#include <algorithm>

#include "Platform/Clock.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/Window.h"
#include "Window/MainWindow.h"
#include "Window/SkinPicture.h"

namespace Nivra {

namespace {

constexpr int32_t kLabelPadding = 15;
constexpr uint32_t kFlashInterval = 500;
constexpr int32_t kUsedPoint = -200;

Font MenuFont(const MainWindow* window) { return Font(window->menuFontName.Buffer(), -window->menuFontSize); }

const Image* PictureFor(const TitleBarItem* item) {
  const Image* picture = item->state == 1 ? item->imageHover : item->imageUp;
  return picture != nullptr && !picture->IsEmpty() ? picture : nullptr;
}

Size LabelSize(const Font& font, const TitleBarItem* item) {
  if (item->label.IsEmpty()) return {0, 0};
  return font.MeasureText(item->label.Buffer());
}

void DrawNaturalAt(DeviceContext* context, const Image* image, int32_t x, int32_t y) {
  if (image == nullptr) return;
  DrawImage(context, image, {x, y, x + image->Width(), y + image->Height()});
}

// The label background from x over width, as high as the picture, or as the
// background itself without a picture; then the label text.
void DrawLabel(DeviceContext* context, const Font& font, const TitleBarItem* item, const Image* picture,
               const Image* background, int32_t x, int32_t y, int32_t width, uint32_t color) {
  if (item->label.IsEmpty()) return;
  if (background != nullptr && !background->IsEmpty()) {
    int32_t height = picture != nullptr ? picture->Height() : background->Height();
    DrawImage(context, background, {x, y, x + width, y + height});
  }
  Size size = font.MeasureText(item->label.Buffer());
  DrawTextIn(context, item->label.Buffer(), {x, y + item->labelOffsetY, x + size.cx + 1, y + item->labelOffsetY + size.cy},
             DT_LEFT | DT_TOP | DT_NOCLIP, font, OpaqueColor(color));
}

bool Skipped(const TitleBarItem* item) { return PictureFor(item) == nullptr && item->label.IsEmpty(); }

void Hide(TitleBarItem* item) {
  item->left = item->top = item->right = item->bottom = kHiddenItemEdge;
}

bool StrictlyInside(const TitleBarItem* item, Point point) {
  return item->left < point.x && point.x < item->right && item->top < point.y && point.y < item->bottom;
}

// Repaints one item at once on the window in its current state (hover: hover
// picture, hover background, hover text colour).
void PaintItemNow(MainWindow* window, TitleBarItem* item) {
  DeviceContext* context = GetWindowDC(window->hwnd);
  Font font = MenuFont(window);
  const Image* picture = PictureFor(item);
  bool hover = item->state == 1;
  DrawNaturalAt(context, picture, item->left, item->top);
  int32_t pictureWidth = picture ? picture->Width() : 0;
  DrawLabel(context, font, item, picture, hover ? item->labelHoverBackground : item->labelBackground,
            item->left + pictureWidth, item->top, item->right - item->left - pictureWidth,
            hover ? window->menuHoverTextColor : window->menuTextColor);
  ReleaseDC(window->hwnd, context);
}

void SortByOrder(Array<TitleBarItem*>& items) {
  // Insertion sort on the engine array: lists are a handful of items.
  for (int32_t i = 1; i < items.Length(); ++i)
    for (int32_t j = i; j > 0 && items[j - 1]->order > items[j]->order; --j) std::swap(items[j - 1], items[j]);
}

TitleBarItem* FindItem(const Array<TitleBarItem*>& items, int32_t id) {
  for (int32_t i = 0; i < items.Length(); ++i)
    if (items[i]->id == id) return items[i];
  return nullptr;
}

uint32_t Now(const MainWindow* window) { return window->tickSource ? window->tickSource() : GetTickMilliseconds(); }

}  // namespace

bool AddSystemButton(MainWindow* window, int32_t id, uint8_t visibleIn, uint16_t order, Text up, Text hover, Text down,
                     Text label) {
  Image* pictures[3] = {LoadSkinPictureOrNull(up), LoadSkinPictureOrNull(hover), LoadSkinPictureOrNull(down)};
  if (pictures[0] == nullptr || pictures[1] == nullptr || pictures[2] == nullptr) {
    for (Image* picture : pictures) delete picture;
    return false;
  }
  auto* item = new TitleBarItem();
  item->id = id;
  item->order = order;
  item->visibleIn = visibleIn;
  item->imageUp = pictures[0];
  item->imageHover = pictures[1];
  item->imageDown = pictures[2];
  item->label = label;
  window->systemButtons.Append(item);
  SortByOrder(window->systemButtons);
  return true;
}

TitleBarItem* AddMenuItem(MainWindow* window, bool right, uint16_t order, int32_t id, uint8_t visibleIn, Text up,
                          Text hover, Text down, Text param, Text label, int32_t labelOffsetY, Text labelBackground,
                          Text labelHoverBackground) {
  auto* item = new TitleBarItem();
  item->id = id;
  item->order = order;
  item->visibleIn = visibleIn;
  item->imageUp = LoadSkinPictureOrNull(up);
  item->imageHover = LoadSkinPictureOrNull(hover);
  item->imageDown = LoadSkinPictureOrNull(down);
  item->param = param;
  item->label = label;
  item->labelOffsetY = labelOffsetY;
  item->labelBackground = LoadSkinPictureOrNull(labelBackground);
  item->labelHoverBackground = LoadSkinPictureOrNull(labelHoverBackground);
  Array<TitleBarItem*>& list = right ? window->rightItems : window->leftItems;
  list.Append(item);
  SortByOrder(list);
  return item;
}

namespace {

// Lays out and paints one list from x: left to right (x is the left edge) or
// right to left (x is the right edge). The picture stays left of its label in
// both directions.
void LayoutItems(MainWindow* window, DeviceContext* context, Array<TitleBarItem*>& items, int32_t y, int32_t x,
                 int32_t spacing, uint8_t mode, bool leftToRight) {
  Font font = MenuFont(window);
  for (int32_t i = 0; i < items.Length(); ++i) {
    TitleBarItem* item = items[i];
    if (Skipped(item)) continue;
    if ((item->visibleIn & mode) == 0) {
      Hide(item);
      continue;
    }
    const Image* picture = PictureFor(item);
    int32_t w = picture ? picture->Width() : 0, h = picture ? picture->Height() : 0;
    Size text = LabelSize(font, item);
    int32_t labelWidth = item->label.IsEmpty() ? 0 : text.cx + kLabelPadding;
    int32_t left = leftToRight ? x + spacing : x - spacing - labelWidth - w;
    DrawNaturalAt(context, picture, left, y);
    DrawLabel(context, font, item, picture, item->state == 1 ? item->labelHoverBackground : item->labelBackground,
              left + w, y, labelWidth, window->menuTextColor);
    item->left = left;
    item->top = y;
    item->right = left + w + labelWidth;
    item->bottom = y + std::max(h, text.cy);
    x = leftToRight ? item->right : item->left;
  }
}

}  // namespace

void LayoutItemsLeftToRight(MainWindow* window, DeviceContext* context, Array<TitleBarItem*>& items, int32_t y,
                            int32_t x, int32_t spacing, uint8_t mode) {
  LayoutItems(window, context, items, y, x, spacing, mode, true);
}

void LayoutItemsRightToLeft(MainWindow* window, DeviceContext* context, Array<TitleBarItem*>& items, int32_t y,
                            int32_t x, int32_t spacing, uint8_t mode) {
  LayoutItems(window, context, items, y, x, spacing, mode, false);
}

bool TrackItems(MainWindow* window, uint32_t message, Point point) {
  uint8_t mode = IsMainMaximised(window) ? kShownMaximised : kShownNormal;
  Array<TitleBarItem*>* lists[3] = {&window->systemButtons, &window->leftItems, &window->rightItems};
  for (Array<TitleBarItem*>* list : lists) {
    for (int32_t i = 0; i < list->Length(); ++i) {
      TitleBarItem* item = (*list)[i];
      if (StrictlyInside(item, point)) {
        if (message == WM_NCLBUTTONDOWN) {
          // The hook may close the window and free every item: nothing of
          // them is touched after it.
          if (window->commandHook != nullptr) {
            String param = item->param;
            window->commandHook(item->id, u"", param.Buffer());
          }
          return true;
        }
        if (message == WM_NCMOUSEMOVE && item->state == 0) {
          item->state = 1;
          PaintItemNow(window, item);
        }
        point = {kUsedPoint, kUsedPoint};
      } else if (item->state == 1) {
        item->state = 0;
        if ((item->visibleIn & mode) != 0) PaintItemNow(window, item);
      }
    }
  }
  return false;
}

void UpdateMenuItem(MainWindow* window, int32_t id, Text param, Text label, uint8_t visibleIn) {
  for (Array<TitleBarItem*>* list : {&window->leftItems, &window->rightItems})
    for (int32_t i = 0; i < list->Length(); ++i) {
      TitleBarItem* item = (*list)[i];
      if (item->id != id) continue;
      if (label != nullptr && label[0] != 0) item->label = label;
      if (param != nullptr && param[0] != 0) item->param = param;
      item->visibleIn = visibleIn;
    }
}

bool GetMenuItemRectangle(const MainWindow* window, int32_t id, Rect* rect) {
  const TitleBarItem* item = FindItem(window->leftItems, id);
  if (item == nullptr) item = FindItem(window->rightItems, id);
  if (item == nullptr) return false;
  *rect = {item->left, item->top, item->right, item->bottom};
  return true;
}

void StartFlash(MainWindow* window, int32_t id) {
  if (window->flashId != 0 && (window->flashPhase & 1) != 0) FlashTick(window);
  window->flashId = id;
  window->flashPhase = 0;
  window->flashStamp = 0;
}

void FlashTick(MainWindow* window) {
  if (window->flashId == 0 || !window->CustomChrome() || window->rightItems.Length() == 0) return;
  uint32_t now = Now(window);
  if (window->flashStamp == 0) {
    window->flashStamp = now;
    return;
  }
  if (now - window->flashStamp < kFlashInterval) return;
  window->flashStamp = 0;
  if (TitleBarItem* item = FindItem(window->rightItems, window->flashId)) PaintFlashPhase(window, item, window->flashPhase & 1);
  ++window->flashPhase;
}

void PaintFlashPhase(MainWindow* window, TitleBarItem* item, uint32_t phase) {
  if (window->hwnd == nullptr) return;
  if (phase == 1) {
    PaintItemNow(window, item);
    return;
  }
  const Image* background = item->labelBackground;
  if (background == nullptr || background->IsEmpty()) return;
  DeviceContext* context = GetWindowDC(window->hwnd);
  DrawImage(context, background, {item->left, item->top, item->right, item->top + background->Height()});
  ReleaseDC(window->hwnd, context);
}

void BuildClassicMenu(MainWindow* window, Array<MenuDefinition*>& pending) {
  for (int32_t i = 0; i < pending.Length(); ++i) {
    const MenuDefinition* entry = pending[i];
    if (entry->custom) continue;
    if (window->menu == nullptr) window->menu = CreateMenu();
    Image* bitmap = entry->bitmap != 0 ? LoadSkinPictureOrNull(NumberedResourceName(entry->bitmap)) : nullptr;
    if (bitmap != nullptr) {
      window->menuBitmaps.Append(bitmap);
      AppendMenu(window->menu, MF_BITMAP, uintptr_t(uint32_t(entry->id)), bitmap);
    } else {
      AppendMenu(window->menu, MF_STRING, uintptr_t(uint32_t(entry->id)), entry->text.Buffer());
    }
    if (entry->rightJustify) {
      // Right-justified keeps the entry's kind, so a bitmap entry stays a bitmap.
      uint32_t position = uint32_t(GetMenuItemCount(window->menu) - 1);
      MenuItemInfo info;
      info.mask = MIIM_FTYPE;
      GetMenuItemInfo(window->menu, position, true, &info);
      info.type |= MFT_RIGHTJUSTIFY;
      SetMenuItemInfo(window->menu, position, true, &info);
    }
    if (window->hwnd != nullptr) SetMenu(window->hwnd, window->menu);
    window->classicCommands.Append(ClassicMenuCommand{entry->id, entry->text, entry->url});
  }
  for (int32_t i = 0; i < pending.Length(); ++i) delete pending[i];
  pending.Clear();
}

}  // namespace Nivra
