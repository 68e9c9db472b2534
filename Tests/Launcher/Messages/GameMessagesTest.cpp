// The handlers with a game module loaded (a stand-in module that records what
// it is given): messages the launcher does not take reach the module, and the
// local loader's refresh unloads everything and loads the module again.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "MessagesTestSupport.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"

namespace MessagesTest {
namespace {

using namespace Nivra;
namespace fs = std::filesystem;

const fs::path gModuleLog = fs::temp_directory_path() / ("nivra-messages-module-" + std::to_string(::getpid()));

// The stand-in module is accepted by its digest, as md5sum gives it.
class ModuleDigest : public testing::Environment {
 public:
  void SetUp() override {
    std::string command = std::string("md5sum '") + NIVRA_RECORDING_MODULE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char digest[33] = {};
    ASSERT_EQ(fread(digest, 1, 32, pipe), 32u);
    pclose(pipe);
    setenv("NIVRA_MODULE_DIGEST_1", digest, 1);
    setenv("NIVRA_RECORDING_MODULE_LOG", gModuleLog.c_str(), 1);
  }
  void TearDown() override { fs::remove(gModuleLog); }
};
[[maybe_unused]] testing::Environment* const gDigest = testing::AddGlobalTestEnvironment(new ModuleDigest);

class GameMessagesTest : public LauncherFixture {
 protected:
  void SetUp() override {
    LauncherFixture::SetUp();
    fs::remove(gModuleLog);
    fs::copy_file(std::string(NIVRA_DEMO_SKIN_DIR) + "/IDR_LOADING", mFolder / "IDR_LOADING");
    fs::copy_file(NIVRA_RECORDING_MODULE, mFolder / "module.so");
    LauncherState& state = GetLauncherState();
    state.loaderFile = NivraTest::Wide((mFolder / "module.so").string()).c_str();
    state.useCurrentPath = 1;
    state.mcType = kMcLocalLoader;
    InstallGameWindowHandlers();
    prepareLocalLoader();
    ASSERT_TRUE(createGameWindow(Main(), 0, 0, 400, 300));
    ASSERT_TRUE(BrowserTest::RunUntil([] {
      if (!isModuleLoaded()) loadModule();
      tickGameLoader();
      return GetGameLoader().started();
    }));
  }
  void TearDown() override {
    unloadAll();
    if (WindowHandle game = static_cast<WindowHandle>(GetLauncherState().gameWindow)) DestroyWindow(game);
    LauncherState& state = GetLauncherState();
    state.loaderFile = u"";
    state.useCurrentPath = 0;
    LauncherFixture::TearDown();
  }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream in(gModuleLog);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static int Count(const std::string& line) {
    std::vector<std::string> lines = Log();
    return int(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(GameMessagesTest, MessagesTheLauncherDoesNotTakeReachTheModule) {
  // The plugin offer's message sent by the script while the main window shows.
  Script("_launcher:sendMsg(1024 + 105, 4, 0)");
  Script("_launcher:sendMsg(1024 + 62, 0, 0)");  // an invoke without a name is the module's too
  SendMessage(Main(), 1226, WParam(u"console"), 0);
  EXPECT_EQ(Count("message 1129"), 1);
  EXPECT_EQ(Count("message 1086"), 1);
  EXPECT_EQ(Count("message 1226"), 1);
  // What the launcher takes stays with it.
  SendMessage(Main(), 1224, 0, 0);
  EXPECT_EQ(Count("message 1224"), 0);
}

TEST_F(GameMessagesTest, LocalLoaderRefreshUnloadsEverythingAndLoadsAgainOnce) {
  ShowWindow(static_cast<WindowHandle>(GetLauncherState().gameWindow), SW_SHOW);
  menuCommand(1001, u"", u"");
  EXPECT_TRUE(Logged("[MC] Refresh, re-initializing"));
  EXPECT_TRUE(isModuleLoaded());  // not refused as a second module
  EXPECT_EQ(Count("create"), 2);
  EXPECT_EQ(Count("delete"), 1);
  // A second refresh waits until the game tick has cleared the guard.
  menuCommand(1001, u"", u"");
  EXPECT_EQ(Count("create"), 2);
  GetLauncherGlobals().refreshGuard = 0;
  menuCommand(1001, u"", u"");
  EXPECT_EQ(Count("create"), 3);
}

}  // namespace
}  // namespace MessagesTest
