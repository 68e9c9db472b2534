#include "GameTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Common/Digest.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Game/NivraGameHost.h"
#include "Platform/FileDigest.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Screenshot.h"
#include "Platform/Ui/Window.h"

namespace GameTest {

using namespace Nivra;

std::vector<SentInvoke> GameFixture::invokes;
std::vector<SentHall> GameFixture::halls;

namespace {

namespace fs = std::filesystem;

fs::path gRun;  // this process's folder: logs and marks
uint32_t gNow = 1000;

uint32_t TestClock() { return gNow; }

std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The accepted digests are read once per process, so they are set before
// any test runs: the demo game and three of the test modules are genuine;
// "marked_refused" is not.
class Digests : public testing::Environment {
 public:
  void SetUp() override {
    gRun = fs::temp_directory_path() / ("nivra-game-test-" + std::to_string(::getpid()));
    fs::create_directories(gRun);
    ::setenv("NIVRA_DEMO_GAME_LOG", (gRun / "demo.log").c_str(), 1);
    ::setenv("NIVRA_TEST_MODULE_LOG", (gRun / "module.log").c_str(), 1);
    ::setenv("NIVRA_TEST_MARK_FILE", (gRun / "mark").c_str(), 1);
    const std::string genuine[] = {DemoModule(), ModuleNamed("missing_export"), ModuleNamed("failing_create"),
                                   ModuleNamed("marked")};
    for (int i = 0; i < 4; ++i)
      ::setenv(("NIVRA_MODULE_DIGEST_" + std::to_string(i + 1)).c_str(), PlainMd5(genuine[i]).c_str(), 1);
  }
  void TearDown() override { fs::remove_all(gRun); }
};

[[maybe_unused]] testing::Environment* const gDigests = testing::AddGlobalTestEnvironment(new Digests);

// The main window's handler as far as the module is concerned: it records
// invoke (answering "openvideo" with true) and 1281, and forwards the rest.
int32_t Forward(const MainWindowMessage& m) {
  if (m.message == NIVRA_MSG_INVOKE) {
    SentInvoke sent;
    sent.name = m.wParam ? reinterpret_cast<const char16_t*>(m.wParam) : u"";
    if (auto* args = reinterpret_cast<InvokeArguments*>(m.lParam)) {
      for (const Variable& value : args->values) {
        if (value.Kind() == kVariableString) sent.texts.push_back(value.AsText());
        else sent.numbers.push_back(value.AsNumber());
      }
      if (sent.name == u"openvideo") {
        args->result.Reset(nullptr, kVariableBoolean);
        args->result.SetInteger(1);
      }
    }
    GameFixture::invokes.push_back(sent);
    return 1;
  }
  if (m.message == NIVRA_MSG_HALL) {
    auto* hall = reinterpret_cast<const NivraHallMessage*>(m.wParam);
    GameFixture::halls.push_back({hall->first, hall->second, hall->name ? hall->name : u"", hall->text ? hall->text : u""});
    return 1;
  }
  return forwardMessage(m.message, m.wParam, m.lParam);
}

}  // namespace

std::string DemoModule() { return NIVRA_DEMO_GAME; }
std::string ModuleNamed(const char* name) {
  return std::string(NIVRA_TEST_MODULE_DIR) + "/nivra_test_module_" + name + ".so";
}

std::string PlainMd5(const std::string& path) {
  Digest digest;
  EXPECT_TRUE(ComputeFileDigest(String(U16(path).c_str()), FileDigestKind::kPlainMd5, &digest)) << path;
  String text = FormatDigestBytes(digest);
  return std::string(text.Buffer(), text.Buffer() + text.Length());
}

std::u16string EngineDigest(const std::string& path) {
  String text = FormatDigest(DigestFile(String(U16(path).c_str())));
  return std::u16string(text.Buffer(), size_t(text.Length()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> DemoLog() { return Lines(gRun / "demo.log"); }
std::vector<std::string> TestModuleLog() { return Lines(gRun / "module.log"); }

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

bool Mapped(const std::string& path) {
  std::string canonical = fs::weakly_canonical(path).string();
  for (const std::string& line : Lines("/proc/self/maps"))
    if (line.size() >= canonical.size() && line.compare(line.size() - canonical.size(), canonical.size(), canonical) == 0)
      return true;
  return false;
}

std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

void GameFixture::SetUp() {
  invokes.clear();
  halls.clear();
  fs::remove(gRun / "demo.log");
  fs::remove(gRun / "module.log");
  fs::remove(gRun / "mark");
  mStartFolder = fs::current_path().string();
  mFolder = (gRun / testing::UnitTest::GetInstance()->current_test_info()->name()).string();
  fs::create_directories(mFolder);
  fs::copy_file(std::string(NIVRA_DEMO_SKIN_DIR) + "/IDR_LOADING", mFolder + "/IDR_LOADING");
  fs::current_path(mFolder);
  ASSERT_TRUE(CreateMainWindow(&main, 50, 50, 640, 480, u"main", kMainCaption));
  RegisterMainWindow(&main);
  main.messageFilter = Forward;
  ShowWindow(main.hwnd, SW_SHOW);
  GetGameLoader().clock = TestClock;
  GetGameLoader().lastTick = TestClock();
  InstallGameWindowHandlers();
  DispatchPendingMessages();
}

void GameFixture::TearDown() {
  if (Game()) DestroyWindow(Game());
  unloadAll();
  DestroyWindow(main.hwnd);
  RegisterMainWindow(nullptr);
  DispatchPendingMessages();
  fs::current_path(mStartFolder);
  fs::remove_all(mFolder);
}

std::string GameFixture::Place(const std::string& module, const std::string& name) {
  std::string path = mFolder + "/" + name;
  fs::copy_file(module, path, fs::copy_options::overwrite_existing);
  return path;
}

bool GameFixture::CreateGame(int32_t width, int32_t height) {
  chooseGameFolder(u"", 0, true);
  bool made = createGameWindow(main.hwnd, 0, 0, width, height);
  if (made) SetFocus(Game());
  return made;
}

WindowHandle GameFixture::Game() const { return gameWindowHandle(); }

void GameFixture::Advance(uint32_t milliseconds) { gNow += milliseconds; }

void GameFixture::Tick(int count, uint32_t elapsed) {
  for (int i = 0; i < count; ++i) {
    Advance(elapsed);
    tickGameLoader();
    DispatchPendingMessages();
  }
}

std::unique_ptr<Surface> GameFixture::Pixels() { return CaptureWindow(Game()); }

}  // namespace GameTest
