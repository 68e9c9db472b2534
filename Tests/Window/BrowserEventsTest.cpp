// The browser host over the real page engine: events, window.external, the
// switches, new windows and a web process that dies.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BrowserTestSupport.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindow.h"

namespace {

using namespace Nivra;
using namespace BrowserTest;

using BrowserEventsTest = PageTest;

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

// The launcher's start holds the views back until its first window is up:
// nothing is loaded meanwhile, what was asked is loaded when they are
// released, and a view that is needed earlier is made at once.
TEST_F(BrowserEventsTest, HeldViewsLoadWhatWasAskedOnceReleased) {
#ifndef NIVRA_PAGE_ENGINE_AT_START
  EXPECT_FALSE(PageEngineMappedAtStart()) << "the page engine is loaded before the first view";
#endif
  std::atomic<int> requests{0};
  server.Http().Get("/held", [&](const httplib::Request&, httplib::Response& response) {
    ++requests;
    response.set_content(
        "<body style='height: 3000px'><script>addEventListener('load', function () {"
        "window.external.consoleMsg('bar=' + (window.innerWidth - document.documentElement.clientWidth));"
        "});</script></body>",
        "text/html");
  });
  std::string url = server.Url("/held");
  std::u16string address(url.begin(), url.end());
  struct Release {
    ~Release() { releaseBrowserViews(); }
  } release;  // a failed expectation leaves no later test held
  holdBrowserViews();
  WebWindow* held = createWebWindow(main, 0, 0, 400, 300, kWebWindowChild);
  WebWindow* needed = createWebWindow(main, 0, 0, 400, 300, kWebWindowChild);
  WebWindow* dropped = createWebWindow(main, 0, 0, 400, 300, kWebWindowChild);
  ASSERT_NE(held->host, nullptr);
  RecordBrowserEvents(held->hwnd);
  clearHostFlag(held->host, 's');
  ASSERT_EQ(navigate(held->host, address.c_str()), kNavigateStarted);
  ASSERT_EQ(navigate(dropped->host, address.c_str()), kNavigateStarted);
  char16_t location[kLocationLength + 1];
  ASSERT_TRUE(getLocation(held->host, location));
  EXPECT_EQ(std::u16string(location), address);
  EXPECT_EQ(navigate(held->host, u""), kNavigateBadAddress);
  destroyWebWindow(dropped);  // never loads
  RunFor(500);
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(Messages(held->hwnd, 1274, 1314).empty());
  EXPECT_FALSE(isDocumentComplete(held->host));

  // Needed now: made while the others still wait, and it loads at once.
  ASSERT_NE(getBrowserView(needed->host), nullptr);
  RecordBrowserEvents(needed->hwnd);
  ASSERT_EQ(navigate(needed->host, address.c_str()), kNavigateStarted);
  ASSERT_TRUE(RunUntil([&] { return isDocumentComplete(needed->host); }));
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(Messages(held->hwnd, 1274, 1314).empty());

  releaseBrowserViews();
  ASSERT_TRUE(RunUntil([&] { return isDocumentComplete(held->host); }));
  EXPECT_EQ(Messages(held->hwnd, 1274, 1314), (std::vector<uint32_t>{1274, 1276, 1314, 1283}));
  ASSERT_TRUE(WaitForLines(2));
  EXPECT_EQ(requests, 2) << "the dropped page loaded";
  // The switch set while the view waited holds for its page: no scroll bar
  // there, while the page made at once (no switch) has one.
  std::vector<std::u16string> lines = ConsoleLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0], u"bar=0");
  EXPECT_EQ(lines[1], u"bar=0");
  destroyWebWindow(needed);
  destroyWebWindow(held);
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

TEST_F(BrowserEventsTest, ExternalCallsBecomeMessagesOfTheTopLevelWindow) {
  PageServer other("127.0.0.2");
  other.Page("/frame", "<script>window.external.consoleMsg('frame ismc=' + window.external.ismc);</script>");
  server.Http().Get("/external", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<html><body><script>"
        "var h = window.webkit.messageHandlers.nivraExternal;"
        // Shapes that window.external never sends: all dropped.
        "h.postMessage({call: 'getGsName'}); h.postMessage({call: 'evil', text: 'x'});"
        "h.postMessage('getNewMsg'); h.postMessage({call: 'getNewMsg', extra: 1});"
        "h.postMessage({call: 'consoleMsg', text: 5}); h.postMessage([1, 2]);"
        "var threw = false; try { window.external.getGsName(); } catch (e) { threw = true; }"
        "window.external.getNewMsg();"
        "window.external.getGsName('\u670d\u52a1\u5668 1');"
        "window.external.consoleMsg('ismc=' + window.external.ismc + ' threw=' + threw +"
        "  ' hostChannel=' + typeof window.webkit.messageHandlers.nivraFrame);"
        "</script><iframe src='" + other.Url("/frame") + "'></iframe></body></html>",
        "text/html; charset=utf-8");
  });
  Load(server.Url("/external"));
  ASSERT_TRUE(WaitForLines(2));
  RunFor(200);
  std::vector<Seen> seen;
  for (const Seen& s : SeenBy(main))
    if (s.message >= 1224 && s.message <= 1226) seen.push_back(s);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, WM_PAGE_NEW_MESSAGE);
  EXPECT_EQ(seen[0].wParam, 0u);
  EXPECT_EQ(seen[1].message, WM_PAGE_SERVER_NAME);
  EXPECT_EQ(seen[1].text, u"\u670d\u52a1\u5668 1");
  EXPECT_EQ(seen[1].lParam, 1);
  EXPECT_EQ(seen[2].text, u"ismc=true threw=true hostChannel=undefined");
  EXPECT_EQ(seen[2].lParam, 0);
  EXPECT_EQ(seen[3].text, u"frame ismc=true");
}

