// Device contexts and drawing through cairo and pango.
#include "Platform/Ui/Graphics.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include "Platform/Ui/TextLayout.h"

namespace Nivra {

static void SetSourceColor(cairo_t* cr, Color color) {
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        (color >> 24) / 255.0);
}

DeviceContext::DeviceContext(Surface* target, Point origin, Rect clip) { Retarget(target, origin, clip); }

DeviceContext::~DeviceContext() {
  if (mCairo) cairo_destroy(mCairo);
  delete ownDefaultBitmap;
}

void DeviceContext::Retarget(Surface* target, Point origin, Rect clip) {
  if (mCairo) cairo_destroy(mCairo);
  mCairo = nullptr;
  mTarget = target;
  mOrigin = origin;
  mClip = clip;
}

cairo_t* DeviceContext::Cairo() {
  if (!mTarget || !mTarget->Native()) return nullptr;
  if (!mCairo) {
    mCairo = cairo_create(mTarget->Native());
    cairo_rectangle(mCairo, mClip.left, mClip.top, mClip.Width(), mClip.Height());
    cairo_clip(mCairo);
    cairo_translate(mCairo, mOrigin.x, mOrigin.y);
  }
  return mCairo;
}

DeviceContext* CreateCompatibleDC(DeviceContext*) {
  auto* bitmap = new Bitmap(1, 1);
  auto* dc = new DeviceContext(bitmap, {0, 0}, {0, 0, 1, 1});
  dc->ownDefaultBitmap = bitmap;
  return dc;
}

bool DeleteDC(DeviceContext* context) {
  if (!context) return false;
  delete context;
  return true;
}

Bitmap* CreateCompatibleBitmap(DeviceContext*, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* bitmap = new Bitmap(width, height);
  if (!bitmap->IsValid()) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

bool DeleteBitmap(Bitmap* bitmap) {
  delete bitmap;
  return bitmap != nullptr;
}

Bitmap* SelectBitmap(DeviceContext* context, Bitmap* bitmap) {
  if (!context || !bitmap) return nullptr;
  Bitmap* previous = context->Target();
  context->Retarget(bitmap, {0, 0}, {0, 0, bitmap->Width(), bitmap->Height()});
  return previous;
}

const Font* SelectFont(DeviceContext* context, const Font* font) {
  if (!context) return nullptr;
  const Font* previous = context->font;
  context->font = font;
  return previous;
}

uint32_t SetTextColor(DeviceContext* context, uint32_t rgb) {
  if (!context) return 0;
  uint32_t previous = context->textColor;
  context->textColor = rgb & 0xFFFFFF;
  return previous;
}

uint32_t SetBkColor(DeviceContext* context, uint32_t rgb) {
  if (!context) return 0;
  uint32_t previous = context->backColor;
  context->backColor = rgb & 0xFFFFFF;
  return previous;
}

int32_t SetBkMode(DeviceContext* context, int32_t mode) {
  if (!context) return 0;
  int32_t previous = context->backMode;
  context->backMode = mode;
  return previous;
}

void FillRectangle(DeviceContext* context, const Rect& rect, Color color) {
  cairo_t* cr = context ? context->Cairo() : nullptr;
  if (!cr || rect.IsEmpty()) return;
  SetSourceColor(cr, color);
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr);
}

void FillSolidRect(DeviceContext* context, const Rect& rect, uint32_t rgb) {
  cairo_t* cr = context ? context->Cairo() : nullptr;
  if (!cr || rect.IsEmpty()) return;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSourceColor(cr, OpaqueColor(rgb));
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr);
  cairo_restore(cr);
}

