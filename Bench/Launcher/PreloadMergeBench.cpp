// Installing a 200 MiB preload pack whose archive is merged into a 1 GiB
// installed archive, through the launcher's installPreloadPack, against cp
// of the pack archive's bytes (goal: at least 0.5 of cp's rate).
//
// The installed archive holds 8192 resources of 1 to 255 KiB; the pack 3200
// of 1 to 127 KiB, half of them replacing installed resources (with other
// sizes) and half new, stored as they are (game data is mostly compressed
// media already). Files are in $TMPDIR (or /tmp), so both sides run from the
// page cache. Before each merge the installed archive is put back (untimed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../Common/BenchMain.h"
#include "Common/EngineCore.h"
#include "Common/StringFormatter.h"
#include "Common/Utf8Text.h"
#include "Launcher/Install/PreloadPack.h"
#include "Launcher/LauncherState.h"
#include "Storage/HashArchive.h"
#include "Storage/ResourceManager.h"

namespace {

using namespace Nivra;
namespace fs = std::filesystem;

constexpr int kInstalledItems = 8192;
constexpr int kPackItems = 3200;

int Quiet(Text, void*, int) { return 1; }

// A megabyte of noise that every resource is cut from, at varying offsets.
const std::string& Noise() {
  static const std::string noise = [] {
    std::string bytes((1 << 20) + (256 << 10), 0);
    uint32_t seed = 2463534242u;
    for (char& ch : bytes) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      ch = char(seed);
    }
    return bytes;
  }();
  return noise;
}

void Fill(HashArchive& archive, int count, uint32_t seed, uint32_t maxBytes, bool pack) {
  const std::string& noise = Noise();
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t bytes = 1024 + (seed >> 8) % (maxBytes - 1024);
    // The pack's even resources replace installed ones; its odd ones are new.
    String name = pack && i % 2 ? Format(u"pack\\new%05d.dat", i) : Format(u"data\\%03d\\res%05d.dat", i % 97, i);
    archive.WriteResource(name, noise.data() + (seed >> 12) % (256 << 10), int32_t(bytes), Digest{});
  }
}

// The bench's folders: $HOME/nivra/bench (the install folder) with the
// installed archive's master copy beside it, and the pack folder "bench".
struct Setup {
  fs::path root, home, work, installed, master, pack;
  Setup() {
    const char* tmp = std::getenv("TMPDIR");
    root = fs::path(tmp ? tmp : "/tmp") / ("nivra-preload-bench-" + std::to_string(::getpid()));
    home = root / "home";
    work = root / "work";
    installed = home / "nivra" / "bench" / "bench.fod";
    master = root / "installed-master.fod";
    pack = work / "bench" / "bench.fod";
    fs::create_directories(installed.parent_path());
    fs::create_directories(pack.parent_path());
    gEngineCore->messageSink = gEngineCore->errorSink = Quiet;
    StorageContext context;
    HashArchive installedArchive(context, u"");
    installedArchive.Create(FromUtf8(master.string()), 16384);
    Fill(installedArchive, kInstalledItems, 7, 255 << 10, false);
    HashArchive packArchive(context, u"");
    packArchive.Create(FromUtf8(pack.string()), 4096);
    Fill(packArchive, kPackItems, 11, 127 << 10, true);
    setenv("HOME", home.c_str(), 1);
    fs::current_path(work);
    GetLauncherState().appName = u"bench";
  }
  ~Setup() { fs::remove_all(root); }
};

Setup& Files() {
  static Setup setup;
  return setup;
}

void BM_PreloadMerge200MiBInto1GiB(benchmark::State& state) {
  Setup& files = Files();
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(files.master, files.installed, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (!installPreloadPack(u"bench")) state.SkipWithError("installPreloadPack failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(files.pack)));
  state.counters["installed_MiB"] = double(fs::file_size(files.master)) / (1 << 20);
}
BENCHMARK(BM_PreloadMerge200MiBInto1GiB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CpPackArchive(benchmark::State& state) {
  Setup& files = Files();
  const fs::path copy = files.root / "copy.fod";
  const std::string command = "cp '" + files.pack.string() + "' '" + copy.string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(copy);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(files.pack)));
}
BENCHMARK(BM_CpPackArchive)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
