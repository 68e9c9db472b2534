// Paints the demo skin: every picture the reference configuration names, for
// the launcher window, its dialogs, the main window's chrome and menu row, the
// IM window and the loading animation. Operators can read it as a template:
// each picture is one small function with its size, colours and text.
//
//   nivra-skin-painter OUTPUT_FOLDER
//
// The look: dark blue-black stone under warm bronze and gold trim, the
// launcher's own menu colours (gold 0xC6AA66, hover 0xE8B978) and the main
// window's border colour 0x806142.
#include <cairo.h>
#include <gif_lib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kCjkFace = "WenQuanYi Micro Hei";
const char* const kTitleFace = "DejaVu Serif";

std::filesystem::path gFolder;
int gFailures = 0;

struct Rgb {
  double r, g, b;
};
constexpr Rgb Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// The palette.
constexpr Rgb kNight = Hex(0x0B1018), kStone = Hex(0x1A2230), kStoneLight = Hex(0x2A3546);
constexpr Rgb kBronze = Hex(0x806142), kGold = Hex(0xC6AA66), kGoldLight = Hex(0xE8B978), kGoldPale = Hex(0xF6E2B0);
constexpr Rgb kEmber = Hex(0xB8452A), kEmberLight = Hex(0xE0603A), kInk = Hex(0x05070B);

void Source(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void VerticalGradient(cairo_t* cr, double y0, double y1, std::initializer_list<std::pair<double, Rgb>> stops,
                      double alpha = 1.0) {
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
  for (const auto& [offset, c] : stops) cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, alpha);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

// A deterministic speckle that gives flat areas the grain of stone or leather.
void Grain(cairo_t* cr, double x, double y, double w, double h, double strength, uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1;
  int count = int(w * h / 9);
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    double px = x + (state >> 8) % uint32_t(std::max(1.0, w));
    state = state * 1664525u + 1013904223u;
    double py = y + (state >> 8) % uint32_t(std::max(1.0, h));
    state = state * 1664525u + 1013904223u;
    bool light = (state >> 12) & 1;
    cairo_set_source_rgba(cr, light ? 1 : 0, light ? 0.95 : 0, light ? 0.85 : 0, strength * ((state >> 20) % 100) / 100.0);
    cairo_rectangle(cr, px, py, 1, 1);
    cairo_fill(cr);
  }
}

// Gold trim: a light line over a dark one, so edges read as bevelled metal.
void GoldFrame(cairo_t* cr, double x, double y, double w, double h, double r, double width = 1.0) {
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  Source(cr, kInk, 0.9);
  cairo_set_line_width(cr, width + 1.0);
  cairo_stroke(cr);
  RoundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::max(0.0, r - 1));
  cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(pattern, 0, kGoldPale.r, kGoldPale.g, kGoldPale.b);
  cairo_pattern_add_color_stop_rgb(pattern, 0.45, kGold.r, kGold.g, kGold.b);
  cairo_pattern_add_color_stop_rgb(pattern, 1, kBronze.r, kBronze.g, kBronze.b);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

enum class Align { Left, Centre, Right };

// Text in a face and pixel size, placed in a box; a dark shadow under it.
void Text(cairo_t* cr, const std::string& text, const char* face, double pixels, bool bold, double x, double y,
          double w, double h, Rgb colour, Align align = Align::Centre, double alpha = 1.0, bool shadow = true) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, face);
  pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  int tw, th;
  pango_layout_get_pixel_size(layout, &tw, &th);
  double tx = align == Align::Left ? x : align == Align::Right ? x + w - tw : x + (w - tw) / 2;
  double ty = y + (h - th) / 2;
  if (shadow) {
    cairo_move_to(cr, tx + 1, ty + 1);
    Source(cr, kInk, 0.85 * alpha);
    pango_cairo_show_layout(cr, layout);
  }
  cairo_move_to(cr, tx, ty);
  Source(cr, colour, alpha);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

void Save(const std::string& name, int w, int h, const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  paint(cr);
  cairo_destroy(cr);
  std::string path = (gFolder / name).string();
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "nivra-skin-painter: cannot write %s\n", path.c_str());
    ++gFailures;
  }
  cairo_surface_destroy(surface);
}

// ---------------------------------------------------------------------------
// Shared pieces

// A dialog body: stone with grain, a title band and gold trim.
void DialogBody(cairo_t* cr, int w, int h, const std::string& title, double titleHeight = 30) {
  RoundedRect(cr, 0, 0, w, h, 8);
  VerticalGradient(cr, 0, h, {{0, kStoneLight}, {0.35, kStone}, {1, kNight}});
  cairo_fill(cr);
  Grain(cr, 2, 2, w - 4, h - 4, 0.06, uint32_t(w * 31 + h));
  // Title band of darker leather with a bronze underline.
  cairo_save(cr);
  RoundedRect(cr, 0, 0, w, h, 8);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 0, w, titleHeight);
  VerticalGradient(cr, 0, titleHeight, {{0, Hex(0x3A2A1A)}, {1, Hex(0x1C140C)}});
  cairo_fill(cr);
  cairo_rectangle(cr, 0, titleHeight - 1, w, 1);
  Source(cr, kBronze);
  cairo_fill(cr);
  cairo_restore(cr);
  Text(cr, title, kCjkFace, 14, true, 14, 0, w - 28, titleHeight, kGoldLight, Align::Left);
  GoldFrame(cr, 0, 0, w, h, 8);
}

