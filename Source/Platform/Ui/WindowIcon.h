#pragma once
// Window icons: the big and small icon of a window (what WM_SETICON sets) and
// the icon of a window class, as pictures. A display backend shows a window's
// big icon, else its class icon, in the desktop's task bar and window switcher
// (a new window icon is noted to it as a style change).
// Icon files (ICO, the entry with the most pixels is taken, PNG or bitmap
// entries) and plain PNG pictures are read by DecodeIcon.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Platform/Ui/Image.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

constexpr uint32_t ICON_SMALL = 0;
constexpr uint32_t ICON_BIG = 1;

// Never null; empty when the bytes are neither an icon file nor a picture.
Image* DecodeIcon(const void* data, size_t size);

// The window keeps the picture until it is replaced or the window is destroyed;
// returns the previous one (shared, so a caller may keep it).
std::shared_ptr<const Image> SetWindowIcon(WindowHandle window, uint32_t which, std::shared_ptr<const Image> icon);
std::shared_ptr<const Image> GetWindowIcon(WindowHandle window, uint32_t which);

// Class icons by class name (kept for the whole run).
void SetClassIcon(const char16_t* className, std::shared_ptr<const Image> icon);
std::shared_ptr<const Image> GetClassIcon(const char16_t* className);
// The window's big icon, else its class icon; null when neither is set.
std::shared_ptr<const Image> GetShownIcon(WindowHandle window);

}  // namespace Nivra
