#pragma once
// The small value types of the window system: window handles, message
// parameters, points, sizes and rectangles (left/top inclusive, right/bottom
// exclusive, as the system's RECT).
#include <cstdint>

namespace Nivra {

// A window handle: an opaque number, never a pointer to live memory, so a
// stale handle is detected (IsWindow) instead of being dereferenced.
using WindowHandle = struct WindowHandleTag*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const Rect&) const = default;
};

Rect IntersectRects(const Rect& a, const Rect& b);  // empty (all 0) when they do not meet
Rect UnionRects(const Rect& a, const Rect& b);      // an empty side is ignored

// Packing of points and pairs into message parameters, with the signed
// 16-bit halves that mouse messages use.
constexpr LParam MakeLParam(int32_t low, int32_t high) {
  return LParam(uint32_t((uint32_t(low) & 0xFFFF) | ((uint32_t(high) & 0xFFFF) << 16)));
}
constexpr WParam MakeWParam(int32_t low, int32_t high) { return WParam(uint32_t(MakeLParam(low, high))); }
constexpr uint16_t LowWord(uintptr_t value) { return uint16_t(value & 0xFFFF); }
constexpr uint16_t HighWord(uintptr_t value) { return uint16_t((value >> 16) & 0xFFFF); }
constexpr int32_t XFromLParam(LParam value) { return int16_t(value & 0xFFFF); }
constexpr int32_t YFromLParam(LParam value) { return int16_t((value >> 16) & 0xFFFF); }
constexpr LParam PointToLParam(Point p) { return MakeLParam(p.x, p.y); }
constexpr Point LParamToPoint(LParam value) { return {XFromLParam(value), YFromLParam(value)}; }

inline WindowHandle HandleFromNumber(uintptr_t number) { return reinterpret_cast<WindowHandle>(number); }
inline uintptr_t NumberFromHandle(WindowHandle handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace Nivra