// A framed text button in three states: 0 normal, 1 hover (brighter, glowing
// text), 2 pressed (darker, text one pixel down).
void TextButton(cairo_t* cr, int w, int h, const std::string& text, int state, double pixels, double radius = 3) {
  Rgb top = state == 1 ? Hex(0x5A4326) : state == 2 ? Hex(0x20160C) : Hex(0x3E2E1A);
  Rgb bottom = state == 1 ? Hex(0x2E2010) : state == 2 ? Hex(0x35261A) : Hex(0x1A120A);
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, radius);
  VerticalGradient(cr, 0, h, {{0, top}, {1, bottom}});
  cairo_fill_preserve(cr);
  Source(cr, state == 1 ? kGoldLight : kBronze);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (state != 2) {  // a thin highlight under the top edge
    cairo_rectangle(cr, radius, 1.5, w - 2 * radius, 1);
    Source(cr, kGoldPale, state == 1 ? 0.35 : 0.18);
    cairo_fill(cr);
  }
  Text(cr, text, kCjkFace, pixels, false, 0, state == 2 ? 1 : 0, w, h, state == 1 ? kGoldPale : kGold);
}

// The button's edge (bright when hovered, ember for dangerous buttons) and its
// glyph, one pixel lower when pressed.
void EdgeAndGlyph(cairo_t* cr, int state, bool danger, double width, const std::function<void(cairo_t*, Rgb)>& glyph) {
  Source(cr, state == 1 ? (danger ? kEmberLight : kGoldLight) : kBronze);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_save(cr);
  if (state == 2) cairo_translate(cr, 0, 1);
  glyph(cr, state == 1 ? kGoldPale : kGold);
  cairo_restore(cr);
}

// A small square glyph button (title bars, dialog close buttons).
void GlyphButton(cairo_t* cr, int w, int h, int state, bool danger, const std::function<void(cairo_t*, Rgb)>& glyph) {
  Rgb face = state == 1 ? (danger ? kEmber : Hex(0x4A3A24)) : state == 2 ? (danger ? Hex(0x7A2A18) : Hex(0x20160C))
                        : Hex(0x2A2016);
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 3);
  VerticalGradient(cr, 0, h, {{0, face}, {1, Hex(0x0E0A06)}}, 0.95);
  cairo_fill_preserve(cr);
  EdgeAndGlyph(cr, state, danger, 1, glyph);
}

void GlyphCross(cairo_t* cr, Rgb c, double cx, double cy, double r, double width = 1.8) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  Source(cr, c);
  cairo_move_to(cr, cx - r, cy - r), cairo_line_to(cr, cx + r, cy + r);
  cairo_move_to(cr, cx + r, cy - r), cairo_line_to(cr, cx - r, cy + r);
  cairo_stroke(cr);
}

// An eight-pointed star emblem, the game's mark.
void Emblem(cairo_t* cr, double cx, double cy, double r, Rgb fill, Rgb edge) {
  cairo_new_path(cr);
  for (int i = 0; i < 16; ++i) {
    double a = i * kPi / 8 - kPi / 2;
    double d = i % 2 == 0 ? r : r * 0.45;
    if (i == 0) cairo_move_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
    else cairo_line_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy - r * 0.3, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(pattern, 0, kGoldPale.r, kGoldPale.g, kGoldPale.b);
  cairo_pattern_add_color_stop_rgb(pattern, 1, fill.r, fill.g, fill.b);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_fill_preserve(cr);
  Source(cr, edge);
  cairo_set_line_width(cr, std::max(1.0, r / 12));
  cairo_stroke(cr);
}

// Distant mountains under a dusk sky, for the launcher's background.
void Landscape(cairo_t* cr, double w, double h) {
  VerticalGradient(cr, 0, h, {{0, Hex(0x0E1626)}, {0.45, Hex(0x22314A)}, {0.62, Hex(0x4A3C3A)}, {1, Hex(0x0A0E16)}});
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  // A low moon.
  cairo_pattern_t* glow = cairo_pattern_create_radial(w * 0.8, h * 0.3, 4, w * 0.8, h * 0.3, h * 0.35);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.93, 0.78, 0.55);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.93, 0.78, 0);
  cairo_set_source(cr, glow);
  cairo_pattern_destroy(glow);
  cairo_paint(cr);
  const struct {
    double base, height, seed;
    Rgb colour;
  } ridges[] = {{0.62, 0.22, 1.3, Hex(0x263248)}, {0.72, 0.2, 2.1, Hex(0x1A2233)}, {0.84, 0.18, 3.7, Hex(0x10151F)}};
  for (const auto& ridge : ridges) {
    cairo_move_to(cr, 0, h);
    for (double x = 0; x <= w; x += 6) {
      double y = h * ridge.base - h * ridge.height *
                                      (0.55 + 0.25 * std::sin(x / 97.0 * ridge.seed) + 0.15 * std::sin(x / 31.0 + ridge.seed) +
                                       0.05 * std::sin(x / 7.0 * ridge.seed));
      cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    Source(cr, ridge.colour);
    cairo_fill(cr);
  }
}