// The page's dialogs follow the 'm' switch; script errors never show anything.
TEST_F(BrowserEventsTest, DialogsFollowTheMessageSwitch) {
  server.Page("/dialogs",
              "<script>nosuchFunction();</script><script>"
              "alert('a'); var c = confirm('c'); var p = prompt('p', 'given');"
              "window.external.consoleMsg('c=' + c + ' p=' + p);</script>");
  std::vector<MessageBoxRequest> boxes;
  SetMessageBoxResponder([&](const MessageBoxRequest& request) {
    boxes.push_back(request);
    return IDOK;
  });
  Load(server.Url("/dialogs"));
  ASSERT_TRUE(WaitForLines(1));
  EXPECT_EQ(ConsoleLines().back(), u"c=true p=given");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"a");
  EXPECT_EQ(boxes[0].owner, main);
  EXPECT_EQ(boxes[1].type & 0xF, MB_OKCANCEL);

  boxes.clear();
  clearHostFlag(page->host, 'm');
  Load(server.Url("/dialogs"));
  ASSERT_TRUE(WaitForLines(2));
  EXPECT_EQ(ConsoleLines().back(), u"c=false p=null");
  EXPECT_TRUE(boxes.empty());
  SetMessageBoxResponder(nullptr);
}

TEST_F(BrowserEventsTest, ScrollBarSwitch) {
  server.Page("/tall",
              "<body style='height: 3000px'><script>addEventListener('load', function () {"
              "window.external.consoleMsg('bar=' + (window.innerWidth - document.documentElement.clientWidth));"
              "});</script></body>");
  Load(server.Url("/tall"));
  ASSERT_TRUE(WaitForLines(1));
  EXPECT_NE(ConsoleLines().back(), u"bar=0");
  clearHostFlag(page->host, 's');
  clearHostFlag(page->host, 'a');  // no effect
  clearHostFlag(page->host, 'x');  // not a switch
  Load(server.Url("/tall"));
  ASSERT_TRUE(WaitForLines(2));
  EXPECT_EQ(ConsoleLines().back(), u"bar=0");
}

// New windows go to the system's opener (a recording stand-in on PATH), for
// web addresses only.
TEST_F(BrowserEventsTest, NewWindowsOpenInTheSystemBrowserForWebAddressesOnly) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("nivra-opener-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::path log = folder / "opened.txt";
  {
    std::ofstream opener(folder / "xdg-open");
    opener << "#!/bin/sh\necho \"$1\" >> '" << log.string() << "'\n";
  }
  std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
  std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);
  server.Page("/opener",
              "<body><script>"
              "window.open('file:///etc/passwd'); window.open('javascript:1');"
              "window.open('" + server.Url("/popup") + "');"
              "var a = document.createElement('a'); a.href = 'https://example.invalid/x'; a.target = '_blank';"
              "document.body.appendChild(a); a.click();"
              "window.external.consoleMsg('opened');</script></body>");
  Load(server.Url("/opener"));
  ASSERT_TRUE(WaitForLines(1));
  auto lines = [&] {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  EXPECT_TRUE(RunUntil([&] {
    std::string text = lines();
    return std::count(text.begin(), text.end(), '\n') >= 2;
  }, 5000)) << lines();
  RunFor(300);
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(lines(), server.Url("/popup") + "\nhttps://example.invalid/x\n");
  std::filesystem::remove_all(folder);
}

// The web processes this process started (they run inside the sandbox, as
// grandchildren through bubblewrap).
std::vector<pid_t> WebProcesses() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("WebKitWebProces", 0) != 0) continue;
    for (pid_t up = pid; up > 1;) {
      std::ifstream stat("/proc/" + std::to_string(up) + "/stat");
      std::string text;
      std::getline(stat, text);
      size_t close = text.rfind(')');
      if (close == std::string::npos) break;
      std::istringstream rest(text.substr(close + 2));
      char state;
      rest >> state >> up;
      if (up == ::getpid()) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

TEST_F(BrowserEventsTest, KilledWebProcessGivesAnErrorAndThePageLoadsAgain) {
  server.Page("/ok", "<script>window.external.consoleMsg('alive');</script>");
  Load(server.Url("/ok"));
  ASSERT_TRUE(WaitForLines(1));
  std::vector<pid_t> processes = WebProcesses();
  ASSERT_FALSE(processes.empty());
  // The sandbox is on: each web process lives in a process namespace of its
  // own (bubblewrap), so it has a second, inner process id.
  for (pid_t pid : processes) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line) && line.rfind("NSpid:", 0) != 0) {
    }
    std::istringstream ids(line.substr(6));
    int outer = 0, inner = 0;
    EXPECT_TRUE(ids >> outer >> inner) << "web process " << pid << " is not sandboxed: " << line;
  }
  SeenBy(page->hwnd).clear();
  for (pid_t pid : processes) ::kill(pid, SIGKILL);
  ASSERT_TRUE(RunUntil([&] { return Got(1295); }));
  RunFor(200);
  EXPECT_EQ(Events(), std::vector<uint32_t>{1295});
  Load(server.Url("/ok"));
  EXPECT_EQ(Events(), (std::vector<uint32_t>{1274, 1276, 1314, 1283}));
  EXPECT_TRUE(WaitForLines(2));
}

}  // namespace
