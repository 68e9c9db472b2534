// A game page to the game's first frame on the X server, with a 20 MiB module
// downloaded over loopback (goal: under 1 s), timed from outside on the real
// launcher program, the demo site and a private Xvfb.
//
// The launcher is started with the game page's address (the reference
// configuration's game-address role, mode 0: the page loads in the main
// window). The clock starts when the site has answered the game page (its
// request line comes out of the site's pipe after the answer is written) and
// stops when the X server shows the demo game's picture (its background
// 0x203040 over most of a row of the main window). The page's own loading
// and the launcher's watching for its parameters are therefore inside the
// figure. On the way the benchmark notes, as counters (milliseconds from the
// page's answer):
//   module_sent     the site has written the whole module (the download ends)
//   module_written  the module file renamed into the game folder: the bytes
//                   were checked against the page's digest, written to a
//                   temporary file and flushed
//   module_created  the module's create call (the file checked against the
//                   accepted digests, mapped, its exports found)
//   first_render    the module's first frame handed to the launcher
// and cpu / cpu_wait: the time the launcher's threads ran on a core, and
// waited for one while ready, between the page's answer and the frame seen
// (a download worker thread that has ended by then is not counted).
// Each repetition starts a fresh launcher with no module in the game folder,
// so every run downloads it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "../Common/BenchMain.h"
#include "DemoRun.h"

namespace {

using namespace NivraBench;
namespace fs = std::filesystem;

constexpr unsigned kGameBackground = 0x203040;

// The demo game grown to 20 MiB less one byte, then signed again with the
// demo key: bytes after an ELF file's sections are never read by the system's
// loader. The filler does not compress, as a real module's data would not.
// The size stays no multiple of 64: for such lengths the engine digest the
// loader compares differs from plain MD5, which is what the demo site puts
// into the page.
constexpr uintmax_t kModuleSize = (20u << 20) - 1;

fs::path LargeModule(const fs::path& folder) {
  fs::path made = folder / "nivra3d-20mib.lod";
  fs::copy_file(NIVRA_DEMO_GAME_MODULE, made, fs::copy_options::overwrite_existing);
  std::ofstream out(made, std::ios::binary | std::ios::app);
  std::string block(1 << 20, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 24);
  for (uintmax_t size = fs::file_size(made); size < kModuleSize; size += block.size())
    out.write(block.data(), std::streamsize(std::min<uintmax_t>(block.size(), kModuleSize - size)));
  out.close();
  // A signature's length varies by a byte or two from one signing to the next.
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (!RunProgram({NIVRA_TOOL, "sign", made.string(), "--cert", NIVRA_DEMO_SIGNING_CERT, "--key",
                     NIVRA_DEMO_SIGNING_KEY}))
      break;
    if (fs::file_size(made) % 64 != 0) return made;
  }
  std::fprintf(stderr, "cannot sign the large module with the demo key\n");
  std::exit(1);
}

struct Shared {
  fs::path scratch = fs::temp_directory_path() / ("nivra-game-page-bench-" + std::to_string(::getpid()));
  std::unique_ptr<DemoRun> run;

  Shared() {
    fs::create_directories(scratch);
    run = std::make_unique<DemoRun>(LargeModule(scratch));
    if (!run->ok()) {
      std::fprintf(stderr, "cannot set up the demo: %s\n", run->error().c_str());
      std::exit(1);
    }
  }
  ~Shared() {
    run.reset();
    fs::remove_all(scratch);
  }
};

Shared& TheDemo() {
  static Shared shared;
  return shared;
}

// The main window: a mapped top-level window of at least the reference
// configuration's minimum size (970 x 700).
const TopLevel* MainWindow(const RootWatch& watch) {
  for (const auto& [id, window] : watch.windows())
    if (window.mapped && window.width >= 970 && window.height >= 700) return &window;
  return nullptr;
}

void BM_GamePageToFirstFrame20MiB(benchmark::State& state) {
  DemoRun& run = *TheDemo().run;
  const std::string page = "http://localhost:" + std::to_string(run.port()) + "/game.html?sid=1001&skey=S1001";
  const fs::path gameLog = run.folder() / "game.log";
  for (auto _ : state) {
    fs::remove(run.gameFolder() / "nivra3d.lod");
    fs::remove(gameLog);
    GameWatch game(gameLog, run.gameFolder());
    RootWatch watch;
    size_t siteFrom = run.siteLines().Count();
    pid_t pid = run.StartLauncher({page});
    const Clock::duration limit = std::chrono::seconds(60);
    Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> answered = run.siteLines().WaitFor("GET /game.html", siteFrom, limit);
    ThreadTimes before = ProcessThreadTimes(pid), after;
    std::optional<Clock::time_point> seen;
    while (answered && !seen && Clock::now() - start < limit) {
      watch.Poll(std::chrono::milliseconds(2));
      const TopLevel* main = MainWindow(watch);
      if (main && watch.RowShare(*main, kGameBackground) > 0.3) {
        seen = Clock::now();
        after = ProcessThreadTimes(pid);
      }
    }
    auto since = [&](TimedLines& lines, const char* text, size_t from) {
      std::optional<Clock::time_point> at = lines.WaitFor(text, from, std::chrono::seconds(1));
      return at && answered ? Milliseconds(*at - *answered) : -1.0;
    };
    state.counters["module_sent"] = since(run.siteLines(), "GET /lod/nivra3d.lod -> 200", siteFrom);
    state.counters["module_written"] = since(game.lines(), "renamed nivra3d.lod", 0);
    state.counters["module_created"] = since(game.lines(), "game create", 0);
    state.counters["first_render"] = since(game.lines(), "game frame", 0);
    state.counters["cpu"] = after.runMs - before.runMs;
    state.counters["cpu_wait"] = after.waitMs - before.waitMs;
    run.StopLauncher(pid);
    if (!seen) {
      state.SkipWithError(answered ? "no game frame on the screen within 60 s" : "the game page was not asked for");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*seen - *answered).count());
  }
}
BENCHMARK(BM_GamePageToFirstFrame20MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
