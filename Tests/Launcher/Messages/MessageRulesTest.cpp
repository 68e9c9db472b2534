// The smaller rules of the launcher's messages, each a row: the close notice,
// the hall message, the invoke names, the logoff, the skinned windows' close
// and the main window kept away while the launcher window shows.
#include <functional>

#include "Launcher/Flow/HallMessage.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Game/NivraGameHost.h"
#include "MessagesTestSupport.h"
#include "Net/NetState.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"

namespace MessagesTest {
namespace {

using namespace Nivra;
using MessageRulesTest = LauncherFixture;

TEST_F(MessageRulesTest, EachMessageDoesWhatItSays) {
  Script("_launcher:newFrameWin(0, 'launcher', 0, 0, 300, 200, 2):newFrameWin(1, 'servers', 0, 0, 200, 300, 2)"
         ":newFrameWin(5, 'setup', 0, 0, 200, 100, 2)");
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  NivraHallMessage hall{3, 4, u"hall", u"hello"}, dropped{0, 4, u"hall", u"hello"};
  struct Row {
    const char* name;
    std::function<void()> send;
    bool quits;
    const char* logged;  // a line that must appear, or null
    std::function<bool()> holds;
  };
  const std::vector<Row> rows = {
      {"close notice", [&] { SendMessage(Main(), 1092, 0, 0); }, true, "[MC] Notify to be closed",
       [&] { return globals.quitState == kQuitConfirmed; }},
      {"hall message before a hall client exists", [&] { SendMessage(Main(), 1281, WParam(&hall), 0); }, false,
       nullptr, [&] { return !Logged("morvel client"); }},
      {"hall message without its numbers", [&] { SendMessage(Main(), 1281, WParam(&dropped), 0); }, false, nullptr,
       [&] { return !Logged("morvel client"); }},
      {"logindone", [&] { SendMessage(Main(), 1086, WParam(u"logindone"), 0); }, false,
       "[MC] _WM_INVOKE called, logindone", [&] { return globals.loginDone == 1; }},
      {"refresh without arguments", [&] { SendMessage(Main(), 1086, WParam(u"refresh"), 0); }, false, nullptr, nullptr},
      {"a nameless invoke is no kick", [&] { SendMessage(Main(), 1086, 0, 0); }, false,
       "[MC] _WM_INVOKE called, ", [&] { return !Logged("Logoff"); }},
      {"kick function", [&] {
         state.kickFunction = u"kick";
         GetLauncherNetState().loginDoneAddress = u"http://127.0.0.1:9/done";
         SendMessage(Main(), 1086, WParam(u"kick"), 0);
       }, true, "[MC] Logoff to http://127.0.0.1:9/done", nullptr},
      {"logoff", [&] { SendMessage(Main(), 1125, 0, 0); }, true, "[MC] Logoff to http://127.0.0.1:9/done", nullptr},
      {"close frame beyond the table", [&] {
         ShowWindow(Frame(1)->hwnd, SW_SHOW);
         SendMessage(Main(), 1128, 7, 0);
       }, false, nullptr, [&] { return IsWindowVisible(Frame(1)->hwnd); }},
      {"close frame", [&] { SendMessage(Main(), 1128, 1, 0); }, false, nullptr,
       [&] { return !IsWindowVisible(Frame(1)->hwnd); }},
      {"closing the drop-down hides it", [&] {
         ShowWindow(Frame(1)->hwnd, SW_SHOW);
         SendMessage(Frame(1)->hwnd, WM_CLOSE, 0, 0);
       }, false, nullptr, [&] { return !IsWindowVisible(Frame(1)->hwnd) && IsWindow(Frame(1)->hwnd); }},
      {"closing the setup notice leaves", [&] { SendMessage(Frame(5)->hwnd, WM_CLOSE, 0, 0); }, true, nullptr,
       [&] { return globals.quitState == kQuitForRestart; }},
      {"the main window yields to the launcher window", [&] {
         globals.launcherWindowShown = 1;
         ShowWindow(Frame(0)->hwnd, SW_SHOW);
         SendMessage(Frame(0)->hwnd, WM_USER + 7, 1, 2);
       }, false, "[MC] !!!!!!Mainwindow", [&] { return !IsWindowVisible(Main()); }},
  };
  for (const Row& row : rows) {
    globals.quitState = kRunning;
    row.send();
    EXPECT_EQ(QuitPosted(row.quits ? 3000 : 100), row.quits) << row.name;
    if (row.logged) {
      EXPECT_TRUE(Logged(row.logged)) << row.name;
    }
    if (row.holds) {
      EXPECT_TRUE(row.holds()) << row.name;
    }
  }
}

}  // namespace
}  // namespace MessagesTest
