#pragma once
// Region data from a picture's alpha: the system's RGNDATA layout (a 32-byte
// header {dwSize = 32, iType = 1, nCount, nRgnSize = 16 * nCount, rcBound}
// followed by nCount rectangles {left, top, right, bottom}, all 32-bit
// little-endian). Pixels with alpha 0 are outside; every other pixel is
// inside. Rectangles come in bands from top to bottom and left to right within
// a band; rows with the same runs share one band.
#include <cstdint>
#include <vector>

#include "Platform/Ui/Image.h"

namespace Nivra {

// Empty when the picture is empty; a picture without any inside pixel gives a
// header with no rectangles.
std::vector<uint8_t> RegionDataFromAlpha(const Image& picture);

}  // namespace Nivra
