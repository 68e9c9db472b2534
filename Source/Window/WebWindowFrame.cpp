#include "Window/WebWindowFrame.h"

#include <memory>

#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

constexpr int32_t kFallbackTitleHeight = 27;
constexpr int32_t kTitleTextLength = 1024;

int32_t TitleHeight(const WebWindow* window) {
  if (window->titleBackground && !window->titleBackground->IsEmpty()) return window->titleBackground->Height();
  int32_t height = GetSystemMetrics(SM_CYCAPTION);
  return height > 0 ? height : kFallbackTitleHeight;
}

Size WindowSize(WindowHandle hwnd) {
  Rect rect;
  GetWindowRect(hwnd, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// Draws the close button picture at its place and records where it went.
void DrawCloseButton(WebWindow* window, DeviceContext* context, bool hovered) {
  const Image* picture = hovered ? window->closeHoverImage : window->closeImage;
  if (!picture || picture->IsEmpty()) return;
  Size size = WindowSize(window->hwnd);
  int32_t f = window->frameWidth;
  int32_t right = size.cx - window->closeRight - f;
  int32_t top = f + window->closeTop;
  window->closeRect = Rect{right - picture->Width(), top, right, top + picture->Height()};
  DrawImage(context, picture, window->closeRect);
}

}  // namespace

void PaintWebWindowFrame(WebWindow* window, bool closeHovered) {
  DeviceContext* context = GetWindowDC(window->hwnd);
  if (!context) return;
  Size size = WindowSize(window->hwnd);
  int32_t f = window->frameWidth, w = size.cx, h = size.cy;
  FillSolidRect(context, Rect{0, 0, w, f}, window->borderColor);
  FillSolidRect(context, Rect{0, 0, f, h}, window->borderColor);
  FillSolidRect(context, Rect{w - f, 0, w, h}, window->borderColor);
  FillSolidRect(context, Rect{0, h - f, w, h}, window->borderColor);

  int32_t t = TitleHeight(window);
  if (window->titleBackground && !window->titleBackground->IsEmpty())
    DrawImage(context, window->titleBackground, Rect{f, f, f + (w - 2 * f), f + t});
  char16_t text[kTitleTextLength + 1] = {};
  GetWindowText(window->hwnd, text, kTitleTextLength + 1);
  std::unique_ptr<Font> font;
  if (!window->titleFont.IsEmpty()) font = std::make_unique<Font>(window->titleFont, 0);
  const Font* previous = SelectFont(context, font ? font.get() : &Font::Default());
  SetBkMode(context, TRANSPARENT);
  SetTextColor(context, window->titleColor);
  Rect textRect{f + 8, f + 4, w - 2 * f, f + t};
  DrawText(context, text, -1, &textRect, DT_LEFT | DT_TOP);
  SelectFont(context, previous);

  DrawCloseButton(window, context, closeHovered);
  ReleaseDC(window->hwnd, context);
}

void PaintWebWindowCloseButton(WebWindow* window, bool hovered) {
  DeviceContext* context = GetWindowDC(window->hwnd);
  if (!context) return;
  DrawCloseButton(window, context, hovered);
  ReleaseDC(window->hwnd, context);
}

void AdjustFrameClientRect(const WebWindow* window, NonClientSizeParameters* sizes) {
  if (!sizes) return;
  int32_t t = window->titleBackground && !window->titleBackground->IsEmpty() ? window->titleBackground->Height() : 0;
  int32_t extra = 0;
  TitleBarInfo info;
  if (GetTitleBarInfo(window->hwnd, &info) && info.titleBar.right > info.titleBar.left &&
      info.titleBar.bottom > info.titleBar.top)
    extra = window->frameWidth + info.titleBar.top + t - info.titleBar.bottom - GetSystemMetrics(SM_CYDLGFRAME);
  int32_t widen = GetSystemMetrics(SM_CXDLGFRAME) - window->frameWidth;
  Rect& client = sizes->rects[0];
  client.left -= widen;
  client.right += widen;
  client.bottom += widen;
  client.top += extra;
}

}  // namespace Nivra
