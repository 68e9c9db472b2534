#include "BrowserTestSupport.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Platform/Ui/Gtk/GtkDisplay.h"
#include "XProbe.h"
#include "XvfbServer.h"

namespace BrowserTest {

using namespace Nivra;

namespace {

std::map<WindowHandle, std::vector<Seen>> gSeen;
std::map<WindowHandle, WindowProcedure> gOriginal;

Seen Record(uint32_t message, WParam wParam, LParam lParam) {
  Seen seen{message, wParam, lParam, {}};
  if ((message == 1225 || message == 1226) && wParam) seen.text = reinterpret_cast<const char16_t*>(wParam);
  return seen;
}

LResult RecordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message >= WM_USER) gSeen[window].push_back(Record(message, wParam, lParam));
  return DefWindowProc(window, message, wParam, lParam);
}

LResult EventRecorder(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message >= 1274 && message <= 1314) gSeen[window].push_back(Record(message, wParam, lParam));
  return CallWindowProc(gOriginal[window], window, message, wParam, lParam);
}

bool gEngineMappedAtStart = false;

// The executable's display (a private Xvfb with the gtk backend, and a probe
// that reads its pixels) and data folder, made once.
class Display : public testing::Environment {
 public:
  void SetUp() override {
    gEngineMappedAtStart = PageEngineMapped();
    mServer = std::make_unique<TestSupport::XvfbServer>();
    ASSERT_TRUE(mServer->ok()) << mServer->error();
    mData = std::filesystem::temp_directory_path() / ("nivra-browser-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(mData);
    ::setenv("XDG_DATA_HOME", mData.c_str(), 1);
    ::setenv("NIVRA_COOKIE_FILE", (mData / "nivra" / "cookies.txt").c_str(), 1);
    ::setenv("GTK_A11Y", "none", 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(UiTest::OpenProbe(mServer->display()));
    // NIVRA_TEST_WINDOW_MANAGER=openbox runs the tests under a window manager.
    if (const char* manager = std::getenv("NIVRA_TEST_WINDOW_MANAGER"); manager && *manager) {
      ASSERT_TRUE(mServer->StartClient({manager, "--sm-disable"}, UiTest::WindowManagerRunning)) << mServer->error();
    }
    ASSERT_TRUE(StartGtkDisplay()) << "the gtk backend cannot open the display " << mServer->display();
    // Classic scroll bars, which take room in the page, so tests can see them.
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  }
  void TearDown() override {
    UiTest::CloseProbe();
    // The engine's processes may still be writing their storage there: a
    // file that goes while the folder is removed is no failure, and what
    // they wrote meanwhile goes in a second pass.
    std::error_code ignored;
    for (int pass = 0; pass < 2 && std::filesystem::exists(mData, ignored); ++pass)
      std::filesystem::remove_all(mData, ignored);
  }

 private:
  std::unique_ptr<TestSupport::XvfbServer> mServer;
  std::filesystem::path mData;
};

[[maybe_unused]] testing::Environment* const gDisplay = testing::AddGlobalTestEnvironment(new Display);

}  // namespace


bool PageEngineMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libwebkit2gtk-4.1.so") != std::string::npos) return true;
  return false;
}

bool PageEngineMappedAtStart() { return gEngineMappedAtStart; }

bool RunUntil(const std::function<bool()>& done, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The display's wait runs the page engine's events with our messages.
    DispatchPendingMessages();
    WaitForMessages(5);
  }
  return true;
}

void RunFor(int milliseconds) { RunUntil([] { return false; }, milliseconds); }

PageServer::PageServer(const char* address) : mAddress(address) {
  // One request a connection: a kept-alive connection of the engine would
  // hold the server's end for its whole idle timeout.
  mServer.set_keep_alive_max_count(1);
  mPort = mServer.bind_to_any_port(address);
  mThread = std::thread([this] { mServer.listen_after_bind(); });
  while (!mServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PageServer::~PageServer() {
  mServer.stop();
  mThread.join();
}

std::string PageServer::Url(const std::string& path) const {
  return "http://" + mAddress + ":" + std::to_string(mPort) + path;
}

void PageServer::Page(const std::string& path, const std::string& html) {
  mServer.Get(path, [html](const httplib::Request&, httplib::Response& response) {
    response.set_content(html, "text/html");
  });
}

WindowHandle CreateRecordingWindow(int width, int height) {
  static bool registered = false;
  if (!registered) {
    WindowClass windowClass;
    windowClass.procedure = RecordingProcedure;
    windowClass.name = u"Browser Test Owner";
    windowClass.background = 0x336699;
    RegisterClass(windowClass);
    registered = true;
  }
  WindowHandle window = CreateWindowEx(0, u"Browser Test Owner", u"owner", WS_POPUP | WS_VISIBLE, 10, 10, width,
                                       height, nullptr, 0, nullptr);
  gSeen[window].clear();
  return window;
}

std::vector<Seen>& SeenBy(WindowHandle window) { return gSeen[window]; }

void RecordBrowserEvents(WindowHandle webWindow) {
  gSeen[webWindow].clear();
  gOriginal[webWindow] =
      reinterpret_cast<WindowProcedure>(SetWindowLongPtr(webWindow, GWLP_WNDPROC, reinterpret_cast<intptr_t>(EventRecorder)));
}

std::vector<uint32_t> Messages(WindowHandle window, uint32_t first, uint32_t last) {
  std::vector<uint32_t> messages;
  for (const Seen& seen : gSeen[window])
    if (seen.message >= first && seen.message <= last) messages.push_back(seen.message);
  return messages;
}

}  // namespace BrowserTest