// ---------------------------------------------------------------------------
// Launcher window (frame window 0): 1022 x 610, layered. The panel is 868
// wide; the emblem on the right stands out of it over transparent pixels.

constexpr int kPanelWidth = 868;

void LauncherBackground(cairo_t* cr) {
  const int w = 1022, h = 610;
  cairo_save(cr);
  RoundedRect(cr, 0, 0, kPanelWidth, h, 14);
  cairo_clip(cr);
  Landscape(cr, kPanelWidth, h);
  Grain(cr, 0, 0, kPanelWidth, h, 0.05, 7);
  // Header band with the navigation.
  cairo_rectangle(cr, 0, 0, kPanelWidth, 42);
  VerticalGradient(cr, 0, 42, {{0, Hex(0x3A2A1A)}, {1, Hex(0x160F08)}}, 0.96);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 41, kPanelWidth, 1);
  Source(cr, kBronze);
  cairo_fill(cr);
  // Left column under the logo.
  cairo_rectangle(cr, 0, 42, 67, h - 42);
  VerticalGradient(cr, 42, h, {{0, Hex(0x1C140C)}, {1, Hex(0x0A0806)}}, 0.92);
  cairo_fill(cr);
  cairo_restore(cr);
  // The page area: an inset frame (the login page covers its inside).
  RoundedRect(cr, 64, 39, 714, 563, 4);
  Source(cr, kInk, 0.6);
  cairo_fill(cr);
  GoldFrame(cr, 63, 38, 716, 565, 5);
  cairo_rectangle(cr, 67, 42, 708, 557);
  VerticalGradient(cr, 42, 599, {{0, Hex(0x101826)}, {0.5, Hex(0x0A0F18)}, {1, Hex(0x05070B)}}, 0.55);
  cairo_fill(cr);
  Text(cr, "\xE6\xAD\xA3\xE5\x9C\xA8\xE8\xBF\x9E\xE6\x8E\xA5\xE7\x99\xBB\xE5\xBD\x95\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8\xE2\x80\xA6",
       kCjkFace, 16, false, 67, 290, 708, 40, kGold, Align::Centre, 0.7);  // "正在连接登录服务器…"
  // The logo at the top left.
  Emblem(cr, 22, 21, 15, kBronze, Hex(0x3A2A1A));
  Text(cr, "NIVRA", kTitleFace, 20, true, 42, 2, 150, 38, kGoldLight, Align::Left);
  // Separators between the navigation buttons.
  for (double x : {290.0, 404.0, 519.0, 632.0}) {
    cairo_rectangle(cr, x, 16, 1, 20);
    Source(cr, kBronze, 0.7);
    cairo_fill(cr);
  }
  // Version line in the left column.
  Text(cr, "v1.0", "DejaVu Sans", 10, false, 0, 580, 67, 20, kBronze, Align::Centre);
  GoldFrame(cr, 0, 0, kPanelWidth, h, 14, 1.5);
  // The emblem that stands out of the panel on the right.
  cairo_pattern_t* halo = cairo_pattern_create_radial(930, 150, 10, 930, 150, 95);
  cairo_pattern_add_color_stop_rgba(halo, 0, 0.91, 0.72, 0.47, 0.45);
  cairo_pattern_add_color_stop_rgba(halo, 1, 0.91, 0.72, 0.47, 0);
  cairo_set_source(cr, halo);
  cairo_pattern_destroy(halo);
  cairo_arc(cr, 930, 150, 95, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_arc(cr, 930, 150, 62, 0, 2 * kPi);
  VerticalGradient(cr, 88, 212, {{0, Hex(0x2A3546)}, {1, Hex(0x0B1018)}});
  cairo_fill_preserve(cr);
  Source(cr, kGold);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_arc(cr, 930, 150, 55, 0, 2 * kPi);
  Source(cr, kBronze);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Emblem(cr, 930, 150, 44, kBronze, Hex(0x3A2A1A));
  (void)w;
}

