#include "Platform/Ui/Region.h"

#include <cstring>

namespace Nivra {

namespace {
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kRectangles = 1;  // RDH_RECTANGLES

uint32_t ReadUint32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t ReadInt32(const unsigned char* p) { return int32_t(ReadUint32(p)); }
}  // namespace

Region::Region(const Rect& rect) { AddRect(rect); }

Region* Region::FromRegionData(const void* data, size_t size) {
  auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < kHeaderSize) return nullptr;
  if (ReadUint32(bytes) != kHeaderSize || ReadUint32(bytes + 4) != kRectangles) return nullptr;
  uint64_t count = ReadUint32(bytes + 8);
  if (count > (size - kHeaderSize) / 16) return nullptr;
  auto* region = new Region();
  for (uint64_t i = 0; i < count; ++i) {
    const unsigned char* r = bytes + kHeaderSize + i * 16;
    region->AddRect({ReadInt32(r), ReadInt32(r + 4), ReadInt32(r + 8), ReadInt32(r + 12)});
  }
  return region;
}

bool Region::Contains(Point point) const {
  for (const Rect& r : mRects)
    if (r.Contains(point)) return true;
  return false;
}

Rect Region::Bounds() const {
  Rect bounds;
  for (const Rect& r : mRects) bounds = UnionRects(bounds, r);
  return bounds;
}

void Region::AddRect(const Rect& rect) {
  if (!rect.IsEmpty()) mRects.push_back(rect);
}

Region Region::Offset(int32_t dx, int32_t dy) const {
  Region moved;
  for (const Rect& r : mRects) moved.mRects.push_back(r.Offset(dx, dy));
  return moved;
}

}  // namespace Nivra