bool BitBlt(DeviceContext* destination, int32_t x, int32_t y, int32_t width, int32_t height, DeviceContext* source,
            int32_t sourceX, int32_t sourceY, uint32_t) {
  cairo_t* cr = destination ? destination->Cairo() : nullptr;
  if (!cr || !source || !source->Target() || width <= 0 || height <= 0) return false;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_set_source_surface(cr, source->Target()->Native(), x - sourceX - source->Origin().x,
                           y - sourceY - source->Origin().y);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

static void PaintSurfaceScaled(cairo_t* cr, cairo_surface_t* surface, const Rect& sourceRect, const Rect& target,
                               double alpha) {
  if (sourceRect.IsEmpty() || target.IsEmpty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, target.left, target.top, target.Width(), target.Height());
  cairo_clip(cr);
  cairo_translate(cr, target.left, target.top);
  cairo_scale(cr, double(target.Width()) / sourceRect.Width(), double(target.Height()) / sourceRect.Height());
  cairo_set_source_surface(cr, surface, -sourceRect.left, -sourceRect.top);
  bool scaled = target.Width() != sourceRect.Width() || target.Height() != sourceRect.Height();
  cairo_pattern_set_extend(cairo_get_source(cr), scaled ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  cairo_pattern_set_filter(cairo_get_source(cr), scaled ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  if (alpha >= 1.0) cairo_paint(cr);
  else cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

bool AlphaBlend(DeviceContext* destination, const Rect& destinationRect, DeviceContext* source,
                const Rect& sourceRect, uint8_t constantAlpha) {
  cairo_t* cr = destination ? destination->Cairo() : nullptr;
  if (!cr || !source || !source->Target()) return false;
  PaintSurfaceScaled(cr, source->Target()->Native(), sourceRect.Offset(source->Origin().x, source->Origin().y),
                     destinationRect, constantAlpha / 255.0);
  return true;
}

void DrawImage(DeviceContext* context, const Image* image, const Rect& destination) {
  cairo_t* cr = context ? context->Cairo() : nullptr;
  if (!cr || !image || !image->Frame()) return;
  PaintSurfaceScaled(cr, image->Frame()->Native(), {0, 0, image->Width(), image->Height()}, destination, 1.0);
}

void DrawImagePart(DeviceContext* context, const Image* image, int32_t x, int32_t y, const Rect& source) {
  cairo_t* cr = context ? context->Cairo() : nullptr;
  if (!cr || !image || !image->Frame()) return;
  Rect part = IntersectRects(source, {0, 0, image->Width(), image->Height()});
  if (part.IsEmpty()) return;
  Rect target{x + part.left - source.left, y + part.top - source.top, 0, 0};
  target.right = target.left + part.Width();
  target.bottom = target.top + part.Height();
  PaintSurfaceScaled(cr, image->Frame()->Native(), part, target, 1.0);
}

static int32_t DrawTextCore(DeviceContext* context, const char16_t* text, int32_t count, Rect* rect, uint32_t format,
                            const Font& font, Color color, bool opaque, uint32_t backColor) {
  if (!context || !rect) return 0;
  cairo_t* cr = context->Cairo();
  TextLayout layout(font, text, count, cr);
  int32_t alignment = (format & DT_RIGHT) ? 2 : (format & DT_CENTER) ? 1 : 0;
  bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  if (format & DT_SINGLELINE) pango_layout_set_single_paragraph_mode(layout.Native(), true);
  if (wrap) {
    layout.Wrap(rect->Width());
    layout.Align(alignment);
  }
  Size extent = layout.Extent();
  if (format & DT_CALCRECT) {
    rect->right = rect->left + extent.cx;
    rect->bottom = rect->top + extent.cy;
    return extent.cy;
  }
  if (!cr) return extent.cy;
  int32_t x = rect->left;
  if (!wrap && alignment == 1) x = rect->left + (rect->Width() - extent.cx) / 2;
  if (!wrap && alignment == 2) x = rect->right - extent.cx;
  int32_t y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->Height() - extent.cy) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - extent.cy;
  }
  cairo_save(cr);
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(cr, rect->left, rect->top, rect->Width(), rect->Height());
    cairo_clip(cr);
  }
  if (opaque) {
    SetSourceColor(cr, OpaqueColor(backColor));
    cairo_rectangle(cr, wrap ? rect->left : x, y, wrap ? rect->Width() : extent.cx, extent.cy);
    cairo_fill(cr);
  }
  SetSourceColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_update_layout(cr, layout.Native());
  pango_cairo_show_layout(cr, layout.Native());
  cairo_restore(cr);
  return extent.cy;
}

int32_t DrawText(DeviceContext* context, const char16_t* text, int32_t count, Rect* rect, uint32_t format) {
  if (!context) return 0;
  const Font& font = context->font ? *context->font : Font::Default();
  return DrawTextCore(context, text, count, rect, format, font, OpaqueColor(context->textColor),
                      context->backMode == OPAQUE, context->backColor);
}

int32_t DrawTextIn(DeviceContext* context, const char16_t* text, const Rect& rect, uint32_t format, const Font& font,
                   Color color) {
  Rect area = rect;
  return DrawTextCore(context, text, -1, &area, format & ~DT_CALCRECT, font, color, false, 0);
}

}  // namespace Nivra