void LauncherButtons() {
  // Close (61 x 41) and minimise (27 x 40): tabs hanging from the top edge.
  auto tab = [](cairo_t* cr, int w, int h, int state, bool danger, const std::function<void(cairo_t*, Rgb)>& glyph) {
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w, h - 8);
    cairo_arc(cr, w - 8, h - 8, 8, 0, kPi / 2);
    cairo_arc(cr, 8, h - 8, 8, kPi / 2, kPi);
    cairo_close_path(cr);
    Rgb face = state == 1 ? (danger ? kEmber : Hex(0x5A4326)) : state == 2 ? Hex(0x1A120A) : Hex(0x2E2214);
    VerticalGradient(cr, 0, h, {{0, Hex(0x120C06)}, {1, face}});
    cairo_fill_preserve(cr);
    EdgeAndGlyph(cr, state, danger, 1.2, glyph);
  };
  for (int s = 0; s < 3; ++s) {
    Save("close" + std::to_string(s + 1) + ".png", 61, 41, [&](cairo_t* cr) {
      tab(cr, 61, 41, s, true, [](cairo_t* c, Rgb g) { GlyphCross(c, g, 30.5, 19, 7, 2.4); });
    });
    Save("min" + std::to_string(s + 1) + ".png", 27, 40, [&](cairo_t* cr) {
      tab(cr, 27, 40, s, false, [](cairo_t* c, Rgb g) {
        cairo_rectangle(c, 7, 22, 13, 2.5);
        Source(c, g);
        cairo_fill(c);
      });
    });
  }
  // Clean-cache button in the left column ("清理缓存"), two states.
  for (int s = 0; s < 2; ++s)
    Save("clear" + std::to_string(s + 1) + ".png", 59, 17,
         [&](cairo_t* cr) { TextButton(cr, 59, 17, "\xE6\xB8\x85\xE7\x90\x86\xE7\xBC\x93\xE5\xAD\x98", s, 11); });
  // Navigation in the header: 70 x 16 text buttons.
  const struct {
    const char* name;
    const char* label;
  } nav[] = {{"web", "\xE5\xAE\x98\xE6\x96\xB9\xE7\xBD\x91\xE7\xAB\x99"},    // 官方网站
             {"charge", "\xE8\xB4\xA6\xE5\x8F\xB7\xE5\x85\x85\xE5\x80\xBC"},  // 账号充值
             {"bbs", "\xE6\xB8\xB8\xE6\x88\x8F\xE8\xAE\xBA\xE5\x9D\x9B"},     // 游戏论坛
             {"faq", "\xE6\x96\xB0\xE6\x89\x8B\xE5\xB8\xAE\xE5\x8A\xA9"},     // 新手帮助
             {"intro", "\xE6\xB8\xB8\xE6\x88\x8F\xE4\xBB\x8B\xE7\xBB\x8D"}};  // 游戏介绍
  for (const auto& item : nav)
    for (int s = 0; s < 3; ++s)
      Save(std::string(item.name) + std::to_string(s + 1) + ".png", 70, 16, [&](cairo_t* cr) {
        // Flat in the normal state (text on the header), framed when hovered or pressed.
        if (s == 0) Text(cr, item.label, kCjkFace, 12, false, 0, 0, 70, 16, kGold);
        else TextButton(cr, 70, 16, item.label, s, 12, 2);
      });
}

// ---------------------------------------------------------------------------
// Dialogs

void BossKeyWindow() {
  Save("setboss_bg.png", 349, 164, [](cairo_t* cr) {
    DialogBody(cr, 349, 164, "\xE8\x80\x81\xE6\x9D\xBF\xE9\x94\xAE\xE8\xAE\xBE\xE7\xBD\xAE", 26);  // 老板键设置
    Text(cr, "\xE5\xBF\xAB\xE6\x8D\xB7\xE9\x94\xAE\xEF\xBC\x9A", kCjkFace, 13, false, 40, 68, 88, 20, kGold,
         Align::Right);  // 快捷键：
    // The hotkey box's well.
    RoundedRect(cr, 130, 66, 104, 24, 3);
    Source(cr, kInk, 0.9);
    cairo_fill(cr);
    Text(cr, "\xE5\x90\xAF\xE7\x94\xA8\xE8\x80\x81\xE6\x9D\xBF\xE9\x94\xAE", kCjkFace, 12, false, 72, 110, 120, 20,
         kGold, Align::Left);  // 启用老板键
    Text(cr, "\xE6\x8C\x89\xE4\xB8\x8B\xE5\xBF\xAB\xE6\x8D\xB7\xE9\x94\xAE\xE5\x8D\xB3\xE5\x8F\xAF\xE9\x9A\x90\xE8\x97\x8F\xE6\xB8\xB8\xE6\x88\x8F\xE7\xAA\x97\xE5\x8F\xA3",
         kCjkFace, 11, false, 40, 134, 280, 18, kBronze, Align::Left);  // 按下快捷键即可隐藏游戏窗口
  });
  for (int s = 0; s < 2; ++s) {
    Save("set_ok" + std::to_string(s + 1) + ".png", 70, 21,
         [&](cairo_t* cr) { TextButton(cr, 70, 21, "\xE7\xA1\xAE\xE5\xAE\x9A", s, 13); });  // 确定
    Save("set_close" + std::to_string(s + 1) + ".png", 19, 19, [&](cairo_t* cr) {
      GlyphButton(cr, 19, 19, s, true, [](cairo_t* c, Rgb g) { GlyphCross(c, g, 9.5, 9.5, 4); });
    });
  }
}

// The second demo configuration's dialogs: the confirm window (its two labels
// carry the texts) and the server drop-down (a combo box under the current
// server's name).
void ConfirmAndServerWindows() {
  Save("confirm_bg.png", 349, 164, [](cairo_t* cr) {
    DialogBody(cr, 349, 164, "\xE6\x8F\x90\xE7\xA4\xBA", 26);  // 提示
  });
  Save("server_bg.png", 260, 150, [](cairo_t* cr) {
    DialogBody(cr, 260, 150, "\xE9\x80\x89\xE6\x8B\xA9\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8", 26);  // 选择服务器
    // The combo box's well.
    RoundedRect(cr, 18, 70, 224, 26, 3);
    Source(cr, kInk, 0.9);
    cairo_fill(cr);
  });
}

