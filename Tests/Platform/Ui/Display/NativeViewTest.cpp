// Native views on the gtk backend: kept at the client rectangle, clipped by
// their ancestors, stacked in attach order, moved between top-level windows
// without being made again, and detached when their window goes.
#include <gtk/gtk.h>

#include "DisplayTestSupport.h"
#include "Platform/Ui/NativeView.h"

namespace Nivra::UiTest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x10C020, kRed = 0xE01010, kGrey = 0x808080;

// A view that paints one colour and counts its destruction.
struct ColorView {
  explicit ColorView(uint32_t rgb) : color(rgb) {
    widget = gtk_drawing_area_new();
    g_object_ref_sink(widget);
    g_signal_connect(widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
                       uint32_t c = static_cast<ColorView*>(data)->color;
                       cairo_set_source_rgb(cr, (c >> 16 & 255) / 255.0, (c >> 8 & 255) / 255.0, (c & 255) / 255.0);
                       cairo_paint(cr);
                       return TRUE;
                     }), this);
    g_signal_connect(widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                       static_cast<ColorView*>(data)->destroyed++;
                     }), this);
  }
  ~ColorView() {
    g_signal_handlers_disconnect_by_data(widget, this);
    g_object_unref(widget);
  }
  GtkWidget* widget;
  uint32_t color;
  int destroyed = 0;
};

using NativeViewTest = DisplayFixture;

TEST_F(NativeViewTest, ViewSitsAtTheClientRectangleAndFollowsItsWindow) {
  ASSERT_TRUE(NativeViewsExist());
  WindowHandle host = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
  WindowHandle page = Solid(kGrey, WS_CHILD | WS_VISIBLE, {10, 10, 210, 160}, host);
  ColorView view(kGreen);
  ASSERT_TRUE(AttachNativeView(page, view.widget));
  EXPECT_EQ(GetNativeView(page), view.widget);
  EXPECT_EQ(PixelAfterPumping(110, 110, kGreen), kGreen);
  EXPECT_EQ(ScreenPixel(309, 259), kGreen);
  EXPECT_EQ(ScreenPixel(109, 109), kWhite);
  EXPECT_EQ(ScreenPixel(310, 260), kWhite);

  // The owner moves; the view goes with it. The window moves inside its owner.
  SetWindowPos(host, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(PixelAfterPumping(210, 160, kGreen), kGreen);
  EXPECT_EQ(ScreenPixel(209, 159), kWhite);
  SetWindowPos(page, nullptr, 50, 20, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(PixelAfterPumping(250, 170, kGreen), kGreen);
  EXPECT_EQ(PixelAfterPumping(349, 269, kGreen), kGreen);
  EXPECT_EQ(PixelAfterPumping(350, 270, kWhite), kWhite);

  // Clipped by the owner's client area where it reaches past it.
  SetWindowPos(page, nullptr, 350, 10, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(PixelAfterPumping(599, 170, kGreen), kGreen);
  EXPECT_EQ(ScreenPixel(600, 170), kRootColor);

  ShowWindow(page, SW_HIDE);
  EXPECT_EQ(PixelAfterPumping(590, 170, kWhite), kWhite);
  ShowWindow(page, SW_SHOWNA);
  EXPECT_EQ(PixelAfterPumping(590, 170, kGreen), kGreen);

  DestroyWindow(page);
  EXPECT_EQ(GetNativeView(page), nullptr);
  EXPECT_EQ(PixelAfterPumping(590, 170, kWhite), kWhite);
  EXPECT_EQ(view.destroyed, 0);  // the caller still owns it
}

TEST_F(NativeViewTest, LaterViewLiesAboveAndViewsMoveBetweenTopLevelWindowsWithoutBeingMadeAgain) {
  WindowHandle first = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
  WindowHandle second = Solid(kWhite, WS_POPUP | WS_VISIBLE, {600, 100, 1000, 400});
  WindowHandle page = Solid(kGrey, WS_CHILD | WS_VISIBLE, {0, 0, 200, 200}, first);
  WindowHandle game = Solid(kGrey, WS_CHILD | WS_VISIBLE, {100, 100, 300, 300}, first);
  ColorView pageView(kGreen), gameView(kRed);
  ASSERT_TRUE(AttachNativeView(page, pageView.widget));
  ASSERT_TRUE(AttachNativeView(game, gameView.widget));
  EXPECT_EQ(PixelAfterPumping(150, 150, kGreen), kGreen);
  EXPECT_EQ(PixelAfterPumping(250, 250, kRed), kRed);  // the overlap shows the later view

  SetParent(page, second);
  EXPECT_EQ(PixelAfterPumping(650, 150, kGreen), kGreen);
  EXPECT_EQ(PixelAfterPumping(150, 150, kWhite), kWhite);
  EXPECT_EQ(PixelAfterPumping(250, 250, kRed), kRed);
  EXPECT_EQ(pageView.destroyed, 0);
  EXPECT_EQ(GetNativeView(page), pageView.widget);

  // Back again: still below the later view where they overlap.
  SetParent(page, first);
  EXPECT_EQ(PixelAfterPumping(150, 150, kGreen), kGreen);
  EXPECT_EQ(PixelAfterPumping(250, 250, kRed), kRed);
  EXPECT_EQ(pageView.destroyed, 0);
}

TEST_F(NativeViewTest, FocusGoesToTheViewAndAPressInItActivatesItsWindow) {
  WindowHandle other = Solid(kWhite, WS_POPUP | WS_VISIBLE, {600, 100, 800, 300});
  WindowHandle host = Solid(kWhite, WS_POPUP | WS_VISIBLE, {100, 100, 500, 400});
  WindowHandle page = Solid(kGrey, WS_CHILD | WS_VISIBLE, {10, 10, 210, 160}, host);
  ColorView view(kGreen);
  gtk_widget_set_can_focus(view.widget, TRUE);
  ASSERT_TRUE(AttachNativeView(page, view.widget));
  ASSERT_EQ(PixelAfterPumping(150, 150, kGreen), kGreen);

  SetFocus(page);
  EXPECT_TRUE(PumpUntil([&] { return gtk_widget_has_focus(view.widget); }));

  SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == other; }));
  gLog.clear();
  FakeMotion(150, 150);
  FakeButton(1, true);
  FakeButton(1, false);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == host; }));
  EXPECT_EQ(CountOf(page, WM_MOUSEACTIVATE), 1);
  EXPECT_EQ(CountOf(page, WM_LBUTTONDOWN), 0);  // the view took the press itself
}

}  // namespace
}  // namespace Nivra::UiTest
