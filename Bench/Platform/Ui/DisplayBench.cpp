// Presenting a launcher-sized (1022 x 610) layered window to the X server
// through the gtk backend: new pixels by UpdateLayeredWindow, then the pump's
// safe point composes them, shapes the window from its alpha and draws it,
// and the X server has finished with it (a round trip). Runs on a private Xvfb.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Gtk/GtkDisplay.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "XvfbServer.h"

extern "C" int XSync(void* display, int discard);

namespace Nivra {
namespace {

// The CPU seconds the X server of this process (a child named Xvfb) has used:
// on a loaded machine the wall time mostly measures waiting for a core.
double ServerCpuSeconds() {
  DIR* proc = opendir("/proc");
  double seconds = 0;
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    std::string path = std::string("/proc/") + entry->d_name + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) continue;
    char comm[64] = {};
    int pid = 0, parent = 0;
    char state;
    unsigned long user = 0, system = 0;
    if (std::fscanf(file, "%d (%63[^)]) %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &pid, comm, &state,
                    &parent, &user, &system) == 6 &&
        parent == getpid() && std::strcmp(comm, "Xvfb") == 0)
      seconds = double(user + system) / double(sysconf(_SC_CLK_TCK));
    std::fclose(file);
  }
  if (proc) closedir(proc);
  return seconds;
}

LResult Procedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// A picture with a transparent margin and a half-transparent band, so the
// shape has work to do, in one of two shades so each present changes pixels.
Bitmap* LauncherPicture(DeviceContext* screen, int32_t width, int32_t height, uint32_t shade) {
  Bitmap* bitmap = CreateCompatibleBitmap(screen, width, height);
  DeviceContext* memory = CreateCompatibleDC(screen);
  Bitmap* old = SelectBitmap(memory, bitmap);
  FillRectangle(memory, {8, 8, width - 8, height - 8}, OpaqueColor(shade));
  FillRectangle(memory, {8, height - 60, width - 8, height - 8}, 0x80000000u | shade);
  SelectBitmap(memory, old);
  DeleteDC(memory);
  return bitmap;
}

void BM_PresentLayeredWindowToX(benchmark::State& state) {
  const int32_t width = 1022, height = 610;
  WindowClass windowClass;
  windowClass.name = u"UiDisplayBenchWindow";
  windowClass.procedure = Procedure;
  RegisterClass(windowClass);
  WindowHandle window = CreateWindowEx(WS_EX_LAYERED, u"UiDisplayBenchWindow", u"bench", WS_POPUP, 0, 0, width,
                                       height, nullptr, 0, nullptr);
  DeviceContext* screen = GetDC(nullptr);
  Bitmap* pictures[2] = {LauncherPicture(screen, width, height, 0x203040), LauncherPicture(screen, width, height, 0x304050)};
  DeviceContext* memory = CreateCompatibleDC(screen);
  Bitmap* old = SelectBitmap(memory, pictures[0]);
  Point origin{0, 0};
  Size size{width, height};
  BlendFunction blend;
  UpdateLayeredWindow(window, screen, &origin, &size, memory, &origin, 0, &blend, ULW_ALPHA);
  ShowWindow(window, SW_SHOW);
  for (int i = 0; i < 50; ++i) DispatchPendingMessages();  // mapped and drawn once
  XSync(GtkXDisplay(), 0);
  int turn = 0;
  double serverStart = ServerCpuSeconds();
  for (auto _ : state) {
    SelectBitmap(memory, pictures[++turn & 1]);
    UpdateLayeredWindow(window, screen, &origin, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    DispatchPendingMessages();
    XSync(GtkXDisplay(), 0);
  }
  // Our CPU time per present is the benchmark's CPU column; the server's is this.
  state.counters["server_cpu_ms"] =
      benchmark::Counter((ServerCpuSeconds() - serverStart) * 1000.0 / double(state.iterations()));
  SelectBitmap(memory, old);
  DeleteBitmap(pictures[0]);
  DeleteBitmap(pictures[1]);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DestroyWindow(window);
}
BENCHMARK(BM_PresentLayeredWindowToX)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Nivra

int main(int argc, char** argv) {
  Nivra::TestSupport::XvfbServer server(1280, 1024);
  if (!server.ok() || !Nivra::StartGtkDisplay()) {
    std::fprintf(stderr, "no X server for the display benchmark: %s\n", server.error().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
