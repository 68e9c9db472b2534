#pragma once
// Shared pieces of the page tests: one private X server, GTK and one page
// engine for the whole executable (the engine is slow to start), a display
// backend whose native views sit in off-screen GTK windows, pages served by
// cpp-httplib on 127.0.0.1 and 127.0.0.2, and windows that record the messages
// they get.
#include <httplib.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Ui/Message.h"
#include "Platform/Ui/UiTypes.h"

namespace BrowserTest {

// Runs the engine's events and our messages until done() holds or the time
// runs out; false on a timeout.
bool RunUntil(const std::function<bool()>& done, int milliseconds = 15000);
// Runs events for a while (to show that something does not come).
void RunFor(int milliseconds);

// The display backend with native views that the executable installs.
void UseOffscreenViews();
void UseHeadless();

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

}  // namespace BrowserTest
