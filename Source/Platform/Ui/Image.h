#pragma once
// Images decoded from memory: PNG, and GIF with all its frames (composed with
// their disposal, so each frame is a full picture). An image that could not be
// decoded still exists, is empty and draws nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Ui/Surface.h"

namespace Nivra {

class Image {
 public:
  Image() = default;  // empty
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Never null; IsEmpty() tells whether the bytes were a picture.
  static Image* Decode(const void* data, size_t size);
  // A picture of the surface's pixels (copied).
  static Image* FromSurface(const Surface& surface);

  bool IsEmpty() const { return mFrames.empty(); }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  int32_t FrameCount() const { return int32_t(mFrames.size()); }
  int32_t FrameDelay(int32_t index) const;  // milliseconds, 0 when unknown
  // Selects the frame that drawing uses; false when out of range.
  bool SelectFrame(int32_t index);
  int32_t SelectedFrame() const { return mSelected; }
  // The selected frame, null when empty.
  const Surface* Frame() const;

 private:
  std::vector<std::unique_ptr<Surface>> mFrames;
  std::vector<int32_t> mDelays;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mSelected = 0;

  friend struct ImageDecoder;
};

}  // namespace Nivra
