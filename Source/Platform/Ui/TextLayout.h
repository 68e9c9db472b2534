#pragma once
// Internal to the window system: a pango layout of one text in one font.
#include <string>

#include "Platform/Ui/Font.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace Nivra {

class TextLayout {
 public:
  TextLayout(const Font& font, const char16_t* text, int32_t count, cairo_t* cr = nullptr);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  void Wrap(int32_t width);       // word breaking within width pixels
  void Align(int32_t alignment);  // 0 left, 1 centre, 2 right (within the wrap width)
  Size Extent() const;
  PangoLayout* Native() const { return mLayout; }

 private:
  PangoLayout* mLayout = nullptr;
};

}  // namespace Nivra
