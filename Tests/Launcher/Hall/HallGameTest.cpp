// Message 1281 from the demo game module, through the launcher's main window
// handler and the demo hall library, to the demo hall program: the packet the
// hall receives equals the test's encoder, padding included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Common/AnsiCodePage.h"
#include "HallTestSupport.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Launcher/Hall/HallClient.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Input.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/MainWindow.h"

namespace HallTest {
namespace {

namespace fs = std::filesystem;
using namespace Nivra;

class HallGameTest : public testing::Test {
 protected:
  void SetUp() override {
    SetAnsiCharset("1252");
    mStart = fs::current_path();
    fs::current_path(mFolder.Path());
    fs::copy_file(std::string(NIVRA_DEMO_SKIN_DIR) + "/IDR_LOADING", mFolder / "IDR_LOADING");
    ASSERT_TRUE(CreateMainWindow(&mMain, 50, 50, 640, 480, u"main", kMainCaption));
    RegisterMainWindow(&mMain);
    mMain.messageFilter = mainWindowMessage;
    GetLauncherState().mainWindow = &mMain;
    ShowWindow(mMain.hwnd, SW_SHOW);
    InstallGameWindowHandlers();
  }
  void TearDown() override {
    if (gameWindowHandle()) DestroyWindow(gameWindowHandle());
    unloadAll();
    DestroyWindow(mMain.hwnd);
    RegisterMainWindow(nullptr);
    GetLauncherState().mainWindow = nullptr;
    DispatchPendingMessages();
    unloadHallLibrary();
    fs::current_path(mStart);
    SetAnsiCharset("");
  }
  // The demo game from the game folder, ticked until its first frame.
  void RunDemoGame() {
    fs::copy_file(NIVRA_DEMO_GAME, mFolder / "module.so");
    configureLoader(Wide("LOCAL://" + (mFolder / "module.so")).c_str(), u"");
    chooseGameFolder(u"", 0, true);
    ASSERT_TRUE(createGameWindow(mMain.hwnd, 0, 0, 320, 240));
    SetFocus(gameWindowHandle());
    ASSERT_TRUE(PumpUntil([] {
      tickGameLoader();
      return GetGameLoader().started();
    }));
    SetFocus(gameWindowHandle());
  }

  PrivateFolder mFolder;
  LogCapture mLog;
  MainWindow mMain;
  fs::path mStart;
};

TEST_F(HallGameTest, TheDemoGamesHallMessagesArriveAtTheHallProgramByteForByte) {
  HallProgram hall(mFolder);
  ASSERT_TRUE(createMorvelClient(u"vurn"));
  const std::string seventy(70, 'n');
  addSetupParam(Wide("hall=5,6," + seventy + ",").c_str(), u"");
  RunDemoGame();
  TypeKey('H');
  ASSERT_TRUE(PumpUntil([&] { return hall.Records(0).size() >= 2; })) << testing::PrintToString(mLog.Lines());
  std::vector<HallRecord> records = hall.Records(2);
  EXPECT_EQ(records[0].bytes, "vurn");
  // A 70-byte name goes as its first 63 bytes; the empty text gives n = 0.
  EXPECT_EQ(records[1].bytes, EncodeHallPacket(5, 6, seventy, ""));
  EXPECT_EQ(records[1].bytes.size(), 2u * (63 + 12) + 8);
  EXPECT_TRUE(mLog.Has("[MC] Send msg to morvel client success!"));
}

TEST_F(HallGameTest, AHallMessageWithAZeroValueFromTheGameIsNeverSent) {
  HallProgram hall(mFolder);
  ASSERT_TRUE(createMorvelClient(u"vurn"));
  addSetupParam(u"hall=0,6,demo,text", u"");
  RunDemoGame();
  TypeKey('H');
  TypeKey('H');
  for (int i = 0; i < 5; ++i) DispatchPendingMessages();
  EXPECT_FALSE(mLog.Has("Send msg to morvel client"));
  EXPECT_EQ(hall.Records(1).size(), 1u);  // the start record only
}

}  // namespace
}  // namespace HallTest
