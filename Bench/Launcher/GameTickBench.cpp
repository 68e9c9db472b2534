// The game tick's own cost (goal: under 20 µs), with a module whose update
// and render do nothing, on the headless display; for scale, a tick that
// draws the loading screen (800 x 600, picture and percentage); and the
// loader's whole way from the game window's creation to the first frame with
// a 20 MiB module downloaded from a server on 127.0.0.1 (goal for the game
// page's way to the first frame: under 1 s).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../Common/BenchMain.h"
#include "Common/Digest.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Platform/FileDigest.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/MainWindow.h"

namespace {

using namespace Nivra;
namespace fs = std::filesystem;

// The idle module grown to 20 MiB (bytes after an ELF file's end are never
// read by the loader of the system), made once.
const fs::path& LargeModule() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("nivra-large-module-" + std::to_string(::getpid()) + ".so");
    fs::copy_file(NIVRA_IDLE_MODULE, made, fs::copy_options::overwrite_existing);
    std::ofstream out(made, std::ios::binary | std::ios::app);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 2654435761u) >> 24);  // does not pack away
    for (uintmax_t size = fs::file_size(made); size < (20u << 20); size += block.size()) out << block;
    return made;
  }();
  static const struct Remover {
    ~Remover() { fs::remove(path); }
  } remover;
  return path;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string PlainMd5(const fs::path& path) {
  Digest md5;
  std::string name = path.string();
  if (!ComputeFileDigest(std::u16string(name.begin(), name.end()).c_str(), FileDigestKind::kPlainMd5, &md5)) return {};
  String text = FormatDigestBytes(md5);
  return std::string(text.Buffer(), text.Buffer() + text.Length());
}

// A main window with a game window of 800 x 600 over it, in a folder of its own.
class Game {
 public:
  explicit Game(bool withModule, const std::string& address = "", const std::u16string& digest = u"") {
    mFolder = fs::temp_directory_path() / ("nivra-game-tick-bench-" + std::to_string(::getpid()));
    fs::create_directories(mFolder);
    fs::copy_file(std::string(NIVRA_DEMO_SKIN_DIR) + "/IDR_LOADING", mFolder / "IDR_LOADING",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(NIVRA_IDLE_MODULE, mFolder / "idle.so", fs::copy_options::overwrite_existing);
    mStart = fs::current_path();
    fs::current_path(mFolder);
    CreateMainWindow(&mMain, 0, 0, 820, 640, u"bench", 0);
    RegisterMainWindow(&mMain);
    ShowWindow(mMain.hwnd, SW_SHOW);
    std::string source = withModule ? "LOCAL://" + (mFolder / "idle.so").string() : address;
    configureLoader(std::u16string(source.begin(), source.end()).c_str(), digest.c_str());
    chooseGameFolder(u"", 0, true);
    InstallGameWindowHandlers();
    createGameWindow(mMain.hwnd, 0, 0, 800, 600);
    SetFocus(gameWindowHandle());
    DispatchPendingMessages();
    tickGameLoader();
  }
  ~Game() {
    DestroyWindow(mMain.hwnd);
    RegisterMainWindow(nullptr);
    fs::current_path(mStart);
    fs::remove_all(mFolder);
  }

 private:
  MainWindow mMain;
  fs::path mFolder, mStart;
};

void BM_GameTickWithIdleModule(benchmark::State& state) {
  Game game(true);
  if (!GetGameLoader().started()) state.SkipWithError("the idle module did not start");
  for (auto _ : state) tickGameLoader();
}
BENCHMARK(BM_GameTickWithIdleModule)->Unit(benchmark::kMicrosecond);

void BM_LoadingScreenTick(benchmark::State& state) {
  Game game(false);
  for (auto _ : state) tickGameLoader();
}
BENCHMARK(BM_LoadingScreenTick)->Unit(benchmark::kMicrosecond);

// From the game window's creation to the module's first frame, as the game
// tick drives it: download (20 MiB), digest, file written and flushed, check,
// load, create, first update and render.
void BM_DownloadToFirstFrame20MiB(benchmark::State& state) {
  std::string module = ReadFile(LargeModule());
  httplib::Server server;
  server.set_keep_alive_max_count(1);
  server.Get("/nivra3d.lod", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(module, "application/octet-stream");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread listening([&] { server.listen_after_bind(); });
  String digest = FormatDigest(DigestStart(module.data(), module.size()));
  std::u16string expected(digest.Buffer(), size_t(digest.Length()));
  std::string address = "http://127.0.0.1:" + std::to_string(port) + "/nivra3d.lod";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Game game(false, address, expected);
    while (!GetGameLoader().started()) {
      if (!isModuleLoaded() && pollDownload()) loadModule();
      tickGameLoader();
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
        state.SkipWithError("no first frame within 30 s");
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  server.stop();
  listening.join();
}
BENCHMARK(BM_DownloadToFirstFrame20MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The modules' files are accepted by their digests, before anything reads the setting.
const bool gAccepted = [] {
  return ::setenv("NIVRA_MODULE_DIGEST_1", PlainMd5(NIVRA_IDLE_MODULE).c_str(), 1) == 0 &&
         ::setenv("NIVRA_MODULE_DIGEST_2", PlainMd5(LargeModule()).c_str(), 1) == 0;
}();

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
