// Decoding PNG (cairo) and GIF (giflib) pictures from memory.
#include "Platform/Ui/Image.h"

#include <cairo.h>
#include <gif_lib.h>

#include <cstring>

namespace Nivra {

namespace {

struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t offset;
};

cairo_status_t ReadPngBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* reader = static_cast<MemoryReader*>(closure);
  if (reader->size - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  size_t count = std::min(size_t(length < 0 ? 0 : length), reader->size - reader->offset);
  std::memcpy(out, reader->data + reader->offset, count);
  reader->offset += count;
  return int(count);
}

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

struct ImageDecoder {
  static bool DecodePng(Image& image, const unsigned char* data, size_t size) {
    MemoryReader reader{data, size, 0};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader);
    bool ok = cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS;
    if (ok) {
      int32_t width = cairo_image_surface_get_width(decoded);
      int32_t height = cairo_image_surface_get_height(decoded);
      auto frame = std::make_unique<Surface>(width, height);
      ok = frame->IsValid();
      if (ok) {
        cairo_t* cr = cairo_create(frame->Native());
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, decoded, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        image.mWidth = width;
        image.mHeight = height;
        image.mFrames.push_back(std::move(frame));
        image.mDelays.push_back(0);
      }
    }
    cairo_surface_destroy(decoded);
    return ok;
  }

  // Each frame is composed over the previous picture, honouring the frame's
  // disposal (restore to background or to the previous picture) and its
  // transparent colour, so that every stored frame is a whole picture.
  static bool DecodeGif(Image& image, const unsigned char* data, size_t size) {
    MemoryReader reader{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && gif->SWidth > 0 && gif->SHeight > 0 &&
              int64_t(gif->SWidth) * gif->SHeight <= (int64_t(1) << 26);
    if (ok) {
      int32_t width = gif->SWidth, height = gif->SHeight;
      std::vector<uint32_t> canvas(size_t(width) * height, 0);
      for (int i = 0; i < gif->ImageCount; ++i) {
        SavedImage& saved = gif->SavedImages[i];
        GraphicsControlBlock control;
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        control.DelayTime = 0;
        DGifSavedExtensionToGCB(gif, i, &control);
        ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
        std::vector<uint32_t> before = canvas;
        const GifImageDesc& desc = saved.ImageDesc;
        for (int y = 0; y < desc.Height && map; ++y) {
          int cy = desc.Top + y;
          if (cy < 0 || cy >= height) continue;
          for (int x = 0; x < desc.Width; ++x) {
            int cx = desc.Left + x;
            if (cx < 0 || cx >= width) continue;
            int index = saved.RasterBits[size_t(y) * desc.Width + x];
            if (index == control.TransparentColor || index >= map->ColorCount) continue;
            const GifColorType& c = map->Colors[index];
            canvas[size_t(cy) * width + cx] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
          }
        }
        auto frame = std::make_unique<Surface>(width, height);
        if (!frame->IsValid()) {
          ok = false;
          break;
        }
        cairo_surface_flush(frame->Native());
        unsigned char* pixels = cairo_image_surface_get_data(frame->Native());
        int stride = cairo_image_surface_get_stride(frame->Native());
        for (int y = 0; y < height; ++y)
          std::memcpy(pixels + size_t(y) * stride, &canvas[size_t(y) * width], size_t(width) * 4);
        frame->MarkDirty();
        image.mFrames.push_back(std::move(frame));
        image.mDelays.push_back(control.DelayTime * 10);
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
          for (int y = desc.Top; y < desc.Top + desc.Height && y < height; ++y)
            for (int x = desc.Left; x < desc.Left + desc.Width && x < width; ++x)
              if (x >= 0 && y >= 0) canvas[size_t(y) * width + x] = 0;
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
          canvas = before;
        }
      }
      image.mWidth = width;
      image.mHeight = height;
    }
    DGifCloseFile(gif, &error);
    if (!ok) {
      image.mFrames.clear();
      image.mDelays.clear();
      image.mWidth = image.mHeight = 0;
    }
    return ok;
  }
};

Image::~Image() = default;

Image* Image::Decode(const void* data, size_t size) {
  auto* image = new Image();
  auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < 6) return image;
  if (size >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) ImageDecoder::DecodePng(*image, bytes, size);
  else if (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0)
    ImageDecoder::DecodeGif(*image, bytes, size);
  return image;
}

Image* Image::FromSurface(const Surface& surface) {
  auto* image = new Image();
  auto frame = std::make_unique<Surface>(surface.Width(), surface.Height());
  frame->CopyFrom(surface, 0, 0);
  image->mWidth = surface.Width();
  image->mHeight = surface.Height();
  image->mFrames.push_back(std::move(frame));
  image->mDelays.push_back(0);
  return image;
}

int32_t Image::FrameDelay(int32_t index) const {
  return (index >= 0 && index < int32_t(mDelays.size())) ? mDelays[size_t(index)] : 0;
}

bool Image::SelectFrame(int32_t index) {
  if (index < 0 || index >= FrameCount()) return false;
  mSelected = index;
  return true;
}

const Surface* Image::Frame() const { return mFrames.empty() ? nullptr : mFrames[size_t(mSelected)].get(); }

}  // namespace Nivra
