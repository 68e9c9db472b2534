// The game tick's own cost (goal: under 20 µs), with a module whose update
// and render do nothing, on the headless display; and, for scale, a tick that
// draws the loading screen (800 x 600, picture and percentage).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// A main window with a game window of 800 x 600 over it, in a folder of its own.
class Game {
 public:
  explicit Game(bool withModule) {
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
    std::string source = withModule ? "LOCAL://" + (mFolder / "idle.so").string() : "";
    configureLoader(std::u16string(source.begin(), source.end()).c_str(), u"");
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

// The idle module's file is accepted by its digest, before anything reads the setting.
const bool gAccepted = [] {
  Digest md5;
  std::u16string path(NIVRA_IDLE_MODULE, NIVRA_IDLE_MODULE + sizeof(NIVRA_IDLE_MODULE) - 1);
  if (!ComputeFileDigest(path.c_str(), FileDigestKind::kPlainMd5, &md5)) return false;
  String text = FormatDigestBytes(md5);
  return ::setenv("NIVRA_MODULE_DIGEST_1", std::string(text.Buffer(), text.Buffer() + text.Length()).c_str(), 1) == 0;
}();

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
