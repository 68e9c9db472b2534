// Web windows without a page engine (the headless display): the record, the
// page life cycle driven by the browser events, the popups' own frame and
// messages, the floating window, the page list and the pump.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/Log.h"
#include "Platform/Ui/Image.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Screenshot.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/MessagePump.h"
#include "Window/PageList.h"
#include "Window/WebWindow.h"

namespace {

using namespace Nivra;

std::vector<std::u16string> gLog;
void Record(Text line) { gLog.emplace_back(line ? line : u""); }
bool Logged(const std::u16string& text) {
  for (const std::u16string& line : gLog)
    if (line.find(text) != std::u16string::npos) return true;
  return false;
}

struct Seen {
  WindowHandle window;
  uint32_t message;
  WParam wParam;
  LParam lParam;
  std::u16string text;
};
std::vector<Seen> gSeen;

LResult OwnerProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message >= WM_USER || message == WM_CLOSE) {
    std::u16string text = message == WM_PAGE_SERVER_NAME ? reinterpret_cast<Text>(wParam) : u"";
    gSeen.push_back({window, message, wParam, lParam, text});
    if (message == WM_CLOSE) return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class WebWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gSeen.clear();
    SetDebugOutput(Record);
    WindowClass windowClass;
    windowClass.procedure = OwnerProcedure;
    windowClass.name = u"Web Window Test Owner";
    RegisterClass(windowClass);
    owner = CreateWindowEx(0, u"Web Window Test Owner", u"owner", WS_POPUP | WS_VISIBLE, 100, 100, 800, 600,
                           nullptr, 0, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner);
    SetDebugOutput(nullptr);
  }
  std::vector<uint32_t> OwnerGot() {
    std::vector<uint32_t> messages;
    for (const Seen& seen : gSeen)
      if (seen.window == owner) messages.push_back(seen.message);
    return messages;
  }
  WindowHandle owner = nullptr;
};

int gStarts = 0, gReadies = 0;
void CountStart(WebWindow*) { ++gStarts; }
void CountReady(WebWindow*) { ++gReadies; }

TEST_F(WebWindowTest, HeadlessWindowHasNoPageAndOperationsFail) {
  WebWindow* window = createWebWindow(owner, 5, 5, 300, 200, kWebWindowChild);
  ASSERT_NE(window->hwnd, nullptr);
  EXPECT_EQ(window->host, nullptr);
  EXPECT_EQ(window->activeObject, nullptr);
  EXPECT_FALSE(IsWindowVisible(window->hwnd));  // created hidden until its page may be seen
  EXPECT_EQ(navigate(window->host, u"http://127.0.0.1/"), kNavigateNoHost);
  char16_t location[kLocationLength + 1];
  EXPECT_FALSE(getLocation(window->host, location));
  EXPECT_FALSE(isDocumentComplete(window->host));
  EXPECT_TRUE(readTagParams(window, u"param").empty());
  refreshPage(window->host);
  clearHostFlag(window->host, 'm');
  EXPECT_TRUE(Logged(u"[MC] Show page 0x0 in window 0x"));
  destroyWebWindow(window);
}