void PluginWindows() {
  auto body = [](cairo_t* cr, const std::string& title) { DialogBody(cr, 356, 238, title, 33); };
  Save("plugin1_bg.png", 356, 238, [&](cairo_t* cr) {
    body(cr, "\xE5\xAE\x89\xE8\xA3\x85\xE6\xB8\xB8\xE6\x88\x8F\xE6\x8F\x92\xE4\xBB\xB6");  // 安装游戏插件
  });
  Save("plugin2_bg.png", 356, 238, [&](cairo_t* cr) {
    body(cr, "\xE6\x8F\x92\xE4\xBB\xB6\xE5\xAE\x89\xE8\xA3\x85\xE4\xB8\xAD");  // 插件安装中
  });
  // The clickable body of the first prompt: text and a large call to action.
  for (int s = 0; s < 3; ++s)
    Save("plugin1_ok" + std::to_string(s + 1) + ".png", 356, 205, [&](cairo_t* cr) {
      Text(cr, "\xE9\xA6\x96\xE6\xAC\xA1\xE8\xBF\x90\xE8\xA1\x8C\xE9\x9C\x80\xE8\xA6\x81\xE5\xAE\x89\xE8\xA3\x85\xE6\xB8\xB8\xE6\x88\x8F\xE6\x8F\x92\xE4\xBB\xB6",
           kCjkFace, 14, false, 0, 30, 356, 24, kGold);  // 首次运行需要安装游戏插件
      Text(cr, "\xE5\xAE\x89\xE8\xA3\x85\xE8\xBF\x87\xE7\xA8\x8B\xE7\xBA\xA6\xE9\x9C\x80\xE4\xB8\x80\xE5\x88\x86\xE9\x92\x9F",
           kCjkFace, 12, false, 0, 56, 356, 20, kBronze);  // 安装过程约需一分钟
      cairo_save(cr);
      cairo_translate(cr, 98, 104);
      TextButton(cr, 160, 40, "\xE7\xAB\x8B\xE5\x8D\xB3\xE5\xAE\x89\xE8\xA3\x85", s, 18, 6);  // 立即安装
      cairo_restore(cr);
    });
  Save("plugin2_close.png", 356, 205, [](cairo_t* cr) {
    Text(cr, "\xE6\xAD\xA3\xE5\x9C\xA8\xE5\xAE\x89\xE8\xA3\x85\xE6\x8F\x92\xE4\xBB\xB6\xEF\xBC\x8C\xE8\xAF\xB7\xE7\xA8\x8D\xE5\x80\x99\xE2\x80\xA6",
         kCjkFace, 14, false, 0, 60, 356, 24, kGold);  // 正在安装插件，请稍候…
    Text(cr, "\xE5\xAE\x89\xE8\xA3\x85\xE5\xAE\x8C\xE6\x88\x90\xE5\x90\x8E\xE7\x82\xB9\xE5\x87\xBB\xE6\xAD\xA4\xE5\xA4\x84\xE5\x85\xB3\xE9\x97\xAD",
         kCjkFace, 12, false, 0, 100, 356, 20, kBronze);  // 安装完成后点击此处关闭
  });
  for (int s = 0; s < 2; ++s)
    Save("plugin_close" + std::to_string(s + 1) + ".png", 23, 23, [&](cairo_t* cr) {
      GlyphButton(cr, 23, 23, s, true, [](cairo_t* c, Rgb g) { GlyphCross(c, g, 11.5, 11.5, 5); });
    });
}

void CopyWindow() {
  Save("copybg.png", 325, 149, [](cairo_t* cr) {
    DialogBody(cr, 325, 149, "\xE6\xAD\xA3\xE5\x9C\xA8\xE5\x87\x86\xE5\xA4\x87\xE6\xB8\xB8\xE6\x88\x8F\xE6\x96\x87\xE4\xBB\xB6", 33);  // 正在准备游戏文件
    Text(cr, "\xE9\xA6\x96\xE6\xAC\xA1\xE5\x90\xAF\xE5\x8A\xA8\xE9\x9C\x80\xE8\xA6\x81\xE5\xA4\x8D\xE5\x88\xB6\xE6\xB8\xB8\xE6\x88\x8F\xE6\x95\xB0\xE6\x8D\xAE\xEF\xBC\x8C\xE8\xAF\xB7\xE7\xA8\x8D\xE5\x80\x99",
         kCjkFace, 12, false, 19, 58, 288, 20, kGold, Align::Left);  // 首次启动需要复制游戏数据，请稍候
    // The groove under the bar.
    RoundedRect(cr, 17, 107, 292, 18, 4);
    Source(cr, kInk, 0.95);
    cairo_fill(cr);
    GoldFrame(cr, 16, 106, 294, 20, 5);
  });
  // The completed part: warm gold with a highlight; the rest: the dark groove.
  Save("copypg1.png", 288, 14, [](cairo_t* cr) {
    RoundedRect(cr, 0, 0, 288, 14, 3);
    VerticalGradient(cr, 0, 14, {{0, kGoldPale}, {0.35, kGoldLight}, {0.6, kGold}, {1, kBronze}});
    cairo_fill(cr);
    for (int x = 6; x < 288; x += 12) {  // a faint ridge pattern
      cairo_rectangle(cr, x, 2, 1, 10);
      Source(cr, kGoldPale, 0.25);
      cairo_fill(cr);
    }
  });
  Save("copypg2.png", 288, 14, [](cairo_t* cr) {
    RoundedRect(cr, 0, 0, 288, 14, 3);
    VerticalGradient(cr, 0, 14, {{0, Hex(0x05070B)}, {1, Hex(0x1A2230)}});
    cairo_fill(cr);
  });
}

