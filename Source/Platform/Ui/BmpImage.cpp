#include "Platform/Ui/BmpImage.h"

#include <cairo.h>

#include <cstring>
#include <vector>

#include "Platform/Ui/Surface.h"

namespace Nivra {

namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kNoCompression = 0;
constexpr uint32_t kBitFields = 3;

// Rows are padded to 4 bytes.
size_t RowBytes(int64_t width, int32_t bits) { return size_t(((width * bits + 31) / 32) * 4); }

Image* Decode(const uint8_t* dib, size_t size, const uint8_t* pixels, size_t pixelBytes, bool iconMask) {
  if (size < 40) return new Image();
  uint32_t headerSize = U32(dib);
  if (headerSize < 40 || headerSize > size) return new Image();
  int32_t width = int32_t(U32(dib + 4));
  int32_t rawHeight = int32_t(U32(dib + 8));
  int32_t bits = U16(dib + 14);
  uint32_t compression = U32(dib + 16);
  uint32_t paletteCount = U32(dib + 32);
  bool topDown = rawHeight < 0;
  int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
  if (iconMask) height /= 2;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return new Image();
  if (compression != kNoCompression && !(compression == kBitFields && bits == 32)) return new Image();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return new Image();
  if (bits <= 8 && (paletteCount == 0 || paletteCount > (1u << bits))) paletteCount = 1u << bits;
  if (bits > 8) paletteCount = 0;
  size_t paletteOffset = headerSize + (compression == kBitFields && headerSize == 40 ? 12 : 0);
  if (paletteOffset + size_t(paletteCount) * 4 > size) return new Image();
  const uint8_t* palette = dib + paletteOffset;
  if (pixels == nullptr) {  // the pixels follow the palette
    pixels = palette + size_t(paletteCount) * 4;
    pixelBytes = size - (paletteOffset + size_t(paletteCount) * 4);
  }
  size_t rowBytes = RowBytes(width, bits);
  size_t maskRowBytes = RowBytes(width, 1);
  size_t needed = rowBytes * size_t(height) + (iconMask ? maskRowBytes * size_t(height) : 0);
  if (iconMask && pixelBytes < needed) iconMask = false, needed = rowBytes * size_t(height);
  if (pixelBytes < needed) return new Image();

  Surface surface(width, int32_t(height));
  if (!surface.IsValid()) return new Image();
  cairo_surface_flush(surface.Native());
  uint8_t* out = cairo_image_surface_get_data(surface.Native());
  int stride = cairo_image_surface_get_stride(surface.Native());
  bool anyAlpha = false;
  std::vector<uint32_t> argb(size_t(width) * size_t(height));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* line = pixels + size_t(row) * rowBytes;
    int64_t y = topDown ? row : height - 1 - row;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel;
      if (bits == 32) {
        const uint8_t* p = line + size_t(x) * 4;
        pixel = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        anyAlpha |= p[3] != 0;
      } else if (bits == 24) {
        const uint8_t* p = line + size_t(x) * 3;
        pixel = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else {
        int32_t perByte = 8 / bits;
        uint8_t byte = line[x / perByte];
        int32_t shift = 8 - bits * (x % perByte + 1);
        uint32_t index = (byte >> shift) & ((1u << bits) - 1);
        const uint8_t* p = palette + size_t(index < paletteCount ? index : 0) * 4;
        pixel = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      }
      argb[size_t(y) * size_t(width) + size_t(x)] = pixel;
    }
  }
  if (bits == 32 && !anyAlpha)
    for (uint32_t& pixel : argb) pixel |= 0xFF000000u;
  if (iconMask && !(bits == 32 && anyAlpha)) {
    const uint8_t* mask = pixels + rowBytes * size_t(height);
    for (int64_t row = 0; row < height; ++row) {
      int64_t y = topDown ? row : height - 1 - row;
      for (int32_t x = 0; x < width; ++x)
        if ((mask[size_t(row) * maskRowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1) argb[size_t(y) * size_t(width) + size_t(x)] = 0;
    }
  }
  for (int64_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(out + y * stride);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel = argb[size_t(y) * size_t(width) + size_t(x)];
      uint32_t a = pixel >> 24;
      auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
      line[x] = a << 24 | scale((pixel >> 16) & 0xFF) << 16 | scale((pixel >> 8) & 0xFF) << 8 | scale(pixel & 0xFF);
    }
  }
  surface.MarkDirty();
  return Image::FromSurface(surface);
}

}  // namespace

bool LooksLikeBmp(const void* data, size_t size) {
  return data != nullptr && size >= kFileHeaderSize + 40 && std::memcmp(data, "BM", 2) == 0;
}

Image* DecodeBmp(const void* data, size_t size) {
  if (!LooksLikeBmp(data, size)) return new Image();
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t pixelOffset = U32(bytes + 10);
  if (pixelOffset < kFileHeaderSize + 40 || pixelOffset >= size) return new Image();
  return Decode(bytes + kFileHeaderSize, pixelOffset - kFileHeaderSize, bytes + pixelOffset, size - pixelOffset, false);
}

Image* DecodeDib(const void* data, size_t size, bool iconMask) {
  if (data == nullptr) return new Image();
  return Decode(static_cast<const uint8_t*>(data), size, nullptr, 0, iconMask);
}

}  // namespace Nivra
