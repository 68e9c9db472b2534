#pragma once
// Surface: a block of 32-bit pixels with per-pixel alpha (premultiplied, the
// layout cairo draws into). Windows, bitmaps and image frames are surfaces.
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

typedef struct _cairo_surface cairo_surface_t;

namespace Nivra {

// Colours: 0xAARRGGBB; OpaqueColor turns a 0xRRGGBB value into one.
using Color = uint32_t;
constexpr Color OpaqueColor(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

class Surface {
 public:
  Surface(int32_t width, int32_t height);  // fully transparent
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  bool IsValid() const { return mSurface != nullptr && mWidth > 0 && mHeight > 0; }

  // The pixel as 0xAARRGGBB (not premultiplied); 0 outside the surface.
  Color GetPixel(int32_t x, int32_t y) const;
  void Fill(Color color);  // replaces every pixel, alpha included
  // Copies other's pixels at (x, y), replacing alpha too.
  void CopyFrom(const Surface& other, int32_t x, int32_t y);
  // Saves as PNG (UTF-8 path); false on failure.
  bool SavePng(const char* path) const;

  cairo_surface_t* Native() const { return mSurface; }
  // Call after writing pixels directly through the native surface's data.
  void MarkDirty();

 private:
  cairo_surface_t* mSurface = nullptr;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

}  // namespace Nivra
