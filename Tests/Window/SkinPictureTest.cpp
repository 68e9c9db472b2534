// Pictures by name (resources, else the current folder), BMP pictures and icons.
#include <cstdio>
#include <string>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/Utf8Text.h"
#include "Platform/Ui/BmpImage.h"
#include "Platform/Ui/WindowIcon.h"
#include "SkinTestSupport.h"
#include "Window/SkinPicture.h"

namespace Nivra::SkinTest {
namespace {

std::vector<std::string> gLines;
int Capture(Text text, void*, int) {
  gLines.push_back(ToUtf8(text));
  return 1;
}

void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::string& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }

// A bitmap-info header for w x h at the given depth.
std::string InfoHeader(int32_t w, int32_t h, uint16_t bits, uint32_t colors = 0) {
  std::string b;
  Put32(b, 40), Put32(b, uint32_t(w)), Put32(b, uint32_t(h)), Put16(b, 1), Put16(b, bits);
  Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, colors), Put32(b, 0);
  return b;
}

std::string BmpFile(const std::string& dib, uint32_t pixelOffset) {
  std::string b = "BM";
  Put32(b, uint32_t(14 + dib.size())), Put32(b, 0), Put32(b, pixelOffset);
  return b + dib;
}

class PictureTest : public FolderFixture {};

TEST_F(PictureTest, CurrentFolderFileIsTheFallbackAndAMissingNameIsLogged) {
  WritePicture("logo.png", 3, 2, 0xFF112233);
  Image* found = LoadSkinPicture(u"logo.png");
  EXPECT_EQ(found->Width(), 3);
  EXPECT_EQ(found->Frame()->GetPixel(1, 1), 0xFF112233u);
  delete found;
  gLines.clear();
  auto saved = gEngineCore->messageSink;
  gEngineCore->messageSink = Capture;
  Image* missing = LoadSkinPicture(u"gone.png");
  EXPECT_EQ(LoadSkinPictureOrNull(u"gone.png"), nullptr);
  EXPECT_EQ(LoadSkinPictureOrNull(u""), nullptr);
  gEngineCore->messageSink = saved;
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->IsEmpty());
  delete missing;
  int logged = 0;  // the empty name is not logged
  for (const std::string& line : gLines) logged += line.find("[MC] Picture gone.png not found") != std::string::npos;
  EXPECT_EQ(logged, 2);
  EXPECT_EQ(ToUtf8(NumberedResourceName(101).Buffer()), "#101");
}

