// The browser host over the real page engine: events, window.external, the
// switches, new windows and a web process that dies.
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindow.h"

namespace {

using namespace Nivra;
using namespace BrowserTest;

class BrowserEventsTest : public testing::Test {
 protected:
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

TEST_F(BrowserEventsTest, EventSequencesAndVisibility) {
  server.Page("/ok", "<html><body style='background:#0a0'>ok<script>var x = 1;</script></body></html>");
  server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("<html><body>not here<script>var y = 2;</script></body></html>", "text/html");
  });
  std::string refused;
  {
    PageServer closed;  // a port that nobody listens on once this server ends
    refused = closed.Url("/");
  }
  std::string tls = server.Url("/ok").replace(0, 4, "https");  // TLS to a plain HTTP server
  struct Case {
    std::string url;
    std::vector<uint32_t> events;
    bool shown;
  };
  const Case cases[] = {
      {refused, {1274, 1295}, false},
      {server.Url("/missing"), {1274, 1295}, false},
      {tls, {1274, 1295}, false},
      {server.Url("/ok"), {1274, 1276, 1314, 1283}, true},
  };
  for (const Case& c : cases) {
    Load(c.url);
    EXPECT_EQ(Events(), c.events) << c.url;
    EXPECT_EQ(IsWindowVisible(page->hwnd), c.shown) << c.url;
  }
  char16_t location[kLocationLength + 1];
  ASSERT_TRUE(getLocation(page->host, location));
  std::string ok = server.Url("/ok");
  EXPECT_EQ(std::u16string(location), std::u16string(ok.begin(), ok.end()));
  // A reload is a whole new navigation.
  SeenBy(page->hwnd).clear();
  refreshPage(page->host);
  ASSERT_TRUE(RunUntil([&] { return Got(1283); }));
  EXPECT_EQ(Events(), (std::vector<uint32_t>{1274, 1276, 1314, 1283}));
}

TEST_F(BrowserEventsTest, NavigateFailureValues) {
  EXPECT_EQ(navigate(nullptr, u"http://127.0.0.1/"), kNavigateNoHost);
  EXPECT_EQ(navigate(page->host, u""), kNavigateBadAddress);
  EXPECT_EQ(navigate(page->host, nullptr), kNavigateBadAddress);
  char16_t location[kLocationLength + 1];
  EXPECT_FALSE(getLocation(nullptr, location));
  EXPECT_FALSE(isDocumentComplete(nullptr));
  EXPECT_EQ(getActiveObject(page->host), nullptr);
}

}  // namespace
