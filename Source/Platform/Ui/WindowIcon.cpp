#include "Platform/Ui/WindowIcon.h"

#include <map>
#include <mutex>
#include <string>

#include "Platform/Ui/BmpImage.h"
#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Window.h"

namespace Nivra {

namespace {

struct IconTable {
  std::mutex lock;
  std::map<std::pair<uintptr_t, uint32_t>, std::shared_ptr<const Image>> windows;
  std::map<std::u16string, std::shared_ptr<const Image>> classes;
};

IconTable& Icons() {
  static IconTable sTable;
  return sTable;
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};

// Stale entries of destroyed windows are dropped whenever the table is touched.
void DropDestroyed(IconTable& table) {
  for (auto it = table.windows.begin(); it != table.windows.end();)
    it = IsWindow(HandleFromNumber(it->first.first)) ? std::next(it) : table.windows.erase(it);
}

}  // namespace

Image* DecodeIcon(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes == nullptr || size < 6) return new Image();
  if (U16(bytes) != 0 || U16(bytes + 2) != 1) return Image::Decode(data, size);  // not an icon file
  uint32_t count = U16(bytes + 4);
  if (count == 0 || 6 + size_t(count) * 16 > size) return new Image();
  // The entry with the most pixels (0 in a size byte means 256).
  int64_t bestPixels = -1;
  const uint8_t* best = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes + 6 + size_t(i) * 16;
    int64_t width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
    uint32_t length = U32(entry + 8), offset = U32(entry + 12);
    if (offset > size || length > size - offset || length == 0) continue;
    if (width * height > bestPixels) bestPixels = width * height, best = entry;
  }
  if (best == nullptr) return new Image();
  const uint8_t* image = bytes + U32(best + 12);
  size_t length = U32(best + 8);
  if (length >= 4 && std::equal(kPng, kPng + 4, image)) return Image::Decode(image, length);
  return DecodeDib(image, length, true);
}

std::shared_ptr<const Image> SetWindowIcon(WindowHandle window, uint32_t which, std::shared_ptr<const Image> icon) {
  if (!IsWindow(window)) return nullptr;
  IconTable& table = Icons();
  std::shared_ptr<const Image> previous;
  {
    std::lock_guard<std::mutex> guard(table.lock);
    DropDestroyed(table);
    auto& slot = table.windows[{NumberFromHandle(window), which == ICON_BIG ? ICON_BIG : ICON_SMALL}];
    previous = std::move(slot);
    slot = std::move(icon);
  }
  GetDisplayBackend()->WindowChanged(window, IDisplayBackend::Styled);  // a display shows the new icon
  return previous;
}

std::shared_ptr<const Image> GetWindowIcon(WindowHandle window, uint32_t which) {
  IconTable& table = Icons();
  std::lock_guard<std::mutex> guard(table.lock);
  if (!IsWindow(window)) return nullptr;
  auto it = table.windows.find({NumberFromHandle(window), which == ICON_BIG ? ICON_BIG : ICON_SMALL});
  return it == table.windows.end() ? nullptr : it->second;
}

void SetClassIcon(const char16_t* className, std::shared_ptr<const Image> icon) {
  if (className == nullptr) return;
  IconTable& table = Icons();
  std::lock_guard<std::mutex> guard(table.lock);
  table.classes[className] = std::move(icon);
}

std::shared_ptr<const Image> GetClassIcon(const char16_t* className) {
  if (className == nullptr) return nullptr;
  IconTable& table = Icons();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.classes.find(className);
  return it == table.classes.end() ? nullptr : it->second;
}

std::shared_ptr<const Image> GetShownIcon(WindowHandle window) {
  if (auto icon = GetWindowIcon(window, ICON_BIG)) return icon;
  char16_t name[256] = {};
  if (GetClassName(window, name, 256) <= 0) return nullptr;
  return GetClassIcon(name);
}

}  // namespace Nivra
