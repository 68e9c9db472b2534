// Navigate-to-document-complete of a local page through our host (a web
// window: events, user scripts, frame reporter, cookie mirror) against a bare
// WebKitGTK view on a sandboxed context of its own, and the resident memory
// with one page open. Both load the same page from one cpp-httplib server and
// wait on the GLib main context the same way.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Platform/Ui/Gtk/GtkDisplay.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/BrowserScripts.h"
#include "Window/WebWindow.h"
#include "XvfbServer.h"

namespace {

using namespace Nivra;

const char kPage[] =
    "<html><head><title>bench</title><style>body{font:14px sans-serif;background:#eef}</style></head><body>"
    "<h1>Servers</h1><ul><li>One</li><li>Two</li><li>Three</li></ul>"
    "<param name='server' value='s1'><param name='key' value='k'>"
    "<script>var n = 0; for (var i = 0; i < 1000; ++i) n += i;</script></body></html>";

struct Setup {
  TestSupport::XvfbServer display;
  httplib::Server server;
  std::thread thread;
  std::string url;
  std::filesystem::path data;

  Setup() {
    data = std::filesystem::temp_directory_path() / ("nivra-browser-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("NIVRA_COOKIE_FILE", (data / "cookies.txt").c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    if (!display.ok() || !StartGtkDisplay()) {
      std::fprintf(stderr, "no display: %s\n", display.error().c_str());
      std::exit(1);
    }
    server.Get("/page", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(kPage, "text/html");
    });
    server.set_keep_alive_max_count(1);
    int port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    url = "http://127.0.0.1:" + std::to_string(port) + "/page";
  }
  ~Setup() {
    server.stop();
    thread.join();
    std::filesystem::remove_all(data);
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// The bare view waits on the GLib main context alone; the host also lets the
// window system handle its messages and the display backend its safe point,
// as the launcher's pump does.
void RunUntil(const bool& done) {
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

void PumpUntil(const bool& done) {
  while (!done) {
    DispatchPendingMessages();
    if (!done) g_main_context_iteration(nullptr, TRUE);
  }
}

// ---- Through the host ----

bool gHostDone = false;
WindowProcedure gWebWindowProcedure = nullptr;

LResult CountingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_BROWSER_DOCUMENT_COMPLETE || message == WM_BROWSER_NAVIGATE_ERROR) gHostDone = true;
  return CallWindowProc(gWebWindowProcedure, window, message, wParam, lParam);
}

WindowHandle OwnerWindow() {
  WindowClass windowClass;
  windowClass.procedure = DefWindowProc;
  windowClass.name = u"Bench Owner";
  RegisterClass(windowClass);
  return CreateWindowEx(0, u"Bench Owner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1022, 610, nullptr, 0, nullptr);
}

// A web window on its own owner, with the setup's page loaded once (so the web
// process exists before anything is timed).
struct LoadedPage {
  WindowHandle owner = nullptr;
  WebWindow* page = nullptr;
  std::u16string url;
};

LoadedPage LoadPage(const Setup& setup) {
  LoadedPage loaded;
  loaded.owner = OwnerWindow();
  loaded.page = createWebWindow(loaded.owner, 0, 0, 1022, 610, kWebWindowChild);
  gWebWindowProcedure = reinterpret_cast<WindowProcedure>(
      SetWindowLongPtr(loaded.page->hwnd, GWLP_WNDPROC, reinterpret_cast<intptr_t>(CountingProcedure)));
  loaded.url.assign(setup.url.begin(), setup.url.end());
  gHostDone = false;
  navigate(loaded.page->host, loaded.url.c_str());
  PumpUntil(gHostDone);
  return loaded;
}

void ClosePage(const LoadedPage& loaded) {
  destroyWebWindow(loaded.page);
  DestroyWindow(loaded.owner);
}

void BM_NavigateThroughHost(benchmark::State& state) {
  LoadedPage loaded = LoadPage(Shared());
  for (auto _ : state) {
    gHostDone = false;
    navigate(loaded.page->host, loaded.url.c_str());
    PumpUntil(gHostDone);
  }
  ClosePage(loaded);
}

// ---- A bare view ----

bool gBareDone = false;

void BareLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) gBareDone = true;
}

void BM_NavigateBareView(benchmark::State& state) {
  Setup& setup = Shared();
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // With the argument 1 the view also carries the host's two user scripts,
  // which separates their cost from the rest of the host.
  bool withScripts = state.range(0) == 1;
  if (withScripts) {
    webkit_user_content_manager_register_script_message_handler(content, kExternalChannel);
    WebKitUserScript* external = webkit_user_script_new(kExternalScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, external);
    webkit_user_script_unref(external);
    webkit_user_content_manager_register_script_message_handler_in_world(content, kFrameChannel, kHostWorld);
    WebKitUserScript* frames =
        webkit_user_script_new_for_world(kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kHostWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, frames);
    webkit_user_script_unref(frames);
  }
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  GtkWidget* holder = gtk_window_new(GTK_WINDOW_TOPLEVEL);  // a window of its own, as a bare program has
  gtk_window_set_default_size(GTK_WINDOW(holder), 1022, 610);
  gtk_container_add(GTK_CONTAINER(holder), view);
  gtk_widget_show_all(holder);
  g_signal_connect(view, "load-changed", G_CALLBACK(BareLoadChanged), nullptr);
  gBareDone = false;
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), setup.url.c_str());
  RunUntil(gBareDone);
  for (auto _ : state) {
    gBareDone = false;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), setup.url.c_str());
    RunUntil(gBareDone);
  }
  gtk_widget_destroy(holder);
  g_object_unref(context);
}

// ---- Memory ----

long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  pid_t parent = 0;
  std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent);
  return parent;
}

// The resident memory of this process and of every process below it (the
// engine's web and network processes, their sandbox helpers).
long TreeResidentKilobytes() {
  long total = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    pid_t pid = std::atoi(entry.path().filename().c_str());
    if (pid <= 0) continue;
    for (pid_t up = pid; up > 1; up = ParentOf(up)) {
      if (up == ::getpid()) {
        total += ResidentKilobytes(pid);
        break;
      }
    }
  }
  return total;
}

void BM_ResidentWithOnePage(benchmark::State& state) {
  LoadedPage loaded = LoadPage(Shared());
  for (auto _ : state) benchmark::DoNotOptimize(ResidentKilobytes(::getpid()));
  state.counters["launcher_MiB"] = double(ResidentKilobytes(::getpid())) / 1024;
  state.counters["with_engine_MiB"] = double(TreeResidentKilobytes()) / 1024;
  ClosePage(loaded);
}

BENCHMARK(BM_ResidentWithOnePage)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigateThroughHost)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NavigateBareView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
