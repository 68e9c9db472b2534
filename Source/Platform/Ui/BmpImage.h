#pragma once
// BMP pictures: files ("BM" header) and device-independent bitmaps as icon
// files carry them, uncompressed 1, 4, 8, 24 or 32 bits per pixel, bottom-up
// or top-down. 32-bit pixels keep their alpha when any pixel has one; the
// others are opaque.
#include <cstddef>
#include <cstdint>

#include "Platform/Ui/Image.h"

namespace Nivra {

bool LooksLikeBmp(const void* data, size_t size);
// Never null; empty when the bytes are not a BMP this reader knows.
Image* DecodeBmp(const void* data, size_t size);
// A bitmap-info header and its pixels without the file header. iconMask: the
// height counts the colour rows and the 1-bit transparency mask that follows
// them (the icon-file form).
Image* DecodeDib(const void* data, size_t size, bool iconMask);

}  // namespace Nivra
