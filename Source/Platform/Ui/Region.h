#pragma once
// Regions: a set of rectangles, built from the system's RGNDATA bytes (a
// 32-byte header {dwSize, iType = 1, nCount, nRgnSize, rcBound} followed by
// nCount rectangles), used as window shapes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& rect);

  // Null when the bytes are not a well-formed RGNDATA block: a short buffer, a
  // wrong header size or type, or a count that runs past the given size.
  static Region* FromRegionData(const void* data, size_t size);

  bool Contains(Point point) const;
  bool IsEmpty() const { return mRects.empty(); }
  Rect Bounds() const;
  const std::vector<Rect>& Rects() const { return mRects; }
  void AddRect(const Rect& rect);
  Region Offset(int32_t dx, int32_t dy) const;

 private:
  std::vector<Rect> mRects;
};

}  // namespace Nivra