// ---------------------------------------------------------------------------
// Main window chrome: a 56-pixel title strip, menu row 24 pixels below its top.

constexpr int kStripHeight = 56;

void StripBase(cairo_t* cr, double w) {
  VerticalGradient(cr, 0, kStripHeight,
                   {{0, Hex(0x3A2A1A)}, {0.4, Hex(0x22180E)}, {0.43, Hex(0x120C06)}, {1, Hex(0x1A1410)}});
  cairo_rectangle(cr, 0, 0, w, kStripHeight);
  cairo_fill(cr);
  Grain(cr, 0, 0, w, kStripHeight, 0.05, uint32_t(w));
  // A bronze rule between the title row and the menu row, and at the bottom.
  cairo_rectangle(cr, 0, 23, w, 1);
  Source(cr, kBronze, 0.8);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, kStripHeight - 1, w, 1);
  Source(cr, kBronze);
  cairo_fill(cr);
}

void MainChrome() {
  Save("bg_top_l.png", 300, kStripHeight, [](cairo_t* cr) {
    StripBase(cr, 300);
    // The game's name in the menu row's left part (the row's left list starts at 150).
    Text(cr, "NIVRA ONLINE", kTitleFace, 15, true, 10, 26, 140, 28, kGoldLight, Align::Left);
  });
  Save("bg_top_m.png", 16, kStripHeight, [](cairo_t* cr) { StripBase(cr, 16); });
  Save("bg_top_r.png", 260, kStripHeight, [](cairo_t* cr) {
    StripBase(cr, 260);
    // A fading ornament under the system buttons.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, 260, 0);
    cairo_pattern_add_color_stop_rgba(pattern, 0, kGold.r, kGold.g, kGold.b, 0);
    cairo_pattern_add_color_stop_rgba(pattern, 1, kGold.r, kGold.g, kGold.b, 0.6);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_rectangle(cr, 0, 22, 260, 1);
    cairo_fill(cr);
  });
  Save("logo.png", 16, 16, [](cairo_t* cr) { Emblem(cr, 8, 8, 7.5, kBronze, Hex(0x3A2A1A)); });
  // System buttons, 27 x 20: tray, minimise, maximise, restore, close.
  const struct {
    const char* name;
    bool danger;
    std::function<void(cairo_t*, Rgb)> glyph;
  } buttons[] = {
      {"tray", false,
       [](cairo_t* c, Rgb g) {
         cairo_rectangle(c, 8.5, 6.5, 10, 8);
         Source(c, g);
         cairo_set_line_width(c, 1.2);
         cairo_stroke(c);
         cairo_move_to(c, 13.5, 8), cairo_line_to(c, 13.5, 12.5);
         cairo_move_to(c, 11, 10.5), cairo_line_to(c, 13.5, 13), cairo_line_to(c, 16, 10.5);
         cairo_stroke(c);
       }},
      {"mini", false,
       [](cairo_t* c, Rgb g) {
         cairo_rectangle(c, 8, 12, 11, 2);
         Source(c, g);
         cairo_fill(c);
       }},
      {"max", false,
       [](cairo_t* c, Rgb g) {
         cairo_rectangle(c, 8.5, 5.5, 10, 9);
         Source(c, g);
         cairo_set_line_width(c, 1.2);
         cairo_stroke(c);
         cairo_rectangle(c, 8.5, 5.5, 10, 2);
         cairo_fill(c);
       }},
      {"restore", false,
       [](cairo_t* c, Rgb g) {
         Source(c, g);
         cairo_set_line_width(c, 1.2);
         cairo_rectangle(c, 10.5, 4.5, 8, 7);
         cairo_stroke(c);
         cairo_rectangle(c, 7.5, 8.5, 8, 7);
         cairo_set_source_rgb(c, 0.16, 0.12, 0.08);
         cairo_fill_preserve(c);
         Source(c, g);
         cairo_stroke(c);
       }},
      {"gameclose", true, [](cairo_t* c, Rgb g) { GlyphCross(c, g, 13.5, 10, 4.2); }},
  };
  for (const auto& button : buttons)
    for (int s = 0; s < 3; ++s)
      Save(std::string(button.name) + "0" + std::to_string(s + 1) + ".png", 27, 20,
           [&](cairo_t* cr) { GlyphButton(cr, 27, 20, s, button.danger, button.glyph); });
}

