#include "Platform/Ui/Font.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "Common/Utf8Text.h"
#include "Platform/Ui/TextLayout.h"

namespace Nivra {

namespace {
constexpr int32_t kDefaultPixelHeight = 12;
// Faces tried after the requested one: a sans-serif face, then the CJK face.
constexpr const char* kFallbackFamilies = "Sans,WenQuanYi Micro Hei";
}  // namespace

Font::Font(const char16_t* face, int32_t height, int32_t weight, bool italic) {
  std::string family = ToUtf8(face, -1);
  // A comma would split the requested face into a list of faces.
  for (char& c : family)
    if (c == ',') c = ' ';
  family = family.empty() ? kFallbackFamilies : family + "," + kFallbackFamilies;
  if (height < 0) mPixelHeight = -height;
  else if (height > 0) mPixelHeight = std::max(1, int32_t(std::lround(height * 0.8)));  // cell height less leading
  else mPixelHeight = kDefaultPixelHeight;
  mDescription = pango_font_description_new();
  pango_font_description_set_family(mDescription, family.c_str());
  pango_font_description_set_absolute_size(mDescription, double(mPixelHeight) * PANGO_SCALE);
  pango_font_description_set_weight(mDescription, PangoWeight(weight <= 0 ? FW_NORMAL : weight));
  pango_font_description_set_style(mDescription, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
}

Font::~Font() { pango_font_description_free(mDescription); }

Size Font::MeasureText(const char16_t* text, int32_t count) const {
  TextLayout layout(*this, text, count);
  return layout.Extent();
}

const Font& Font::Default() {
  static Font* font = new Font(nullptr, 0);
  return *font;
}

// A layout on a small scratch surface, only for measuring.
static cairo_t* MeasuringContext() {
  thread_local cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  thread_local cairo_t* cr = cairo_create(surface);
  return cr;
}

TextLayout::TextLayout(const Font& font, const char16_t* text, int32_t count, cairo_t* cr) {
  mLayout = pango_cairo_create_layout(cr ? cr : MeasuringContext());
  pango_layout_set_font_description(mLayout, font.Description());
  std::string utf8 = ToUtf8(text, count);
  pango_layout_set_text(mLayout, utf8.c_str(), int(utf8.size()));
}

TextLayout::~TextLayout() { g_object_unref(mLayout); }

void TextLayout::Wrap(int32_t width) {
  pango_layout_set_width(mLayout, width * PANGO_SCALE);
  pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD_CHAR);
}

void TextLayout::Align(int32_t alignment) {
  pango_layout_set_alignment(mLayout, alignment == 1   ? PANGO_ALIGN_CENTER
                                      : alignment == 2 ? PANGO_ALIGN_RIGHT
                                                       : PANGO_ALIGN_LEFT);
}

Size TextLayout::Extent() const {
  int width = 0, height = 0;
  pango_layout_get_pixel_size(mLayout, &width, &height);
  return {width, height};
}

}  // namespace Nivra

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its font cache for the life of the process and frees it only
// through a teardown that pango's shared font map forbids; the leak checker of
// sanitizer builds would report that cache at every exit that drew text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
