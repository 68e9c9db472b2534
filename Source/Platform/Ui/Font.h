#pragma once
// Fonts: a face name with a pixel height. When the face does not exist or lacks
// a glyph, the text falls back to a sans-serif face that has it (the installed
// CJK face covers the Chinese texts).
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

typedef struct _PangoFontDescription PangoFontDescription;

namespace Nivra {

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

class Font {
 public:
  // height follows the logical-font rule: negative = character height in
  // pixels, positive = cell height, 0 = the default height (12 pixels).
  Font(const char16_t* face, int32_t height, int32_t weight = FW_NORMAL, bool italic = false);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The character height in pixels that the font draws with.
  int32_t PixelHeight() const { return mPixelHeight; }
  const PangoFontDescription* Description() const { return mDescription; }

  // Size of a single line of text (no wrapping).
  Size MeasureText(const char16_t* text, int32_t count = -1) const;

  // The font used when a context has none selected.
  static const Font& Default();

 private:
  PangoFontDescription* mDescription = nullptr;
  int32_t mPixelHeight = 0;
};

}  // namespace Nivra
