// The launcher program's start, timed from outside (goal: under 300 ms): the
// demo launcher with the reference configuration, against the demo site, on a
// private Xvfb without a window manager, from the moment the benchmark starts
// the process to the moment the X server reports the launcher window
// (1022 x 610, the reference configuration's size) mapped. Each repetition is
// one start, ended afterwards as a session's end does (SIGTERM).
//
// Counters, in milliseconds from the start:
//   first_window     the process made its first X window: the program and
//                    its libraries are loaded and the toolkit has opened the
//                    display
//   progress_window  the start-up progress window (skinned window 6, 325 x
//                    149) mapped: the configuration script has run and the
//                    working folder is chosen (the page engine is loaded
//                    only after the launcher window is up)
//   page_window      the login page's own window (708 x 557) mapped over the
//                    launcher window: the player sees the page (not in the
//                    figure)
//   window_again     a second 1022 x 610 window mapped within a second of the
//                    page: the launcher window made again on the X side. It
//                    keeps its X window now, so the counter stays absent; it
//                    is kept to catch the window being remade again
//   cpu              the time the program's threads ran on a core up to the
//                    map (threads that ended before are not counted; nor are
//                    the page engine's own processes)
//   cpu_wait         the time they were ready but waited for a core: on the
//                    shared machine much of the figure
// The competitor is the least a program on the same toolkit and page engine
// does: a bare 1022 x 610 GTK window with a web view loading the login page.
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

struct StartTimes {
  Clock::duration mapped{}, firstWindow{}, progressWindow{}, pageWindow{}, windowAgain{};
  ThreadTimes threads;
};

// Starts the program and waits for its 1022 x 610 window, and then for the
// login page's window and the launcher window made again when asked; nothing
// when the first did not come within 30 s.
std::optional<StartTimes> StartToWindowMapped(DemoRun& run, const std::vector<std::string>& argv,
                                              bool waitForPage) {
  RootWatch watch;  // watching before the process exists
  if (!watch.ok()) return std::nullopt;
  Clock::time_point start = Clock::now();
  pid_t pid = run.StartProgram(argv);
  if (pid < 0) return std::nullopt;
  StartTimes seen;
  bool mapped = false, paged = false;
  // After the page, the launcher window made again is waited for a second.
  auto done = [&] {
    bool again = seen.windowAgain.count() || Clock::now() - start > seen.pageWindow + std::chrono::seconds(1);
    return mapped && (!waitForPage || (paged && again));
  };
  while (!done() && Clock::now() - start < std::chrono::seconds(30) && !Ended(pid))
    for (const auto& [window, at] : watch.Poll(std::chrono::milliseconds(100))) {
      if (window.width == 325 && window.height == 149) seen.progressWindow = at - start;
      if (window.width == 708 && window.height == 557 && mapped) {
        seen.pageWindow = at - start;
        paged = true;
      }
      if (window.width == 1022 && window.height == 610 && mapped && !seen.windowAgain.count())
        seen.windowAgain = at - start;
      if (window.width == 1022 && window.height == 610 && !mapped) {
        seen.mapped = at - start;
        seen.firstWindow = watch.firstCreated().value_or(at) - start;
        seen.threads = ProcessThreadTimes(pid);
        mapped = true;
      }
    }
  run.StopLauncher(pid);
  if (!mapped) return std::nullopt;
  return seen;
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
    std::optional<StartTimes> first = StartToWindowMapped(run, {(run.folder() / "bin/nivra").string()}, true);
    std::fprintf(stderr, "first start (not counted): %.1f ms\n", first ? Milliseconds(first->mapped) : -1.0);
    return true;
  }();
  (void)warm;
  return run;
}

void Measure(benchmark::State& state, const std::vector<std::string>& argv, bool waitForPage) {
  DemoRun& run = Shared();
  for (auto _ : state) {
    std::optional<StartTimes> times = StartToWindowMapped(run, argv, waitForPage);
    if (!times) {
      state.SkipWithError("no 1022 x 610 window within 30 s (see launcher.out in the demo folder)");
      break;
    }
    state.counters["first_window"] = Milliseconds(times->firstWindow);
    state.counters["cpu"] = times->threads.runMs;
    state.counters["cpu_wait"] = times->threads.waitMs;
    if (times->progressWindow.count()) state.counters["progress_window"] = Milliseconds(times->progressWindow);
    if (times->pageWindow.count()) state.counters["page_window"] = Milliseconds(times->pageWindow);
    if (times->windowAgain.count()) state.counters["window_again"] = Milliseconds(times->windowAgain);
    state.SetIterationTime(std::chrono::duration<double>(times->mapped).count());
  }
}

void BM_StartToLauncherWindowMapped(benchmark::State& state) {
  Measure(state, {(Shared().folder() / "bin/nivra").string()}, true);
}
BENCHMARK(BM_StartToLauncherWindowMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareWebViewWindowMapped(benchmark::State& state) {
  std::string login = "http://127.0.0.1:" + std::to_string(Shared().port()) + "/gamelogin_m.html?src=";
  Measure(state, {NIVRA_BARE_WEB_WINDOW, login}, false);
}
BENCHMARK(BM_BareWebViewWindowMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
