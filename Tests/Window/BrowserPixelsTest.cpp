// The page on a real X server: its pixels sit at the web window's client
// rectangle inside the owner, also after the owner moves; real input reaches
// the page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <thread>

#include "BrowserTestSupport.h"
#include "Platform/Ui/Window.h"
#include "XProbe.h"
#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "Window/WebWindow.h"
#include "Platform/Ui/Gtk/GtkDisplay.h"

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

std::vector<std::u16string> gLogLines;
void KeepLine(Text line) { gLogLines.emplace_back(line ? line : u""); }
int LogCount(const std::u16string& ending) {
  int count = 0;
  for (const std::u16string& line : gLogLines) count += line.ends_with(ending);
  return count;
}

void Click(int x, int y) {
  UiTest::FakeMotion(x, y);
  UiTest::FakeButton(1, true);
  UiTest::FakeButton(1, false);
}

void Type(const char* keysym) {
  unsigned code = UiTest::KeycodeOf(keysym);
  UiTest::FakeKey(code, true);
  UiTest::FakeKey(code, false);
}

// Real pointer and key input (XTEST) into the launcher page, with or without
// a window manager (NIVRA_TEST_WINDOW_MANAGER).
TEST_F(PixelsTest, TypingIntoTheLauncherPage) {
  server.Page("/first", "<p>first</p>");
  server.Page("/form",
              "<body style='margin:0;background:#fff'>"
              "<input id='i' style='position:absolute;left:0;top:0;width:200px;height:40px;font-size:20px'>"
              "<script>var i = document.getElementById('i');"
              "i.addEventListener('input', function (e) { window.external.consoleMsg('value=' + e.target.value); });"
              "i.addEventListener('focus', function () { window.external.consoleMsg('focus'); });"
              "</script></body>");
  SetWindowPos(main, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  WebWindow* launcher = createWebWindow(main, 50, 60, 300, 200, kWebWindowLauncher);
  ASSERT_NE(launcher->host, nullptr);
  navigate(launcher->host, FromUtf8(server.Url("/first")));
  ASSERT_TRUE(RunUntil([&] { return isDocumentComplete(launcher->host); }));
  RecordBrowserEvents(launcher->hwnd);
  navigate(launcher->host, FromUtf8(server.Url("/form")));
  ASSERT_TRUE(RunUntil([&] { return Messages(launcher->hwnd, 1283, 1283).size() == 1; }));
  ASSERT_TRUE(IsWindowVisible(launcher->hwnd));
  SeenBy(launcher->hwnd).clear();
  SetDebugOutput(KeepLine);
  // Revealing the page gave its owner the keyboard, which put the owner on top;
  // a skinned owner lifts its page above itself again, as this does.
  SetWindowPos(launcher->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  unsigned long launcherX = GtkXWindowOf(launcher->hwnd), mainX = GtkXWindowOf(main);
  ASSERT_TRUE(RunUntil([&] {
    return UiTest::StackedBottomUp({launcherX, mainX}) == std::vector<unsigned long>{mainX, launcherX};
  }, 5000)) << "the page did not come above its owner";

  // The launcher page (a popup) is its own top-level window: its page's log
  // requests reach its own window procedure, which logs them.
  Click(60 + 20, 70 + 20);
  ASSERT_TRUE(RunUntil([&] { return LogCount(u"LOG: focus") == 1; }, 5000)) << "the click did not reach the field";
  RunFor(200);

  Type("a");
  Type("b");
  EXPECT_TRUE(RunUntil([&] { return LogCount(u"LOG: value=ab") == 1; }, 5000));
  Type("BackSpace");  // deletes in the field
  EXPECT_TRUE(RunUntil([&] { return LogCount(u"LOG: value=a") == 2; }, 5000));
  Click(60 + 250, 70 + 150);  // outside the field
  RunFor(200);
  Type("BackSpace");  // never goes back to the first page
  RunFor(1000);
  EXPECT_TRUE(Messages(launcher->hwnd, 1274, 1314).empty());

  SetDebugOutput(nullptr);
  destroyWebWindow(launcher);
}

// Whether the engine shows a context menu now (a visible GTK menu window).
bool ContextMenuShown() {
  bool shown = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (gtk_widget_get_visible(window) && child && GTK_IS_MENU(child)) shown = true;
  }
  g_list_free(windows);
  return shown;
}

TEST_F(PixelsTest, ContextMenuFollowsItsSwitch) {
  server.Page("/menu", "<body style='background:#fff'>text</body>");
  Load(server.Url("/menu"));
  Rect rect;
  GetWindowRect(page->hwnd, &rect);
  auto rightClick = [&] {
    UiTest::FakeMotion(rect.left + 50, rect.top + 50);
    UiTest::FakeButton(3, true);
    UiTest::FakeButton(3, false);
  };
  rightClick();
  EXPECT_TRUE(RunUntil(ContextMenuShown, 5000)) << "no context menu while the switch is set";
  unsigned escape = UiTest::KeycodeOf("Escape");
  UiTest::FakeKey(escape, true);
  UiTest::FakeKey(escape, false);
  ASSERT_TRUE(RunUntil([] { return !ContextMenuShown(); }, 5000));

  clearHostFlag(page->host, 'c');
  rightClick();
  RunFor(1000);
  EXPECT_FALSE(ContextMenuShown());
}

TEST_F(PixelsTest, WheelScrollsThePage) {
  server.Page("/tall",
              "<body style='margin:0;height:5000px'><script>addEventListener('scroll', function () {"
              "  window.external.consoleMsg('y=' + window.scrollY); });</script></body>");
  Load(server.Url("/tall"));
  ASSERT_TRUE(IsWindowVisible(page->hwnd));
  Rect rect;
  GetWindowRect(page->hwnd, &rect);
  UiTest::FakeMotion(rect.left + 100, rect.top + 100);
  RunFor(200);
  for (int i = 0; i < 3; ++i) {
    UiTest::FakeButton(5, true);  // wheel down
    UiTest::FakeButton(5, false);
  }
  EXPECT_TRUE(WaitForLines(1)) << "the wheel did not scroll the page";
}

}  // namespace