// Menu-row icons, 22 x 22, normal and hover; the label is drawn by the program.
void MenuRow() {
  auto icon = [](const std::string& name, const std::string& hoverName,
                 const std::function<void(cairo_t*, Rgb)>& glyph) {
    for (int s = 0; s < 2; ++s)
      Save(s == 0 ? name : hoverName, 22, 22, [&](cairo_t* cr) {
        cairo_arc(cr, 11, 11, 10, 0, 2 * kPi);
        VerticalGradient(cr, 1, 21, {{0, s ? Hex(0x5A4326) : Hex(0x3A2A1A)}, {1, Hex(0x120C06)}});
        cairo_fill_preserve(cr);
        Source(cr, s ? kGoldLight : kBronze);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        glyph(cr, s ? kGoldPale : kGold);
      });
  };
  icon("button_im_up.png", "button_im_hover.png", [](cairo_t* c, Rgb g) {  // a speech bubble
    RoundedRect(c, 5, 6, 12, 8, 2.5);
    Source(c, g);
    cairo_fill(c);
    cairo_move_to(c, 8, 13), cairo_line_to(c, 7, 17), cairo_line_to(c, 11, 13);
    cairo_fill(c);
  });
  icon("button_refresh_up.png", "button_refresh_hover.png", [](cairo_t* c, Rgb g) {  // a circular arrow
    Source(c, g);
    cairo_set_line_width(c, 1.8);
    cairo_arc(c, 11, 11, 5.5, 0.3, 1.8 * kPi);
    cairo_stroke(c);
    cairo_move_to(c, 16.5, 9), cairo_line_to(c, 17, 13.5), cairo_line_to(c, 13, 12);
    cairo_fill(c);
  });
  icon("button_web_up.png", "button_web_hover.png", [](cairo_t* c, Rgb g) {  // a globe
    Source(c, g);
    cairo_set_line_width(c, 1.2);
    cairo_arc(c, 11, 11, 6, 0, 2 * kPi);
    cairo_stroke(c);
    cairo_save(c);
    cairo_scale(c, 0.45, 1);
    cairo_arc(c, 11 / 0.45, 11, 6, 0, 2 * kPi);
    cairo_restore(c);
    cairo_stroke(c);
    cairo_move_to(c, 5, 11), cairo_line_to(c, 17, 11);
    cairo_stroke(c);
  });
  icon("button_bbs_up.png", "button_bbs_hover.png", [](cairo_t* c, Rgb g) {  // a scroll with lines
    Source(c, g);
    cairo_rectangle(c, 6, 5, 10, 12);
    cairo_set_line_width(c, 1.2);
    cairo_stroke(c);
    for (double y : {8.5, 11.0, 13.5}) cairo_rectangle(c, 8, y, 6, 1);
    cairo_fill(c);
  });
  icon("BUTTON_BOSS_UP.png", "BUTTON_BOSS_hover.png", [](cairo_t* c, Rgb g) {  // a key
    Source(c, g);
    cairo_set_line_width(c, 1.6);
    cairo_arc(c, 8, 11, 3, 0, 2 * kPi);
    cairo_stroke(c);
    cairo_move_to(c, 11, 11), cairo_line_to(c, 17, 11);
    cairo_move_to(c, 15, 11), cairo_line_to(c, 15, 14);
    cairo_move_to(c, 17, 11), cairo_line_to(c, 17, 13);
    cairo_stroke(c);
  });
  // The second demo configuration's player and server items.
  icon("button_user_up.png", "button_user_hover.png", [](cairo_t* c, Rgb g) {  // a head and shoulders
    Source(c, g);
    cairo_arc(c, 11, 8.5, 3, 0, 2 * kPi);
    cairo_fill(c);
    cairo_arc(c, 11, 18, 6, kPi, 2 * kPi);
    cairo_fill(c);
  });
  icon("button_server_up.png", "button_server_hover.png", [](cairo_t* c, Rgb g) {  // a list with a caret
    Source(c, g);
    for (double y : {6.5, 10.0, 13.5}) cairo_rectangle(c, 5, y, 8, 1.6);
    cairo_fill(c);
    cairo_move_to(c, 14, 9), cairo_line_to(c, 18, 9), cairo_line_to(c, 16, 12.5);
    cairo_fill(c);
  });
  // Behind the labels: a soft dark pill (also the blink's cover).
  Save("blur.png", 24, 22, [](cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 24, 22);
    VerticalGradient(cr, 0, 22, {{0, Hex(0x1A140E)}, {0.5, Hex(0x2A2016)}, {1, Hex(0x1A140E)}}, 0.9);
    cairo_fill(cr);
  });
}

// The IM window's title and close button.
void ImWindow() {
  Save("im_bg.png", 440, 28, [](cairo_t* cr) {
    VerticalGradient(cr, 0, 28, {{0, Hex(0x3A2A1A)}, {1, Hex(0x160F08)}});
    cairo_rectangle(cr, 0, 0, 440, 28);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 27, 440, 1);
    Source(cr, kBronze);
    cairo_fill(cr);
    Emblem(cr, 14, 14, 8, kBronze, Hex(0x3A2A1A));
  });
  for (int s = 0; s < 2; ++s)
    Save(s == 0 ? "im_close.png" : "im_closehover.png", 18, 18, [&](cairo_t* cr) {
      GlyphButton(cr, 18, 18, s, true, [](cairo_t* c, Rgb g) { GlyphCross(c, g, 9, 9, 3.8); });
    });
}

