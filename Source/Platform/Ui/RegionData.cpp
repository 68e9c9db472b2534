#include "Platform/Ui/RegionData.h"

#include <algorithm>
#include <climits>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;  // [start, end) of inside pixels

Runs RowRuns(const Surface& frame, int32_t y) {
  Runs runs;
  int32_t start = -1;
  for (int32_t x = 0; x <= frame.Width(); ++x) {
    bool inside = x < frame.Width() && (frame.GetPixel(x, y) >> 24) != 0;
    if (inside && start < 0) start = x;
    if (!inside && start >= 0) {
      runs.emplace_back(start, x);
      start = -1;
    }
  }
  return runs;
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> RegionDataFromAlpha(const Image& picture) {
  const Surface* frame = picture.Frame();
  if (frame == nullptr) return {};
  std::vector<Rect> rects;
  Runs band;
  int32_t bandTop = 0;
  auto flush = [&rects, &band, &bandTop](int32_t bottom) {
    for (const auto& run : band) rects.push_back({run.first, bandTop, run.second, bottom});
  };
  for (int32_t y = 0; y < frame->Height(); ++y) {
    Runs runs = RowRuns(*frame, y);
    if (y > 0 && runs == band) continue;
    flush(y);
    band = std::move(runs);
    bandTop = y;
  }
  flush(frame->Height());
  Rect bounds{0, 0, 0, 0};
  if (!rects.empty()) {
    bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Rect& r : rects) {
      bounds.left = std::min(bounds.left, r.left), bounds.top = std::min(bounds.top, r.top);
      bounds.right = std::max(bounds.right, r.right), bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(32 + rects.size() * 16);
  Put32(bytes, 32), Put32(bytes, 1), Put32(bytes, uint32_t(rects.size())), Put32(bytes, uint32_t(rects.size() * 16));
  for (int32_t v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) Put32(bytes, uint32_t(v));
  for (const Rect& r : rects)
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) Put32(bytes, uint32_t(v));
  return bytes;
}

}  // namespace Nivra
