#include "Platform/Ui/Surface.h"

#include <cairo.h>

#include <algorithm>

namespace Nivra {

Surface::Surface(int32_t width, int32_t height) : mWidth(std::max(0, width)), mHeight(std::max(0, height)) {
  mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, mWidth), std::max(1, mHeight));
  if (cairo_surface_status(mSurface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mSurface);
    mSurface = nullptr;
    mWidth = mHeight = 0;
  }
}

Surface::~Surface() {
  if (mSurface) cairo_surface_destroy(mSurface);
}

Color Surface::GetPixel(int32_t x, int32_t y) const {
  if (!mSurface || x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
  cairo_surface_flush(mSurface);
  const unsigned char* data = cairo_image_surface_get_data(mSurface);
  int stride = cairo_image_surface_get_stride(mSurface);
  uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  uint32_t alpha = pixel >> 24;
  if (alpha == 0) return 0;
  if (alpha == 255) return pixel;
  auto unpremultiply = [alpha](uint32_t channel) { return std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha); };
  return (alpha << 24) | (unpremultiply((pixel >> 16) & 0xFF) << 16) | (unpremultiply((pixel >> 8) & 0xFF) << 8) |
         unpremultiply(pixel & 0xFF);
}

void Surface::Fill(Color color) {
  if (!mSurface) return;
  cairo_t* cr = cairo_create(mSurface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        (color >> 24) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

void Surface::CopyFrom(const Surface& other, int32_t x, int32_t y) {
  if (!mSurface || !other.mSurface) return;
  cairo_t* cr = cairo_create(mSurface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, x, y, other.mWidth, other.mHeight);
  cairo_clip(cr);
  cairo_set_source_surface(cr, other.mSurface, x, y);
  cairo_paint(cr);
  cairo_destroy(cr);
}

bool Surface::SavePng(const char* path) const {
  if (!mSurface || !path) return false;
  return cairo_surface_write_to_png(mSurface, path) == CAIRO_STATUS_SUCCESS;
}

void Surface::MarkDirty() {
  if (mSurface) cairo_surface_mark_dirty(mSurface);
}

}  // namespace Nivra
