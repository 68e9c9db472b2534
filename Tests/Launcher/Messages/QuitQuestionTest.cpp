// The quit question as the player meets it: a real modal box on the X
// server answered with a real click, the exit address that replaces it, and
// the confirm window that the script may build instead.
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>

#include "Launcher/Flow/LauncherMessages.h"
#include "MessagesTestSupport.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/PageList.h"

namespace MessagesTest {
namespace {

using namespace Nivra;
using QuitQuestionTest = LauncherFixture;

struct WhileOpen {
  std::string button;
  int32_t quitState = -1;
  int dialogs = 0;
  bool clicked = false;
};
WhileOpen gOpen;

// Once the box shows: a second close request, then the answer by a real click.
gboolean AnswerTheBox(gpointer) {
  if (OpenDialog() == nullptr) return G_SOURCE_CONTINUE;
  gOpen.quitState = GetLauncherGlobals().quitState;
  SendMessage(GetLauncherState().mainWindow->hwnd, WM_CLOSE, 0, 0);
  gOpen.dialogs = OpenDialogCount();
  gOpen.clicked = ClickDialogButton(gOpen.button.c_str());
  return gOpen.clicked ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST_F(QuitQuestionTest, ClosingAsksAndTheAnswerDecides) {
  struct Case {
    const char* button;
    int32_t quitState;
    bool quits;
  };
  for (Case c : {Case{"No", kRunning, false}, Case{"Yes", kQuitConfirmed, true}}) {
    gOpen = WhileOpen{c.button};
    g_timeout_add(50, AnswerTheBox, nullptr);
    PostMessage(Main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(QuitPosted(c.quits ? 20000 : 3000), c.quits) << c.button;
    EXPECT_TRUE(gOpen.clicked) << c.button;
    // While the box is open the question is the state, and a second close is refused.
    EXPECT_EQ(gOpen.quitState, kQuitQuestion) << c.button;
    EXPECT_EQ(gOpen.dialogs, 1) << c.button;
    EXPECT_EQ(GetLauncherGlobals().quitState, c.quitState) << c.button;
    EXPECT_EQ(OpenDialog(), nullptr) << c.button;
    EXPECT_TRUE(IsWindowVisible(Main())) << c.button;
  }
}

TEST_F(QuitQuestionTest, AnExitAddressIsShownInsteadOfAsking) {
  int asked = 0;
  SetMessageBoxResponder([&](const MessageBoxRequest&) { return ++asked, IDYES; });
  server.Page("/bye", "<html><body>bye</body></html>");
  std::string exit = server.Url("/bye");
  GetLauncherState().exitAddress = NivraTest::Wide(exit).c_str();
  // The launcher page, which the exit page replaces.
  WebWindow* launcherPage = createWebWindow(Main(), 0, 0, 400, 300, kWebWindowChild);
  GetLauncherState().pageList.addLauncherPage(launcherPage);
  for (uint32_t how : {0u, 1u}) {
    if (how == 0) PostMessage(Main(), WM_CLOSE, 0, 0);
    else menuCommand(1007, u"", u"");
    EXPECT_TRUE(QuitPosted()) << how;  // the pass ends; the next one shows the exit page
    EXPECT_EQ(asked, 0) << how;
    EXPECT_EQ(GetLauncherGlobals().quitState, kRunning) << how;
    EXPECT_TRUE(BrowserTest::RunUntil([&] {
      char16_t location[kLocationLength + 1] = {};
      return getLocation(launcherPage->host, location) && std::u16string(location) == NivraTest::Wide(exit);
    })) << how;
  }
  EXPECT_TRUE(Logged("[MC] Exit to " + exit));
}

// The script's confirm window (slot 3): label 1 carries the question and its
// OK button sends MSG_CONFIRM, which carries out what waits for it.
TEST_F(QuitQuestionTest, TheConfirmWindowCarriesOutEachWaitingAction) {
  int asked = 0;
  SetMessageBoxResponder([&](const MessageBoxRequest&) { return ++asked, IDNO; });
  // A page inside the main window, to see the refresh reload it.
  int loads = 0;
  server.Http().Get("/page", [&](const httplib::Request&, httplib::Response& response) {
    ++loads;
    response.set_content("<html><body>page</body></html>", "text/html");
  });
  menuCommand(5, u"", NivraTest::Wide(server.Url("/page")).c_str());
  WebWindow* page = GetLauncherState().pageList.Pages()[0].second;
  ASSERT_TRUE(BrowserTest::RunUntil([&] { return loads == 1 && isDocumentComplete(page->host); }));
  BrowserTest::RunFor(200);
  // The cache the clean removes, in the working folder.
  GetLauncherState().useCurrentPath = 1;
  std::ofstream("nivra3d.fob") << "cache";
  auto label = [&](int32_t id) { return std::u16string(Frame(3)->labels[id]->text.Buffer()); };

  struct Case {
    const char* name;
    std::function<void()> ask;
    int32_t action;
    std::u16string question;
  };
  std::vector<Case> cases = {
      {"clean", [] { menuCommand(1003, u"", u""); }, kConfirmCleanCache, GetLauncherState().cleanPromptText.Buffer()},
      {"refresh", [] { showConfirm(u"again?", kConfirmRefresh); }, kConfirmRefresh, u"again?"},
      {"quit", [&] { PostMessage(Main(), WM_CLOSE, 0, 0); }, kConfirmQuit, u"是否确定退出微端？"},
  };
  for (const Case& c : cases) {
    // A fresh window for each question, the quit last: the quit is taken at
    // once, and a skinned window hidden and then shown again before the X
    // server's focus events of the hide have come back sends the focus back
    // and forth between our windows until the X connection blocks (a fault of
    // the display layer, reported).
    Script("_launcher:newFrameWin(3, 'confirm', 0, 0, 300, 160, 2)"
           ":addLabel(0, 10, 10, 280, 20, 'old', '', 0, 12, 0, 3)"
           ":addLabel(1, 10, 40, 280, 20, '', '', 0, 12, 0, 3)");
    Script("_launcher:addUserButton(100, 100, 80, 30, 'up.png', 'up.png', 'up.png', 1, 3).onClick = "
           "function() _launcher:sendMsg(1024 + 103, 3, 0) end");
    c.ask();
    BrowserTest::RunFor(100);
    ASSERT_TRUE(IsWindowVisible(Frame(3)->hwnd)) << c.name;
    EXPECT_EQ(GetLauncherState().pendingConfirm, c.action) << c.name;
    EXPECT_EQ(label(0), u"") << c.name;
    EXPECT_EQ(label(1), c.question) << c.name;
    // Centred over the main window.
    Rect rect;
    GetWindowRect(Frame(3)->hwnd, &rect);
    EXPECT_EQ(rect.left, kMainX + (kMainWidth - 300) / 2) << c.name;
    EXPECT_EQ(GetLauncherGlobals().quitState, kRunning) << c.name;
    ClickUserButton(3);
    bool quits = c.action == kConfirmQuit;
    EXPECT_EQ(QuitPosted(quits ? 3000 : 300), quits) << c.name;
    EXPECT_FALSE(IsWindowVisible(Frame(3)->hwnd)) << c.name;
    EXPECT_EQ(GetLauncherState().pendingConfirm, kConfirmNone) << c.name;
    GetLauncherGlobals().quitState = kRunning;
    DestroyFrameWindow(3);
  }
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(std::filesystem::exists("nivra3d.fob"));
  GetLauncherState().useCurrentPath = 0;
  // The refresh without a game reloads the page that shows.
  EXPECT_TRUE(BrowserTest::RunUntil([&] { return loads == 2; }));
}

}  // namespace
}  // namespace MessagesTest
