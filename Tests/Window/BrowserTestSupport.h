#pragma once
// Shared pieces of the page tests: one private X server, GTK and one page
// engine for the whole executable (the engine is slow to start), a display
// backend whose native views sit in off-screen GTK windows, pages served by
// cpp-httplib on 127.0.0.1 and 127.0.0.2, and windows that record the messages
// they get.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Ui/Message.h"
#include "Platform/Ui/UiTypes.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindow.h"

namespace BrowserTest {

// Whether the page engine's library is mapped into this process now, and
// whether it was before the first test ran (it is loaded with the first view).
bool PageEngineMapped();
bool PageEngineMappedAtStart();

// Runs the engine's events and our messages until done() holds or the time
// runs out; false on a timeout.
bool RunUntil(const std::function<bool()>& done, int milliseconds = 15000);
// Runs events for a while (to show that something does not come).
void RunFor(int milliseconds);

// A page server on one loopback address.
class PageServer {
 public:
  explicit PageServer(const char* address = "127.0.0.1");
  ~PageServer();
  httplib::Server& Http() { return mServer; }
  std::string Url(const std::string& path) const;
  // Serves a fixed HTML text at path.
  void Page(const std::string& path, const std::string& html);

 private:
  httplib::Server mServer;
  std::string mAddress;
  int mPort = 0;
  std::thread mThread;
};

// A message seen by a recording window.
struct Seen {
  uint32_t message;
  Nivra::WParam wParam;
  Nivra::LParam lParam;
  std::u16string text;  // wParam read as text for 1225 and 1226
};

// A top-level window of its own class that records every message from 1024 up.
Nivra::WindowHandle CreateRecordingWindow(int width = 640, int height = 480);
std::vector<Seen>& SeenBy(Nivra::WindowHandle window);
// Records the browser events (1274...1314) that reach a web window, then lets
// it handle them.
void RecordBrowserEvents(Nivra::WindowHandle webWindow);
std::vector<uint32_t> Messages(Nivra::WindowHandle window, uint32_t first = 1024, uint32_t last = 0xFFFF);

// A type-0 web window in a recording main window, with a page server.
using namespace Nivra;

class PageTest : public testing::Test {
 public:
  void SetUp() override {
    main = CreateRecordingWindow();
    page = createWebWindow(main, 0, 0, 400, 300, kWebWindowChild);
    ASSERT_NE(page->host, nullptr);
    RecordBrowserEvents(page->hwnd);
  }
  void TearDown() override {
    destroyWebWindow(page);
    DestroyWindow(main);
  }
  // The texts of the console-log messages the main window got.
  std::vector<std::u16string> ConsoleLines() {
    std::vector<std::u16string> lines;
    for (const Seen& seen : SeenBy(main))
      if (seen.message == WM_PAGE_CONSOLE_LOG) lines.push_back(seen.text);
    return lines;
  }
  bool WaitForLines(size_t count) { return RunUntil([&] { return ConsoleLines().size() >= count; }); }
  std::vector<uint32_t> Events() { return Messages(page->hwnd, 1274, 1314); }
  bool Got(uint32_t message) {
    for (uint32_t seen : Events())
      if (seen == message) return true;
    return false;
  }
  // Loads the address and waits until its load is over.
  void Load(const std::string& url) {
    SeenBy(page->hwnd).clear();
    std::u16string address(url.begin(), url.end());
    ASSERT_EQ(navigate(page->host, address.c_str()), kNavigateStarted);
    ASSERT_TRUE(RunUntil([&] { return Got(1274) && isDocumentComplete(page->host); })) << url;
    RunFor(100);  // nothing more comes
  }

  PageServer server;
  WindowHandle main = nullptr;
  WebWindow* page = nullptr;
};

}  // namespace BrowserTest