TEST_F(WebWindowTest, PageLifeCycle) {
  WebWindow* window = createWebWindow(owner, 0, 0, 300, 200, kWebWindowChild);
  WindowHandle hwnd = window->hwnd;
  window->onNavigateStart = CountStart;
  window->onDocumentReady = CountReady;
  gStarts = gReadies = 0;

  SendMessage(hwnd, WM_BROWSER_BEFORE_NAVIGATE, 0, 0);
  SendMessage(hwnd, WM_BROWSER_BEFORE_SCRIPT, 0, 0);  // without showOnScript: nothing shown
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(Logged(u"[MC] Start to load page, but not shown"));
  EXPECT_EQ(gStarts, 0);  // no document had completed yet

  SendMessage(hwnd, WM_BROWSER_DOCUMENT_COMPLETE, 0, 0);
  EXPECT_TRUE(window->ready);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(gReadies, 0);  // the engine's document is not complete: no page here
  EXPECT_TRUE(Logged(u"ready in window"));

  // The next navigation clears the flags but keeps the window visible.
  SendMessage(hwnd, WM_BROWSER_BEFORE_NAVIGATE, 0, 0);
  EXPECT_FALSE(window->ready);
  EXPECT_EQ(gStarts, 1);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  SendMessage(hwnd, WM_BROWSER_NAVIGATE_ERROR, 0, 0);
  EXPECT_TRUE(Logged(u"visit error, pagedone 0, ready 0"));

  // Hidden by the launcher, a completed page stays hidden.
  hideWebWindow(window);
  SendMessage(hwnd, WM_BROWSER_DOCUMENT_COMPLETE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  showWebWindow(window);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  destroyWebWindow(window);

  // showOnScript: the page shows as soon as its scripts start.
  WebWindow* early = createWebWindow(owner, 0, 0, 300, 200, kWebWindowChild);
  early->showOnScript = true;
  SendMessage(early->hwnd, WM_BROWSER_BEFORE_NAVIGATE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(early->hwnd));
  SendMessage(early->hwnd, WM_BROWSER_BEFORE_SCRIPT, 0, 0);
  EXPECT_TRUE(early->pageDone);
  EXPECT_TRUE(IsWindowVisible(early->hwnd));
  EXPECT_TRUE(Logged(u"done in window"));
  destroyWebWindow(early);
}

TEST_F(WebWindowTest, TypesStylesAndPlaces) {
  struct Case {
    int32_t type;
    uint32_t style, exStyle;
    bool child;
    Point at;  // screen
  };
  const Case cases[] = {
      {kWebWindowChild, WS_CHILD, 0, true, {110, 120}},
      {kWebWindowLauncher, WS_POPUP, WS_EX_TOOLWINDOW, false, {110, 120}},
      {kWebWindowChat, 0, 0, false, {10, 20}},
      {kWebWindowFloating, 0, WS_EX_TOOLWINDOW, false, {110, 120}},
  };
  for (const Case& c : cases) {
    WebWindow* window = createWebWindow(owner, 10, 20, 200, 100, c.type);
    uint32_t style = uint32_t(GetWindowLongPtr(window->hwnd, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_POPUP), c.style & (WS_CHILD | WS_POPUP)) << c.type;
    EXPECT_EQ(uint32_t(GetWindowLongPtr(window->hwnd, GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, c.exStyle) << c.type;
    EXPECT_EQ(GetAncestor(window->hwnd, GA_PARENT) == owner, c.child) << c.type;
    Rect rect;
    GetWindowRect(window->hwnd, &rect);
    EXPECT_EQ(rect.left, c.at.x) << c.type;
    EXPECT_EQ(rect.top, c.at.y) << c.type;
    EXPECT_EQ(window->owner, owner);
    destroyWebWindow(window);
  }
}

// A picture of one colour for the close button.
std::unique_ptr<Image> Picture(int32_t width, int32_t height, Color color) {
  Surface surface(width, height);
  surface.Fill(color);
  return std::unique_ptr<Image>(Image::FromSurface(surface));
}

TEST_F(WebWindowTest, ChatWindowFrameCloseButtonAndOwnerMessages) {
  auto close = Picture(12, 12, 0xFFFF0000);
  WebWindow* chat = createWebWindow(owner, 300, 200, 240, 180, kWebWindowChat);
  WindowHandle hwnd = chat->hwnd;
  chat->hideOnClose = true;
  chat->closeImage = close.get();
  chat->closeTop = 3;
  chat->closeRight = 4;
  chat->titleSuffix = u" - chat";
  SendMessage(hwnd, WM_BROWSER_DOCUMENT_COMPLETE, 0, 0);
  ASSERT_TRUE(IsWindowVisible(hwnd));
  SendMessage(hwnd, WM_NCPAINT, 1, 0);
  int32_t f = chat->frameWidth;
  EXPECT_EQ(chat->closeRect, (Rect{240 - 4 - f - 12, f + 3, 240 - 4 - f, f + 3 + 12}));
  std::unique_ptr<Surface> shot = CaptureWindow(hwnd);
  ASSERT_TRUE(shot);
  ASSERT_GT(f, 0);
  EXPECT_EQ(shot->GetPixel(0, 90) & 0xFFFFFF, 0xA9D6DBu);  // the border band
  EXPECT_EQ(shot->GetPixel(chat->closeRect.left + 5, chat->closeRect.top + 5) & 0xFFFFFF, 0xFF0000u);

  // The game-server name becomes the title with its suffix and goes to the owner.
  SendMessage(hwnd, WM_PAGE_SERVER_NAME, WParam(u"S1"), 1);
  char16_t title[64];
  GetWindowText(hwnd, title, 64);
  EXPECT_EQ(std::u16string(title), u"S1 - chat");
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen.back().message, WM_PAGE_SERVER_NAME);
  EXPECT_EQ(gSeen.back().text, u"S1");

  // A click on the close button hides the window and tells the owner.
  gSeen.clear();
  Rect window;
  GetWindowRect(hwnd, &window);
  Point inside{window.left + chat->closeRect.left + 5, window.top + chat->closeRect.top + 5};
  SendMessage(hwnd, WM_NCLBUTTONDOWN, HTCLOSE, PointToLParam(inside));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(chat->wantShown);
  EXPECT_EQ(OwnerGot(), std::vector<uint32_t>{WM_POPUP_HIDDEN_OR_RESTORED});
  EXPECT_EQ(gSeen.back().wParam, WParam(HTCLOSE));
  showWebWindow(chat);  // shown again without a reload
  EXPECT_TRUE(IsWindowVisible(hwnd));

  // A new chat message while the window is not in front goes to the owner; a
  // hidden window comes back minimised; the caption flashes once.
  gSeen.clear();
  hideWebWindow(chat);
  int32_t flashes = GetFlashCount(hwnd);
  SendMessage(hwnd, WM_PAGE_NEW_MESSAGE, 0, 0);
  EXPECT_EQ(OwnerGot(), std::vector<uint32_t>{WM_PAGE_NEW_MESSAGE});
  EXPECT_TRUE(IsIconic(hwnd));
  EXPECT_EQ(GetFlashCount(hwnd), flashes + 1);

  gSeen.clear();
  SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen.front().message, WM_POPUP_HIDDEN_OR_RESTORED);
  EXPECT_EQ(gSeen.front().wParam, WParam(SC_RESTORE));
  EXPECT_TRUE(Logged(u"webpage restored, clear blur"));

  // The close message of a child page goes to its owner instead.
  WebWindow* child = createWebWindow(owner, 0, 0, 100, 100, kWebWindowChild);
  gSeen.clear();
  SendMessage(child->hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(child->hwnd));
  EXPECT_EQ(OwnerGot(), std::vector<uint32_t>{WM_CLOSE});
  destroyWebWindow(child);
  destroyWebWindow(chat);
}

TEST_F(WebWindowTest, FloatingWindowStaysInsideItsOwnerAndFollowsIt) {
  WebWindow* video = createWebWindow(owner, 40, 60, 200, 150, kWebWindowFloating);
  WindowHandle hwnd = video->hwnd;
  // Dragged above the owner's title: kept 50 pixels below the owner's top.
  SetWindowPos(hwnd, nullptr, 90, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Rect rect;
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.top, 100 + 50);
  EXPECT_EQ(rect.left, 100);  // 90 is left of the owner
  EXPECT_EQ(video->offsetX, 0);
  EXPECT_EQ(video->offsetY, 50);
  SetWindowPos(hwnd, nullptr, 2000, 2000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 100 + 800 - 200);
  EXPECT_EQ(rect.top, 100 + 600 - 150);

  SetWindowPos(hwnd, nullptr, 150, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  MoveWindow(owner, 300, 250, 800, 600, true);
  followOwner(video);
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.left, 300 + 50);
  EXPECT_EQ(rect.top, 250 + 100);
  EXPECT_EQ(rect.right - rect.left, 200);

  int active = 1;
  setFloatingTopmost(video, &active);
  EXPECT_TRUE(video->topmost);
  EXPECT_TRUE(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  setFloatingTopmost(video, nullptr);
  EXPECT_FALSE(video->topmost);
  EXPECT_FALSE(GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  destroyWebWindow(video);
}

TEST_F(WebWindowTest, PageList) {
  PageList pages;
  bool showLogo = false;
  WebWindow* first = pages.showPage(owner, showLogo, 7, u"http://127.0.0.1/a", nullptr, true);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(showLogo);
  EXPECT_TRUE(Logged(u"[MC] Show web page at: http://127.0.0.1/a"));
  EXPECT_EQ(first->type, kWebWindowChild);
  Rect client;
  GetClientRect(first->hwnd, &client);
  EXPECT_EQ(client.right, 800);

  gLog.clear();
  EXPECT_EQ(pages.showPage(owner, showLogo, 7, u"http://127.0.0.1/other", nullptr, true), first);
  EXPECT_FALSE(Logged(u"Show web page at"));  // not navigated again
  EXPECT_TRUE(Logged(u"[MC] Show web page id 7"));

  EXPECT_EQ(pages.showPage(owner, showLogo, 9, u"", nullptr, false), nullptr);
  EXPECT_TRUE(Logged(u"[MC] Hide web page id 7"));
  EXPECT_FALSE(first->wantShown);
  EXPECT_EQ(pages.Pages().size(), 1u);

  WebWindow* launcher = createWebWindow(owner, 0, 0, 100, 100, kWebWindowLauncher);
  pages.addLauncherPage(launcher);
  pages.addLauncherPage(launcher);
  EXPECT_EQ(pages.Pages().size(), 2u);
  EXPECT_EQ(pages.findLauncherPage(), launcher);

  pages.resizePages(320, 240);
  GetClientRect(launcher->hwnd, &client);
  EXPECT_EQ(client.right, 320);

  pages.destroyPagesOf(first->hwnd);
  EXPECT_EQ(pages.Pages().size(), 1u);
  pages.destroyPages();
  EXPECT_TRUE(pages.Pages().empty());
  EXPECT_EQ(pages.findLauncherPage(), nullptr);
}

int32_t gIdleCalls = 0;
int32_t StopAfterThree(uint32_t) { return ++gIdleCalls < 3 ? 1 : 0; }

TEST_F(WebWindowTest, PumpSleepsByTheWatchedWindowAndEnds) {
  SetForegroundWindow(owner);
  EXPECT_EQ(pumpSleepMilliseconds(owner, false), 0u);
  EXPECT_EQ(pumpSleepMilliseconds(owner, true), 10u);
  WindowHandle other = CreateWindowEx(0, u"Web Window Test Owner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0,
                                      nullptr);
  SetForegroundWindow(other);
  EXPECT_EQ(pumpSleepMilliseconds(owner, true), 20u);
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_EQ(pumpSleepMilliseconds(owner, false), 200u);
  ShowWindow(owner, SW_RESTORE);
  DestroyWindow(other);

  gIdleCalls = 0;
  EXPECT_FALSE(pumpMessages(owner, StopAfterThree, nullptr));
  EXPECT_EQ(gIdleCalls, 3);

  PostMessage(owner, WM_USER + 5, 1, 2);
  PostQuitMessage(0);
  EXPECT_TRUE(pumpMessages(owner, nullptr, nullptr));
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen.back().message, WM_USER + 5u);  // dispatched before the quit
}

// The processor time this thread has used, in milliseconds.
double ThreadCpuMilliseconds() {
  struct rusage usage;
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// A pump without an idle function, over the foreground window, waits for
// messages instead of spinning: a message posted from another thread half a
// second later ends it, and the wait in between used almost no processor.
TEST_F(WebWindowTest, PumpWithoutIdleFunctionWaitsInsteadOfSpinning) {
  SetForegroundWindow(owner);
  ASSERT_EQ(pumpSleepMilliseconds(owner, false), 0u);
  const UiThreadId thread = CurrentUiThreadId();
  std::thread poster([thread] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PostThreadMessage(thread, WM_QUIT, 0, 0);
  });
  const double cpuBefore = ThreadCpuMilliseconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  EXPECT_TRUE(pumpMessages(owner, nullptr, nullptr));
  const double wall =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
  const double cpu = ThreadCpuMilliseconds() - cpuBefore;
  poster.join();
  EXPECT_GE(wall, 400.0);
  // A spinning pump keeps its thread on a core for all of it; even on a
  // crowded machine it gets far more than a twentieth.
  EXPECT_LT(cpu, wall / 20) << "cpu " << cpu << " ms of " << wall << " ms";
}

TEST_F(WebWindowTest, AcceleratorsFindTheWebWindowAbove) {
  WebWindow* page = createWebWindow(owner, 0, 0, 200, 200, kWebWindowChild);
  Message key;
  key.window = page->hwnd;
  key.message = WM_KEYDOWN;
  EXPECT_TRUE(forwardAccelerator(&key));
  key.window = owner;
  EXPECT_FALSE(forwardAccelerator(&key));
  key.window = page->hwnd;
  key.message = WM_KEYUP;
  EXPECT_FALSE(forwardAccelerator(&key));
  destroyWebWindow(page);
}

}  // namespace
