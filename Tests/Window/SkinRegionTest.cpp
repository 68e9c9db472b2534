// Region data built from a picture's alpha, and `nivra-tool resources region`.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Common/MemoryBuffer.h"
#include "Common/Utf8Text.h"
#include "Platform/ProgramResources.h"
#include "Platform/Ui/Region.h"
#include "Platform/Ui/RegionData.h"
#include "SkinTestSupport.h"

namespace Nivra::SkinTest {
namespace {

// A 10 x 6 picture: rows 0-1 inside over x 2..7, rows 2-3 inside over x 0..2
// and 5..9, rows 4-5 fully transparent.
std::unique_ptr<Surface> Shape() {
  auto surface = std::make_unique<Surface>(10, 6);
  Surface a(6, 2), b(3, 2), c(5, 2);
  a.Fill(0xFF00FF00), b.Fill(0x80FF0000), c.Fill(0x01000000);
  surface->CopyFrom(a, 2, 0), surface->CopyFrom(b, 0, 2), surface->CopyFrom(c, 5, 2);
  return surface;
}

uint32_t At(const std::vector<uint8_t>& bytes, size_t index) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + index * 4, 4);
  return value;
}

class RegionTest : public FolderFixture {};

TEST_F(RegionTest, BandsOfRunsWithTheirBounds) {
  std::unique_ptr<Image> picture(Image::FromSurface(*Shape()));
  std::vector<uint8_t> bytes = RegionDataFromAlpha(*picture);
  ASSERT_EQ(bytes.size(), 32u + 3 * 16);
  const uint32_t header[8] = {32, 1, 3, 48, 0, 0, 10, 4};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(At(bytes, i), header[i]) << i;
  const uint32_t rects[12] = {2, 0, 8, 2, 0, 2, 3, 4, 5, 2, 10, 4};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(At(bytes, 8 + i), rects[i]) << i;
  std::unique_ptr<Region> region(Region::FromRegionData(bytes.data(), bytes.size()));
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->Contains({2, 0}));
  EXPECT_FALSE(region->Contains({1, 0}));
  EXPECT_FALSE(region->Contains({4, 3}));
  EXPECT_FALSE(region->Contains({4, 5}));
  Surface empty(4, 4);
  std::unique_ptr<Image> clear(Image::FromSurface(empty));
  EXPECT_EQ(RegionDataFromAlpha(*clear).size(), 32u);
  EXPECT_TRUE(RegionDataFromAlpha(Image()).empty());
}

int RunTool(const std::string& arguments) {
  std::string command = std::string(NIVRA_TOOL_PATH) + " resources " + arguments + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RegionTest, ToolStoresTheRegionAsAResource) {
  ASSERT_TRUE(Shape()->SavePng("shape.png"));
  ASSERT_EQ(std::system("cp /bin/true launcher"), 0);
  EXPECT_EQ(RunTool("region shape.png bg.rgn launcher"), 0);
  MemoryBuffer stored;
  ASSERT_TRUE(LoadResourceDataFromFile(u"launcher", u"BG.RGN", stored));
  std::unique_ptr<Region> region(Region::FromRegionData(stored.Data(), size_t(stored.Size())));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->Rects().size(), 3u);
  EXPECT_TRUE(region->Contains({9, 3}));
  // Not a picture, a missing picture and a wrong command line are refused.
  FILE* file = std::fopen("text.png", "wb");
  std::fputs("not a picture", file);
  std::fclose(file);
  EXPECT_EQ(RunTool("region text.png other.rgn launcher"), 1);
  EXPECT_EQ(RunTool("region gone.png other.rgn launcher"), 1);
  EXPECT_EQ(RunTool("region shape.png other.rgn"), 2);
  EXPECT_FALSE(LoadResourceDataFromFile(u"launcher", u"other.rgn", stored));
}

}  // namespace
}  // namespace Nivra::SkinTest
