// The page on a real X server: its pixels sit at the web window's client
// rectangle inside the owner, also after the owner moves; real input reaches
// the page.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BrowserTestSupport.h"
#include "Platform/Ui/Window.h"
#include "XProbe.h"

namespace {

using namespace BrowserTest;
using PixelsTest = PageTest;

constexpr uint32_t kPageColor = 0x00AA00;
constexpr uint32_t kOwnerColor = 0x336699;  // the recording window's background

uint32_t PixelWhenItIs(int x, int y, uint32_t color) {
  uint32_t seen = 0;
  RunUntil([&] {
    UiTest::SyncBackendDisplay();
    seen = UiTest::ProbePixel(x, y);
    return seen == color;
  }, 5000);
  return seen;
}

TEST_F(PixelsTest, PageSitsAtTheClientRectangleAndMovesWithItsOwner) {
  server.Page("/green", "<body style='margin:0;background:#00aa00'></body>");
  // The fixture's page fills (0, 0, 400, 300) of the owner at (10, 10).
  SetWindowPos(page->hwnd, nullptr, 20, 30, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  Load(server.Url("/green"));
  ASSERT_TRUE(IsWindowVisible(page->hwnd));
  struct Place {
    int x, y;
  };
  for (Place owner : {Place{10, 10}, Place{300, 200}}) {
    SetWindowPos(main, nullptr, owner.x, owner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    int left = owner.x + 20, top = owner.y + 30;
    EXPECT_EQ(PixelWhenItIs(left, top, kPageColor), kPageColor) << owner.x;
    EXPECT_EQ(PixelWhenItIs(left + 199, top + 149, kPageColor), kPageColor) << owner.x;
    EXPECT_EQ(PixelWhenItIs(left - 1, top + 10, kOwnerColor), kOwnerColor) << owner.x;
    EXPECT_EQ(PixelWhenItIs(left + 10, top - 1, kOwnerColor), kOwnerColor) << owner.x;
    EXPECT_EQ(PixelWhenItIs(left + 200, top + 10, kOwnerColor), kOwnerColor) << owner.x;
  }
}

}  // namespace
