// The launcher program's start, timed from outside (goal: under 300 ms): the
// demo launcher with the reference configuration, against the demo site, on a
// private Xvfb without a window manager, from the moment the benchmark starts
// the process to the moment the X server reports the launcher window
// (1022 x 610, the reference configuration's size) mapped. Each repetition is
// one start, ended afterwards as a session's end does (SIGTERM).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "../Common/BenchMain.h"
#include "DemoRun.h"

namespace {

using namespace NivraBench;

// Whether the process has ended, without reaping it.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Starts the launcher and waits for its window; the time from the start to
// the map, or nothing when it did not come within 30 s.
std::optional<Clock::duration> StartToWindowMapped(DemoRun& run) {
  RootWatch watch;  // watching before the process exists
  if (!watch.ok()) return std::nullopt;
  Clock::time_point start = Clock::now();
  pid_t pid = run.StartLauncher({});
  if (pid < 0) return std::nullopt;
  std::optional<Clock::duration> taken;
  while (!taken && Clock::now() - start < std::chrono::seconds(30) && !Ended(pid))
    for (const auto& [window, at] : watch.Poll(std::chrono::milliseconds(100)))
      if (window.width == 1022 && window.height == 610) taken = at - start;
  run.StopLauncher(pid);
  return taken;
}

DemoRun& Shared() {
  static DemoRun run(NIVRA_DEMO_GAME_MODULE);
  static const bool warm = [] {
    if (!run.ok()) {
      std::fprintf(stderr, "cannot set up the demo: %s\n", run.error().c_str());
      std::exit(1);
    }
    // The first start makes the working folder, the shortcut and the program
    // copy, and brings the program and its libraries into the page cache; the
    // measured starts are a returning player's.
    std::optional<Clock::duration> first = StartToWindowMapped(run);
    std::fprintf(stderr, "first start (not counted): %.1f ms\n", first ? Milliseconds(*first) : -1.0);
    return true;
  }();
  (void)warm;
  return run;
}

void BM_StartToLauncherWindowMapped(benchmark::State& state) {
  DemoRun& run = Shared();
  for (auto _ : state) {
    std::optional<Clock::duration> taken = StartToWindowMapped(run);
    if (!taken) {
      state.SkipWithError("no launcher window within 30 s (see launcher.out in the demo folder)");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*taken).count());
  }
}
BENCHMARK(BM_StartToLauncherWindowMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
