#include <cairo.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Screenshot.h"
#include "UiTestSupport.h"

namespace Nivra::UiTest {
namespace {

std::vector<uint8_t> EncodePng(const Surface& surface) {
  std::vector<uint8_t> bytes;
  cairo_surface_write_to_png_stream(
      surface.Native(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

// A 2 x 2 picture: red, green / blue, white.
std::vector<uint8_t> QuadrantPng() {
  Surface surface(2, 2);
  DeviceContext dc(&surface, {0, 0}, {0, 0, 2, 2});
  FillRectangle(&dc, {0, 0, 1, 1}, OpaqueColor(0xFF0000));
  FillRectangle(&dc, {1, 0, 2, 1}, OpaqueColor(0x00FF00));
  FillRectangle(&dc, {0, 1, 1, 2}, OpaqueColor(0x0000FF));
  FillRectangle(&dc, {1, 1, 2, 2}, OpaqueColor(0xFFFFFF));
  return EncodePng(surface);
}

// Two 4 x 4 frames: all red, then a blue 2 x 2 patch at (2, 2) kept over the first.
std::vector<uint8_t> TwoFrameGif() {
  std::vector<uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, [](GifFileType* file, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(file->UserData);
    out->insert(out->end(), data, data + length);
    return length;
  }, &error);
  GifColorType colors[2] = {{255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 4, 4, 1, 0, map);
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
  GifPixelType red[4] = {0, 0, 0, 0};
  for (int row = 0; row < 4; ++row) EGifPutLine(gif, red, 4);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
  EGifPutImageDesc(gif, 2, 2, 2, 2, false, nullptr);
  GifPixelType blue[2] = {1, 1};
  for (int row = 0; row < 2; ++row) EGifPutLine(gif, blue, 2);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

struct Ink {
  int count = 0;
  Rect bounds;
};

Ink InkIn(const Surface& surface, const Rect& area) {
  Ink ink;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x)
      if (surface.GetPixel(x, y) >> 24) {
        ++ink.count;
        ink.bounds = UnionRects(ink.bounds, {x, y, x + 1, y + 1});
      }
  return ink;
}

class GraphicsTest : public UiFixture {};

TEST_F(GraphicsTest, APngDrawnScaledLandsOnTheExpectedPixels) {
  auto png = QuadrantPng();
  std::unique_ptr<Image> image(Image::Decode(png.data(), png.size()));
  ASSERT_FALSE(image->IsEmpty());
  EXPECT_EQ(image->Width(), 2);
  Surface target(120, 120);
  DeviceContext dc(&target, {0, 0}, {0, 0, 120, 120});
  DrawImage(&dc, image.get(), {10, 10, 110, 110});
  struct Case {
    Point at;
    Color color;
  } cases[] = {{{30, 30}, 0xFFFF0000}, {{90, 30}, 0xFF00FF00}, {{30, 90}, 0xFF0000FF},
               {{90, 90}, 0xFFFFFFFF}, {{5, 5}, 0},          {{115, 60}, 0}};
  for (const Case& c : cases) EXPECT_EQ(target.GetPixel(c.at.x, c.at.y), c.color) << c.at.x << "," << c.at.y;
}

TEST_F(GraphicsTest, UndecodableBytesGiveAnEmptyImageThatDrawsNothing) {
  const char junk[] = "not a picture at all";
  std::unique_ptr<Image> image(Image::Decode(junk, sizeof(junk)));
  EXPECT_TRUE(image->IsEmpty());
  auto png = QuadrantPng();
  std::unique_ptr<Image> cut(Image::Decode(png.data(), png.size() / 2));
  EXPECT_TRUE(cut->IsEmpty());
  Surface target(10, 10);
  DeviceContext dc(&target, {0, 0}, {0, 0, 10, 10});
  DrawImage(&dc, image.get(), {0, 0, 10, 10});
  EXPECT_EQ(InkIn(target, {0, 0, 10, 10}).count, 0);
}

TEST_F(GraphicsTest, SourceRectanglesDrawUnscaledSideBySide) {
  Surface done(288, 10), rest(288, 10);
  done.Fill(OpaqueColor(0x00FF00));
  rest.Fill(OpaqueColor(0xFF0000));
  std::unique_ptr<Image> doneImage(Image::FromSurface(done)), restImage(Image::FromSurface(rest));
  Surface bar(288, 10);
  DeviceContext dc(&bar, {0, 0}, {0, 0, 288, 10});
  int32_t filled = int32_t(288 * 0.5f);
  DrawImagePart(&dc, doneImage.get(), 0, 0, {0, 0, filled, 10});
  DrawImagePart(&dc, restImage.get(), filled, 0, {filled, 0, 288, 10});
  EXPECT_EQ(bar.GetPixel(0, 5), 0xFF00FF00u);
  EXPECT_EQ(bar.GetPixel(143, 5), 0xFF00FF00u);
  EXPECT_EQ(bar.GetPixel(144, 5), 0xFFFF0000u);
  EXPECT_EQ(bar.GetPixel(287, 5), 0xFFFF0000u);
}

TEST_F(GraphicsTest, GifFramesAreCountedAndComposed) {
  auto gif = TwoFrameGif();
  std::unique_ptr<Image> image(Image::Decode(gif.data(), gif.size()));
  ASSERT_FALSE(image->IsEmpty());
  EXPECT_EQ(image->FrameCount(), 2);
  EXPECT_EQ(image->FrameDelay(1), 100);
  EXPECT_EQ(image->Frame()->GetPixel(3, 3), 0xFFFF0000u);
  ASSERT_TRUE(image->SelectFrame(1));
  EXPECT_FALSE(image->SelectFrame(2));
  EXPECT_EQ(image->Frame()->GetPixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(image->Frame()->GetPixel(0, 0), 0xFFFF0000u);
}

TEST_F(GraphicsTest, TextDrawsInkInsideItsRectangleOnly) {
  struct Case {
    const char16_t* face;
    const char16_t* text;
  } cases[] = {{u"黑体", u"是否确定退出微端？"}, {u"Arial", u"Hello, launcher"}, {u"", u"VIP专线"},
               {u"No Such Face", u"混合 text"}};
  for (const Case& c : cases) {
    Surface target(300, 60);
    DeviceContext dc(&target, {0, 0}, {0, 0, 300, 60});
    Font font(c.face, -16);
    SelectFont(&dc, &font);
    SetTextColor(&dc, 0x202020);
    SetBkMode(&dc, TRANSPARENT);
    Rect rect{20, 10, 280, 50};
    DrawText(&dc, c.text, -1, &rect, DT_LEFT | DT_WORDBREAK);
    Ink inside = InkIn(target, rect);
    EXPECT_GT(inside.count, 30) << int(&c - cases);
    EXPECT_EQ(InkIn(target, {0, 0, 300, 60}).count, inside.count) << int(&c - cases);
  }
}

TEST_F(GraphicsTest, TextAlignmentAndWordBreaking) {
  Font font(u"黑体", -14);
  struct Case {
    uint32_t format;
    int32_t expectedLeft, expectedRight;  // ink edges, -1 for "not near this edge"
  } cases[] = {{DT_LEFT, 10, -1}, {DT_RIGHT, -1, 290}, {DT_CENTER, -1, -1}};
  for (const Case& c : cases) {
    Surface target(300, 40);
    DeviceContext dc(&target, {0, 0}, {0, 0, 300, 40});
    DrawTextIn(&dc, u"50%", {10, 5, 290, 35}, c.format | DT_WORDBREAK, font, OpaqueColor(0xFFFFFF));
    Ink ink = InkIn(target, {0, 0, 300, 40});
    ASSERT_GT(ink.count, 0);
    if (c.expectedLeft >= 0) {
      EXPECT_LE(std::abs(ink.bounds.left - c.expectedLeft), 3);
    }
    if (c.expectedRight >= 0) {
      EXPECT_LE(std::abs(ink.bounds.right - c.expectedRight), 3);
    }
    if (c.format == DT_CENTER) {
      EXPECT_LE(std::abs((ink.bounds.left + ink.bounds.right) / 2 - 150), 3);
    }
  }
  Surface target(120, 200);
  DeviceContext dc(&target, {0, 0}, {0, 0, 120, 200});
  Rect narrow{0, 0, 120, 200};
  int32_t height = DrawTextIn(&dc, u"设置的老板键太简单，请至少使用Ctrl，Alt或Shift中的一个键", narrow,
                              DT_LEFT | DT_WORDBREAK, font, OpaqueColor(0x000000));
  EXPECT_GT(height, 3 * 14);
  EXPECT_EQ(InkIn(target, {0, 0, 120, 200}).bounds.right <= 120, true);
}

TEST_F(GraphicsTest, ALayeredWindowsTransparentPixelsStayTransparentOnTheScreenshot) {
  WindowHandle layered = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 300}, nullptr, WS_EX_LAYERED);
  ASSERT_TRUE(ShowLayeredPicture(layered, {100, 100}, {200, 200}, [](DeviceContext* memory) {
    FillRectangle(memory, {0, 0, 100, 200}, OpaqueColor(0xFF0000));
    FillRectangle(memory, {100, 0, 200, 100}, 0x800000FF);  // half-transparent blue
  }));

  auto shot = CaptureScreen();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->GetPixel(150, 150), 0xFFFF0000u);
  EXPECT_EQ(shot->GetPixel(250, 250), OpaqueColor(kDesktopColor));
  Color mixed = shot->GetPixel(250, 150);
  EXPECT_NEAR(int(mixed & 0xFF), (0xFF + (kDesktopColor & 0xFF)) / 2, 3);
  auto window = CaptureWindow(layered);
  EXPECT_EQ(window->GetPixel(150, 150) >> 24, 0u);
}

TEST_F(GraphicsTest, ScreenshotsComposeChildrenInZOrderAndSaveAsPng) {
  WindowHandle top = Make(WS_POPUP | WS_VISIBLE, {50, 50, 250, 150});
  WindowHandle child = Make(WS_CHILD | WS_VISIBLE, {10, 10, 60, 60}, top);
  gHooks[child] = [](WindowHandle w, uint32_t message, WParam, LParam) -> std::optional<LResult> {
    if (message != WM_PAINT) return std::nullopt;
    PaintInfo paint;
    DeviceContext* dc = BeginPaint(w, &paint);
    FillSolidRect(dc, {0, 0, 50, 50}, 0x00FF00);
    EndPaint(w, &paint);
    return 0;
  };
  WindowHandle above = Make(WS_POPUP | WS_VISIBLE, {80, 80, 90, 90});
  auto shot = CaptureScreen();
  EXPECT_EQ(shot->GetPixel(70, 70), 0xFF00FF00u);   // the child over its parent
  EXPECT_EQ(shot->GetPixel(85, 85), 0xFFFFFFFFu);   // the window above covers the child
  EXPECT_EQ(shot->GetPixel(200, 100), 0xFFFFFFFFu); // the parent's erased background
  EXPECT_EQ(shot->GetPixel(10, 10), OpaqueColor(kDesktopColor));
  ShowWindow(above, SW_HIDE);
  std::string folder = ::testing::TempDir() + "ui-shots-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  std::u16string path;
  for (char c : folder + "/window.png") path += char16_t(c);
  ASSERT_TRUE(SaveWindowScreenshot(top, path.c_str()));
  std::ifstream file(folder + "/window.png", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::unique_ptr<Image> saved(Image::Decode(bytes.data(), bytes.size()));
  EXPECT_EQ(saved->Width(), 200);
  EXPECT_EQ(saved->Frame()->GetPixel(30, 30), 0xFF00FF00u);
  std::filesystem::remove_all(folder);
}

TEST_F(GraphicsTest, TheScreenshotSettingSavesAtTheChosenMoments) {
  std::string folder = ::testing::TempDir() + "ui-auto-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  setenv("NIVRA_SCREENSHOT_DIR", folder.c_str(), 1);
  setenv("NIVRA_SCREENSHOT_AT", "show,quit", 1);
  ReloadScreenshotSettings();
  Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 200, 200}, nullptr, 0, u"Screenshot");
  Drain();
  PostQuitMessage(0);
  Drain();
  unsetenv("NIVRA_SCREENSHOT_DIR");
  unsetenv("NIVRA_SCREENSHOT_AT");
  ReloadScreenshotSettings();
  EXPECT_TRUE(std::filesystem::exists(folder + "/screen-0001-show.png"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/screen-0002-quit.png"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace Nivra::UiTest
