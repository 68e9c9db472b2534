#pragma once
// Device contexts and drawing. A context draws into a surface: a window's
// client area (GetDC, BeginPaint), a whole window (GetWindowDC), or a bitmap
// selected into an off-screen context (CreateCompatibleDC). Drawing composes
// with per-pixel alpha (source over) unless said otherwise.
#include <cstdint>
#include <memory>

#include "Platform/Ui/Font.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/UiTypes.h"

typedef struct _cairo cairo_t;

namespace Nivra {

using Bitmap = Surface;

class DeviceContext {
 public:
  DeviceContext(Surface* target, Point origin, Rect clip);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  Surface* Target() const { return mTarget; }
  Point Origin() const { return mOrigin; }  // context (0, 0) in target pixels
  Rect Clip() const { return mClip; }        // in target pixels
  // The cairo context with origin and clip applied (null without a target).
  cairo_t* Cairo();
  void Retarget(Surface* target, Point origin, Rect clip);

  uint32_t textColor = 0x000000;  // 0xRRGGBB
  uint32_t backColor = 0xFFFFFF;  // 0xRRGGBB
  int32_t backMode = 2;           // OPAQUE (2) or TRANSPARENT (1)
  const Font* font = nullptr;
  WindowHandle window = nullptr;  // the window for GetDC/GetWindowDC contexts
  Bitmap* ownDefaultBitmap = nullptr;
  // A window context keeps the window's pixels alive even when a resize
  // replaces them while the context is held.
  std::shared_ptr<Surface> windowSurface;

 private:
  Surface* mTarget = nullptr;
  Point mOrigin;
  Rect mClip;
  cairo_t* mCairo = nullptr;
};

// Window contexts (WindowHandle null means the screen: a context over a
// screen-sized surface that only UpdateLayeredWindow reads).
DeviceContext* GetDC(WindowHandle window);
DeviceContext* GetWindowDC(WindowHandle window);
int32_t ReleaseDC(WindowHandle window, DeviceContext* context);

struct PaintInfo {
  DeviceContext* context = nullptr;
  bool erase = false;  // the background still needs erasing (WM_ERASEBKGND answered 0)
  Rect paint;          // the invalid area, client coordinates
};
// Sends WM_NCPAINT and WM_ERASEBKGND when due and validates the window.
DeviceContext* BeginPaint(WindowHandle window, PaintInfo* paint);
bool EndPaint(WindowHandle window, const PaintInfo* paint);

// Off-screen contexts and bitmaps. A new compatible context has a 1 x 1 bitmap
// selected; a new compatible bitmap is fully transparent.
DeviceContext* CreateCompatibleDC(DeviceContext* context);
bool DeleteDC(DeviceContext* context);
Bitmap* CreateCompatibleBitmap(DeviceContext* context, int32_t width, int32_t height);
bool DeleteBitmap(Bitmap* bitmap);
Bitmap* SelectBitmap(DeviceContext* context, Bitmap* bitmap);  // returns the previous one
const Font* SelectFont(DeviceContext* context, const Font* font);  // returns the previous one

// Context state for text.
constexpr int32_t TRANSPARENT = 1;
constexpr int32_t OPAQUE = 2;
uint32_t SetTextColor(DeviceContext* context, uint32_t rgb);
uint32_t SetBkColor(DeviceContext* context, uint32_t rgb);
int32_t SetBkMode(DeviceContext* context, int32_t mode);

// Filling and copying.
void FillRectangle(DeviceContext* context, const Rect& rect, Color color);  // source over
void FillSolidRect(DeviceContext* context, const Rect& rect, uint32_t rgb);  // replaces, opaque
// Copies pixels, alpha included (the system's SRCCOPY raster operation).
constexpr uint32_t SRCCOPY = 0x00CC0020;
bool BitBlt(DeviceContext* destination, int32_t x, int32_t y, int32_t width, int32_t height,
            DeviceContext* source, int32_t sourceX, int32_t sourceY, uint32_t rop = SRCCOPY);
// Composes source over destination, scaling, with a constant alpha on top of per-pixel alpha.
bool AlphaBlend(DeviceContext* destination, const Rect& destinationRect, DeviceContext* source,
                const Rect& sourceRect, uint8_t constantAlpha = 255);

// Images: scaled into a rectangle, or a source rectangle unscaled at (x, y).
void DrawImage(DeviceContext* context, const Image* image, const Rect& destination);
void DrawImagePart(DeviceContext* context, const Image* image, int32_t x, int32_t y, const Rect& source);

// Text. Horizontal: DT_LEFT, DT_CENTER, DT_RIGHT; vertical: DT_TOP, DT_VCENTER,
// DT_BOTTOM (the last two with DT_SINGLELINE). DT_WORDBREAK wraps at word
// boundaries (and inside words that do not fit). Drawn in the context's font,
// text colour and background mode, clipped to the rectangle unless DT_NOCLIP.
// Returns the height of the text; DT_CALCRECT only measures (rect gets the size).
constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;
int32_t DrawText(DeviceContext* context, const char16_t* text, int32_t count, Rect* rect, uint32_t format);
// Text in an explicit font and colour (0xAARRGGBB), independent of context state.
int32_t DrawTextIn(DeviceContext* context, const char16_t* text, const Rect& rect, uint32_t format,
                   const Font& font, Color color);

}  // namespace Nivra
