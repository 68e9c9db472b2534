// Invalid areas, WM_PAINT and WM_NCPAINT, window device contexts and layered
// window updates.
#include <cairo.h>

#include <algorithm>

#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

static Rect ClientBounds(const WindowObject& window) { return {0, 0, window.client.Width(), window.client.Height()}; }

void InvalidateAll(WindowObject& window, bool erase, bool frame) {
  window.hasUpdate = !ClientBounds(window).IsEmpty();
  window.update = ClientBounds(window);
  window.eraseNeeded = window.eraseNeeded || erase;
  window.frameNeeded = window.frameNeeded || frame;
  for (WindowObject* child : window.children)
    if (child->style & WS_VISIBLE) InvalidateAll(*child, erase, true);
}

bool InvalidateRect(WindowHandle handle, const Rect* rect, bool erase) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return false;
  Rect area = rect ? IntersectRects(*rect, ClientBounds(*w)) : ClientBounds(*w);
  if (area.IsEmpty()) return true;
  w->update = w->hasUpdate ? UnionRects(w->update, area) : area;
  w->hasUpdate = true;
  w->eraseNeeded = w->eraseNeeded || erase;
  return true;
}

bool ValidateRect(WindowHandle handle, const Rect*) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return false;
  w->hasUpdate = false;
  w->eraseNeeded = false;
  return true;
}

bool RedrawWindow(WindowHandle handle, const Rect* rect, uint32_t flags) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return false;
  if (flags & RDW_INVALIDATE) {
    if (flags & RDW_ALLCHILDREN) InvalidateAll(*w, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0);
    else InvalidateRect(handle, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_FRAME) w->frameNeeded = true;
  }
  if (flags & RDW_UPDATENOW) UpdateWindow(handle);
  return true;
}

void PaintNow(WindowObject& window) {
  auto keep = FindWindow(window.handle);
  if (!keep || !IsVisibleChain(window)) return;
  if (window.frameNeeded) {
    window.frameNeeded = false;
    SendMessage(window.handle, WM_NCPAINT, 1, 0);
  }
  if (window.hasUpdate && IsWindow(window.handle)) SendMessage(window.handle, WM_PAINT, 0, 0);
}

bool UpdateWindow(WindowHandle handle) {
  auto keep = FindWindow(handle);
  if (!keep) return false;
  PaintNow(*keep);
  std::vector<WindowObject*> children = keep->children;
  for (WindowObject* child : children)
    if (IsWindow(child->handle)) UpdateWindow(child->handle);
  return true;
}

bool GetUpdateRect(WindowHandle handle, Rect* rect) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return false;
  if (rect) *rect = w->hasUpdate ? w->update : Rect{};
  return w->hasUpdate;
}

static Surface& ScreenSurface() {
  static Surface* surface = new Surface(1, 1);
  return *surface;
}

// A layered window shows only what UpdateLayeredWindow gave it: drawing through
// its ordinary contexts goes to a scratch bitmap that nobody shows.
static DeviceContext* ScratchContextFor(const WindowObject& window) {
  auto* scratch = new Bitmap(std::max(1, window.rect.Width()), std::max(1, window.rect.Height()));
  auto* dc = new DeviceContext(scratch, {window.client.left, window.client.top}, window.client);
  dc->ownDefaultBitmap = scratch;
  dc->window = window.handle;
  return dc;
}

DeviceContext* GetDC(WindowHandle handle) {
  if (!handle) return new DeviceContext(&ScreenSurface(), {0, 0}, {0, 0, 1, 1});
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return nullptr;
  if ((w->exStyle & WS_EX_LAYERED) && w->layeredContent) return ScratchContextFor(*w);
  EnsureSurface(*w);
  auto* dc = new DeviceContext(w->surface.get(), {w->client.left, w->client.top}, w->client);
  dc->windowSurface = w->surface;
  dc->window = handle;
  return dc;
}

DeviceContext* GetWindowDC(WindowHandle handle) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return nullptr;
  if ((w->exStyle & WS_EX_LAYERED) && w->layeredContent) {
    DeviceContext* dc = ScratchContextFor(*w);
    dc->Retarget(dc->Target(), {0, 0}, {0, 0, w->rect.Width(), w->rect.Height()});
    return dc;
  }
  EnsureSurface(*w);
  auto* dc = new DeviceContext(w->surface.get(), {0, 0}, {0, 0, w->rect.Width(), w->rect.Height()});
  dc->windowSurface = w->surface;
  dc->window = handle;
  return dc;
}

// Tells the display about new pixels; it takes them at its next safe point.
static void NotePixels(WindowHandle handle, const Rect* clientArea) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w) return;
  Rect damage = clientArea ? clientArea->Offset(w->client.left, w->client.top) : Rect{0, 0, w->rect.Width(), w->rect.Height()};
  if (!damage.IsEmpty()) GetDisplayBackend()->PixelsChanged(handle, damage);
}

int32_t ReleaseDC(WindowHandle handle, DeviceContext* context) {
  if (!context) return 0;
  delete context;
  if (handle) NotePixels(handle, nullptr);
  return 1;
}

DeviceContext* BeginPaint(WindowHandle handle, PaintInfo* paint) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !paint) return nullptr;
  if (w->frameNeeded) {
    w->frameNeeded = false;
    SendMessage(handle, WM_NCPAINT, 1, 0);
  }
  paint->paint = w->hasUpdate ? w->update : Rect{};
  DeviceContext* dc = GetDC(handle);
  paint->context = dc;
  paint->erase = false;
  bool erase = w->eraseNeeded;
  w->hasUpdate = false;
  w->eraseNeeded = false;
  if (erase) paint->erase = SendMessage(handle, WM_ERASEBKGND, WParam(dc), 0) == 0;
  return dc;
}

bool EndPaint(WindowHandle handle, const PaintInfo* paint) {
  if (!paint) return false;
  delete paint->context;
  NotePixels(handle, paint->paint.IsEmpty() ? nullptr : &paint->paint);
  return true;
}

bool UpdateLayeredWindow(WindowHandle handle, DeviceContext*, const Point* destination, const Size* size,
                         DeviceContext* source, const Point* sourcePoint, uint32_t, const BlendFunction* blend,
                         uint32_t flags) {
  WindowObject* w = FindWindowRaw(handle);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return false;
  if (destination || size) {
    int32_t x = destination ? destination->x : w->rect.left;
    int32_t y = destination ? destination->y : w->rect.top;
    int32_t cx = size ? size->cx : w->rect.Width();
    int32_t cy = size ? size->cy : w->rect.Height();
    ChangeWindowPos(*w, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    if (!IsWindow(handle)) return false;
  }
  EnsureSurface(*w);
  if (source && source->Target()) {
    Point from = sourcePoint ? *sourcePoint : Point{};
    cairo_t* cr = cairo_create(w->surface->Native());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source->Target()->Native(), -(from.x + source->Origin().x),
                             -(from.y + source->Origin().y));
    double alpha = blend ? blend->sourceConstantAlpha / 255.0 : 1.0;
    if (flags & ULW_OPAQUE) alpha = 1.0;
    cairo_paint_with_alpha(cr, alpha);
    cairo_destroy(cr);
    w->surface->MarkDirty();
  }
  w->layeredContent = true;
  NotePixels(handle, nullptr);
  return true;
}

}  // namespace Nivra
