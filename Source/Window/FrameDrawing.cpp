// Drawing the skinned windows' own controls: image buttons, labels and
// progress bars.
#include <cstdio>

#include "Platform/Ui/Graphics.h"
#include "Window/FrameWindow.h"

namespace Nivra {

namespace {

const char16_t* FaceOrDefault(const String& name) { return name.IsEmpty() ? kDefaultSkinFont : name.Buffer(); }

uint32_t HorizontalFormat(uint32_t align) {
  switch (align) {
    case 1: return DT_CENTER;
    case 2: return DT_RIGHT;
    default: return DT_LEFT;
  }
}

}  // namespace

void DrawFrameButton(DeviceContext* context, const FrameButton& button) {
  const Image* image = button.imageUp;
  if (button.state == kButtonHover) image = button.imageHover;
  if (button.state == kButtonPressed) image = button.imageDown;
  if (image == nullptr) image = button.imageUp;
  DrawImage(context, image, {button.left, button.top, button.right, button.bottom});
}

void DrawFrameLabel(DeviceContext* context, const FrameLabel& label) {
  Font font(FaceOrDefault(label.fontName), label.fontHeight);
  const Font* previous = SelectFont(context, &font);
  SetBkMode(context, TRANSPARENT);
  SetTextColor(context, label.color & 0xFFFFFF);
  Rect rect{label.left, label.top, label.right, label.bottom};
  DrawText(context, label.text.Buffer(), -1, &rect, DT_WORDBREAK | HorizontalFormat(label.align));
  SelectFont(context, previous);
}

void DrawFrameProgressBar(DeviceContext* context, const FrameProgressBar& bar) {
  int32_t w = bar.right - bar.left, h = bar.bottom - bar.top;
  if (context == nullptr || w <= 0 || h <= 0) return;
  DeviceContext* memory = CreateCompatibleDC(context);
  Bitmap* bitmap = CreateCompatibleBitmap(context, w, h);
  Bitmap* previous = SelectBitmap(memory, bitmap);
  int32_t done = int32_t(float(w) * bar.progress);
  if (bar.imageDone != nullptr) DrawImagePart(memory, bar.imageDone, 0, 0, {0, 0, done, h});
  if (bar.imageRest != nullptr) DrawImagePart(memory, bar.imageRest, done, 0, {done, 0, w, h});
  char narrow[64];
  std::snprintf(narrow, sizeof narrow, "%3.0f%%", double(bar.progress) * 100.0);
  char16_t text[64] = {};
  for (size_t i = 0; narrow[i] != 0 && i + 1 < sizeof text / sizeof text[0]; ++i) text[i] = char16_t(narrow[i]);
  Font font(FaceOrDefault(bar.fontName), -int32_t(bar.fontSize));
  uint32_t format = DT_TOP | (bar.align <= 2 ? HorizontalFormat(bar.align) : DT_LEFT);
  DrawTextIn(memory, text, {0, 0, w, h}, format, font, OpaqueColor(bar.textColor));
  BitBlt(context, bar.left, bar.top, w, h, memory, 0, 0);
  SelectBitmap(memory, previous);
  DeleteBitmap(bitmap);
  DeleteDC(memory);
}

}  // namespace Nivra