// ---------------------------------------------------------------------------
// The loading animation: 24 frames of a turning rune ring, 96 x 96, as a GIF
// with one transparent colour (resource name "IDR_LOADING").

constexpr int kLoadingSize = 96, kLoadingFrames = 24;

void PaintLoadingFrame(cairo_t* cr, int frame) {
  double cx = kLoadingSize / 2.0, cy = kLoadingSize / 2.0;
  double turn = frame * 2 * kPi / kLoadingFrames;
  // Twelve beads, the leading one brightest, the trail fading.
  for (int i = 0; i < 12; ++i) {
    double a = turn + i * 2 * kPi / 12;
    double fade = double((i + 12 - 0) % 12) / 11.0;
    double r = 3.0 + 3.5 * fade;
    Rgb c = fade > 0.9 ? kGoldPale : fade > 0.5 ? kGoldLight : kBronze;
    cairo_arc(cr, cx + 36 * std::cos(a), cy + 36 * std::sin(a), r, 0, 2 * kPi);
    Source(cr, c);
    cairo_fill(cr);
  }
  // The emblem turns the other way, slowly.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -turn / 3);
  Emblem(cr, 0, 0, 20, kBronze, Hex(0x3A2A1A));
  cairo_restore(cr);
}

void LoadingAnimation() {
  // Palette: index 0 is transparent, then a ramp from ink through bronze and gold to pale gold.
  std::vector<GifColorType> colours(256);
  colours[0] = {0, 0, 0};
  for (int i = 1; i < 256; ++i) {
    double t = (i - 1) / 254.0;
    Rgb a = t < 0.5 ? kInk : kGold, b = t < 0.5 ? kGold : kGoldPale;
    double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
    colours[size_t(i)] = {uint8_t(255 * (a.r + (b.r - a.r) * u)), uint8_t(255 * (a.g + (b.g - a.g) * u)),
                          uint8_t(255 * (a.b + (b.b - a.b) * u))};
  }
  auto nearest = [&colours](uint8_t r, uint8_t g, uint8_t b) {
    int best = 1, bestDistance = 1 << 30;
    for (int i = 1; i < 256; ++i) {
      int dr = colours[size_t(i)].Red - r, dg = colours[size_t(i)].Green - g, db = colours[size_t(i)].Blue - b;
      int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
      if (d < bestDistance) bestDistance = d, best = i;
    }
    return uint8_t(best);
  };
  std::string path = (gFolder / "IDR_LOADING").string();
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (gif == nullptr) {
    std::fprintf(stderr, "nivra-skin-painter: cannot write %s\n", path.c_str());
    ++gFailures;
    return;
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, kLoadingSize, kLoadingSize, 8, 0, map);
  // Loop forever (NETSCAPE2.0 application extension).
  const unsigned char loop[] = {1, 0, 0};
  EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
  EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
  EGifPutExtensionBlock(gif, 3, loop);
  EGifPutExtensionTrailer(gif);
  std::vector<GifByteType> pixels(size_t(kLoadingSize) * kLoadingSize);
  for (int frame = 0; frame < kLoadingFrames; ++frame) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLoadingSize, kLoadingSize);
    cairo_t* cr = cairo_create(surface);
    PaintLoadingFrame(cr, frame);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kLoadingSize; ++y)
      for (int x = 0; x < kLoadingSize; ++x) {
        uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        uint32_t a = p >> 24;
        GifByteType index = 0;
        if (a >= 128) index = nearest(uint8_t(((p >> 16) & 0xFF) * 255 / a), uint8_t(((p >> 8) & 0xFF) * 255 / a),
                                      uint8_t((p & 0xFF) * 255 / a));
        pixels[size_t(y) * kLoadingSize + size_t(x)] = index;
      }
    cairo_surface_destroy(surface);
    // 80 ms a frame, restore to the background between frames, colour 0 transparent.
    GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 8, 0};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, kLoadingSize, kLoadingSize, false, nullptr);
    for (int y = 0; y < kLoadingSize; ++y) EGifPutLine(gif, pixels.data() + size_t(y) * kLoadingSize, kLoadingSize);
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) {
    std::fprintf(stderr, "nivra-skin-painter: cannot finish %s\n", path.c_str());
    ++gFailures;
  }
}

}  // namespace

// fontconfig keeps its caches to the end of the process; the leak checker of
// sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nivra-skin-painter OUTPUT_FOLDER\n");
    return 2;
  }
  gFolder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(gFolder, error);
  Save("bg.png", 1022, 610, LauncherBackground);
  LauncherButtons();
  BossKeyWindow();
  ConfirmAndServerWindows();
  PluginWindows();
  CopyWindow();
  MainChrome();
  MenuRow();
  ImWindow();
  LoadingAnimation();
  return gFailures == 0 ? 0 : 1;
}