TEST_F(PictureTest, BmpDepthsAndRowOrder) {
  // 24 bits, bottom-up 2 x 2: rows are stored last row first, padded to 4 bytes.
  std::string pixels24 = std::string("\x00\x00\xFF" "\x00\xFF\x00" "\x00\x00", 8) +  // bottom: red, green
                         std::string("\xFF\x00\x00" "\xFF\xFF\xFF" "\x00\x00", 8);   // top: blue, white
  std::unique_ptr<Image> a(DecodeBmp(BmpFile(InfoHeader(2, 2, 24) + pixels24, 54).data(), 54 + 16));
  ASSERT_FALSE(a->IsEmpty());
  EXPECT_EQ(a->Frame()->GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(a->Frame()->GetPixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(a->Frame()->GetPixel(0, 1), 0xFFFF0000u);
  EXPECT_EQ(a->Frame()->GetPixel(1, 1), 0xFF00FF00u);
  // 8 bits with a two-colour palette, top-down 3 x 1.
  std::string palette = std::string("\x00\x00\x00\x00" "\x00\x80\xFF\x00", 8);
  std::string dib8 = InfoHeader(3, -1, 8, 2) + palette + std::string("\x01\x00\x01\x00", 4);
  std::string file8 = BmpFile(dib8, 54 + 8);
  std::unique_ptr<Image> b(DecodeBmp(file8.data(), file8.size()));
  ASSERT_FALSE(b->IsEmpty());
  EXPECT_EQ(b->Frame()->GetPixel(0, 0), 0xFFFF8000u);
  EXPECT_EQ(b->Frame()->GetPixel(1, 0), 0xFF000000u);
  // Truncated pixels, a bad depth and a compressed bitmap are refused.
  std::string shortFile = BmpFile(InfoHeader(2, 2, 24) + pixels24.substr(0, 10), 54);
  EXPECT_TRUE(std::unique_ptr<Image>(DecodeBmp(shortFile.data(), shortFile.size()))->IsEmpty());
  std::string badDepth = BmpFile(InfoHeader(2, 2, 7) + pixels24, 54);
  EXPECT_TRUE(std::unique_ptr<Image>(DecodeBmp(badDepth.data(), badDepth.size()))->IsEmpty());
  std::string huge = BmpFile(InfoHeader(1 << 20, 1 << 20, 24) + pixels24, 54);
  EXPECT_TRUE(std::unique_ptr<Image>(DecodeBmp(huge.data(), huge.size()))->IsEmpty());
  // A skin picture in BMP form loads through the same name lookup.
  FILE* file = fopen("menu.bmp", "wb");
  std::string bytes = BmpFile(InfoHeader(2, 2, 24) + pixels24, 54);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  std::unique_ptr<Image> c(LoadSkinPicture(u"menu.bmp"));
  EXPECT_EQ(c->Width(), 2);
}

TEST_F(PictureTest, IconFilesWithPngOrBitmapEntriesAndPlainPng) {
  WritePicture("big.png", 48, 48, 0xFF3366CC);
  FILE* file = fopen("big.png", "rb");
  std::string png;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) png.append(chunk, n);
  fclose(file);
  // 16 x 16 32-bit bitmap entry (with its mask) and a 48 x 48 PNG entry: the bigger wins.
  std::string dib = InfoHeader(16, 32, 32);
  for (int i = 0; i < 256; ++i) dib += std::string("\x10\x20\x30\x80", 4);
  dib += std::string(16 * 4, '\0');
  std::string ico;
  Put16(ico, 0), Put16(ico, 1), Put16(ico, 2);
  uint32_t offset = 6 + 32;
  ico += std::string("\x10\x10\x00\x00\x01\x00\x20\x00", 8), Put32(ico, uint32_t(dib.size())), Put32(ico, offset);
  ico += std::string("\x30\x30\x00\x00\x01\x00\x20\x00", 8), Put32(ico, uint32_t(png.size())),
      Put32(ico, offset + uint32_t(dib.size()));
  ico += dib + png;
  std::unique_ptr<Image> icon(DecodeIcon(ico.data(), ico.size()));
  EXPECT_EQ(icon->Width(), 48);
  std::unique_ptr<Image> plain(DecodeIcon(png.data(), png.size()));
  EXPECT_EQ(plain->Width(), 48);
  // Only the bitmap entry: 16 x 16 with its alpha kept.
  std::string one;
  Put16(one, 0), Put16(one, 1), Put16(one, 1);
  one += std::string("\x10\x10\x00\x00\x01\x00\x20\x00", 8), Put32(one, uint32_t(dib.size())), Put32(one, 22);
  one += dib;
  std::unique_ptr<Image> small(DecodeIcon(one.data(), one.size()));
  ASSERT_EQ(small->Width(), 16);
  EXPECT_EQ(small->Height(), 16);
  EXPECT_EQ(small->Frame()->GetPixel(3, 3) >> 24, 0x80u);
  // An entry pointing past the end is skipped.
  std::string broken = one;
  broken[18] = '\x7F';
  EXPECT_TRUE(std::unique_ptr<Image>(DecodeIcon(broken.data(), broken.size()))->IsEmpty());
}

TEST_F(PictureTest, WindowAndClassIcons) {
  WindowClass windowClass;
  windowClass.name = u"SkinIconClass";
  windowClass.procedure = DefWindowProc;
  RegisterClass(windowClass);
  WindowHandle window = CreateWindowEx(0, u"SkinIconClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
  EXPECT_EQ(GetShownIcon(window), nullptr);
  auto classIcon = std::shared_ptr<const Image>(new Image());
  SetClassIcon(u"SkinIconClass", classIcon);
  EXPECT_EQ(GetShownIcon(window), classIcon);
  auto big = std::shared_ptr<const Image>(new Image());
  EXPECT_EQ(SetWindowIcon(window, ICON_BIG, big), nullptr);
  EXPECT_EQ(GetShownIcon(window), big);
  EXPECT_EQ(GetWindowIcon(window, ICON_SMALL), nullptr);
  DestroyWindow(window);
  EXPECT_EQ(GetWindowIcon(window, ICON_BIG), nullptr);
}

}  // namespace
}  // namespace Nivra::SkinTest
