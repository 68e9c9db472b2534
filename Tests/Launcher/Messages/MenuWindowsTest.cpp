// The windows the menu row, the tray and the boss key open and close: the
// boss key window and its rule, the server drop-down filled from a real info
// server, the IM window, the video window of an invoke, the tray toggle, the
// page notices, and the shell opening only web addresses.
#include <chrono>
#include <fstream>
#include <thread>

#include "Launcher/Flow/LauncherMessages.h"
#include "MessagesTestSupport.h"
#include "Net/InfoServer.h"
#include "Net/NetState.h"
#include "Platform/Ui/Controls.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Tray.h"
#include "Platform/Ui/Window.h"
#include "Shell/TrayIcon.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindow.h"
#include "XProbe.h"

namespace MessagesTest {
namespace {

using namespace Nivra;
using MenuWindowsTest = LauncherFixture;
using NivraTest::Wide;

bool TrayHas(WindowHandle window) {
  for (const TrayIcon& icon : GetTrayIcons())
    if (icon.window == window && icon.id == 0) return true;
  return false;
}

Rect ScreenRectOf(WindowHandle window) {
  Rect rect;
  GetWindowRect(window, &rect);
  return rect;
}

// Where an item of the menu row is on the screen.
Rect ItemOnScreen(const TitleBarItem* item) {
  return Rect{item->left, item->top, item->right, item->bottom}.Offset(kMainX, kMainY);
}

TEST_F(MenuWindowsTest, BossKeyNeedsAModifierAndTheKeyHidesAndShowsTheLauncher) {
  std::vector<MessageBoxRequest> asked;
  SetMessageBoxResponder([&](const MessageBoxRequest& request) { return asked.push_back(request), IDOK; });
  Script("_launcher:newFrameWin(2, 'boss', 0, 0, 349, 164, 2):addCheckBox(0, 51, 112, 15, 15, 2)"
         ":addHotkeyBox(0, 132, 68, 100, 20, '', 0, 12, 0, 2)");
  WindowHandle boss = Frame(2)->hwnd;
  LauncherState& state = GetLauncherState();
  menuCommand(1017, u"", u"");
  ASSERT_TRUE(IsWindowVisible(boss));
  EXPECT_EQ(GetFrameHotkey(2, 0), 0x200u);  // Control, to be completed, while no key is set
  EXPECT_FALSE(IsFrameChecked(2, 0));
  menuCommand(1017, u"", u"");
  EXPECT_FALSE(IsWindowVisible(boss));

  struct Case {
    bool checked;
    uint32_t value;
    bool refused;
    int32_t storedKey, storedEnabled;
  };
  const Case cases[] = {
      {true, 0x41, true, 0, 0},       // A alone, switched on: refused
      {false, 0x41, false, 0, 0},     // A alone, switched off: kept as no key
      {true, 0x241, false, 0x241, 1}, // Control+A
  };
  for (const Case& c : cases) {
    asked.clear();
    menuCommand(1017, u"", u"");
    SetFrameCheckState(2, c.checked);
    SetFrameHotkey(2, c.value);
    SendMessage(Main(), MSG_SETBOSS, 2, 0);
    EXPECT_EQ(asked.size(), c.refused ? 1u : 0u) << c.value;
    if (c.refused) {
      EXPECT_EQ(asked[0].text, u"设置的老板键太简单，请至少使用Ctrl，Alt或Shift中的一个键");
      EXPECT_EQ(asked[0].owner, boss);
      EXPECT_EQ(asked[0].type, MB_OKCANCEL);
    }
    EXPECT_EQ(IsWindowVisible(boss), c.refused) << c.value;
    EXPECT_EQ(state.bossHotkey, c.storedKey) << c.value;
    EXPECT_EQ(state.bossKeyEnabled, c.storedEnabled) << c.value;
    // What was stored is kept for the next start: the key, then the switch.
    std::ifstream saved("mcconfig.ini", std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(saved), {});
    if (c.refused) {
      EXPECT_TRUE(bytes.empty()) << c.value;
    } else {
      EXPECT_EQ(bytes, std::string({char(c.storedKey & 0xFF), char(c.storedKey >> 8), 0, 0, char(c.storedEnabled), 0, 0, 0}))
          << c.value;
    }
    ShowWindow(boss, SW_HIDE);
  }
  // The key pressed on the real keyboard hides everything, tray icon included,
  // and the next press brings the launcher back with it.
  addTrayIcon(Main(), u"Nivra");
  unsigned control = UiTest::KeycodeOf("Control_L"), a = UiTest::KeycodeOf("a");
  for (bool shownAfter : {false, true}) {
    UiTest::FakeKey(control, true);
    UiTest::FakeKey(a, true);
    UiTest::FakeKey(a, false);
    UiTest::FakeKey(control, false);
    EXPECT_TRUE(BrowserTest::RunUntil([&] { return IsWindowVisible(Main()) == shownAfter; }, 5000)) << shownAfter;
    EXPECT_EQ(TrayHas(Main()), shownAfter);
  }
}

TEST_F(MenuWindowsTest, DropDownAndUserEntriesToggleTheSameWindowUnderTheDropDownItem) {
  Script("_launcher:newFrameWin(1, 'servers', 0, 0, 200, 300, 2)");
  WindowHandle drop = Frame(1)->hwnd;
  Rect item = ItemOnScreen(Item(1014));
  ASSERT_GT(item.right, kMainX);
  for (auto [open, close] : {std::pair{1014, 1015}, std::pair{1015, 1014}}) {
    menuCommand(open, u"", u"");
    ASSERT_TRUE(IsWindowVisible(drop)) << open;
    Rect rect = ScreenRectOf(drop);
    EXPECT_EQ(rect.right, item.right) << open;
    EXPECT_EQ(rect.top, item.bottom) << open;
    menuCommand(close, u"", u"");
    EXPECT_FALSE(IsWindowVisible(drop)) << close;
  }
}

TEST_F(MenuWindowsTest, InfoAnswerFillsTheDropDownAndItsChoiceSwitchesServer) {
  std::vector<MessageBoxRequest> asked;
  SetMessageBoxResponder([&](const MessageBoxRequest& request) { return asked.push_back(request), IDNO; });
  Script("_launcher:newFrameWin(1, 'servers', 0, 0, 200, 300, 2):addComboBox(0, 10, 10, 180, 24, '', 0, 12, 0, 1)"
         ":addLabel(0, 10, 40, 180, 20, 'none', '', 0, 12, 0, 1)");
  int imLoads = 0;
  std::string queried;
  server.Http().Get("/im", [&](const httplib::Request&, httplib::Response& response) {
    ++imLoads;
    response.set_content("<html><body>chat</body></html>", "text/html");
  });
  std::string answer = "{\"code\":0,\"caption\":\"Player One\",\"imon\":\"1\",\"im\":\"" + server.Url("/im") +
                       "\",\"done\":\"http://127.0.0.1:9/done\",\"list\":["
                       "{\"name\":\"S1\",\"url\":\"http://127.0.0.1:9/game?skey=1\"},"
                       "{\"name\":\"S2\",\"url\":\"http://127.0.0.1:9/game?skey=2\"},"
                       "{\"name\":\"S3\",\"url\":\"http://127.0.0.1:9/game?skey=3\"}]}";
  server.Http().Get("/info", [&](const httplib::Request& request, httplib::Response& response) {
    queried = request.target;
    response.set_content(answer, "application/json");
  });
  LauncherState& state = GetLauncherState();
  state.infoServer.queryTemplate = Wide(server.Url("/info?skey={skey}")).c_str();
  state.infoServer.keyName1 = u"skey";
  state.infoServer.resultKey = u"code";
  state.infoServer.successValue = u"0";
  GetLauncherGlobals().lastPageAddress = u"http://127.0.0.1:9/game?skey=2";
  NetState& net = GetLauncherNetState();
  const InfoServerSettings& info = state.infoServer;
  startServerInfoQuery(net, info.queryTemplate.Buffer(), info.keyName1.Buffer(), info.keyName2.Buffer(),
                       GetLauncherGlobals().lastPageAddress.Buffer(), info.signTemplate.Buffer());
  ASSERT_TRUE(BrowserTest::RunUntil([&] {
    pollServerInfo();
    return Logged("[MC] Server data done");
  }));
  EXPECT_EQ(queried, "/info?skey=2");
  WindowHandle combo = FindFrameComboBox(1, 0)->control;
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ComboText(combo, i), u"S" + std::u16string(1, char16_t(u'1' + i)));
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);  // the current server
  EXPECT_EQ(std::u16string(Frame(1)->labels[0]->text.Buffer()), u"S2");
  EXPECT_EQ(std::u16string(Item(1015)->label.Buffer()), u"Player One");
  for (int32_t id : {1014, 1015}) EXPECT_EQ(Item(id)->visibleIn, kVisibleAlways) << id;
  // The answer's IM switch opens the IM window on its address.
  ASSERT_NE(GetLauncherGlobals().imWindow, nullptr);
  EXPECT_TRUE(BrowserTest::RunUntil([&] { return imLoads == 1; }));

  // The same server again only reloads the game: the player is asked, and "No" keeps it.
  SendMessage(Main(), MSG_CS, 1, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, u"当前服与要切换的服一致，继续将导致游戏界面刷新，请确认是否继续？");
  EXPECT_FALSE(QuitPosted(200));
  // Another server ends the pass on its address.
  SendMessage(combo, CB_SETCURSEL, 2, 0);
  SendMessage(Main(), MSG_CS, 1, 0);
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(std::u16string(net.currentServerName.Buffer()), u"S3");
  EXPECT_EQ(std::u16string(Frame(1)->labels[0]->text.Buffer()), u"S3");
  EXPECT_TRUE(Logged("[MC] Change server to S3"));
  // A slot without the combo box, or beyond the table, changes nothing.
  for (WParam slot : {WParam(2), WParam(7)}) SendMessage(Main(), MSG_CS, slot, 0);
  EXPECT_FALSE(QuitPosted(200));
}

TEST_F(MenuWindowsTest, ImEntryOpensHidesAndBringsBackTheImWindowUnderItsItem) {
  server.Page("/im", "<html><body>chat</body></html>");
  ImWindowSettings& im = GetLauncherState().imWindow;
  im.width = 300;
  im.height = 400;
  std::u16string address = Wide(server.Url("/im"));
  menuCommand(1012, u"", address.c_str());
  WebWindow* window = GetLauncherGlobals().imWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->type, kWebWindowChat);
  EXPECT_TRUE(window->hideOnClose);
  EXPECT_TRUE(IsWindowVisible(window->hwnd));
  // Under the item, kept 6 pixels inside the main window's right edge.
  Rect item = ItemOnScreen(Item(1012));
  Rect expected{std::min(item.left, kMainX + kMainWidth - 300 - 6), item.bottom, 0, 0};
  Rect rect = ScreenRectOf(window->hwnd);
  EXPECT_EQ(rect.left, expected.left);
  EXPECT_EQ(rect.top, expected.top);
  menuCommand(1012, u"", address.c_str());  // the second click hides it
  EXPECT_FALSE(IsWindowVisible(window->hwnd));
  for (bool minimised : {false, true}) {
    MoveWindow(window->hwnd, 5, 5, 300, 400, true);
    if (minimised) ShowWindow(window->hwnd, SW_MINIMIZE);
    menuCommand(1012, u"", u"");  // back, at its place under the item
    EXPECT_EQ(GetLauncherGlobals().imWindow, window) << minimised;
    EXPECT_TRUE(IsWindowVisible(window->hwnd) && !IsIconic(window->hwnd)) << minimised;
    EXPECT_EQ(ScreenRectOf(window->hwnd).left, expected.left) << minimised;
    EXPECT_EQ(ScreenRectOf(window->hwnd).top, expected.top) << minimised;
  }
}

TEST_F(MenuWindowsTest, OpenVideoInvokeOpensTheFloatingWindowOrLogsTheCount) {
  int loads = 0;
  server.Http().Get("/video", [&](const httplib::Request&, httplib::Response& response) {
    ++loads;
    response.set_content("<html><body>video</body></html>", "text/html");
  });
  auto number = [](double value) {
    Variable v(nullptr, kVariableDouble);
    v.SetNumber(value);
    return v;
  };
  auto text = [](const std::u16string& value) {
    Variable v(nullptr, kVariableString);
    v.SetString(value.c_str());
    return v;
  };
  InvokeArguments few;
  for (double value : {1, 2, 3}) few.values.Append(number(value));
  SendMessage(Main(), 1086, WParam(u"openvideo"), LParam(&few));
  EXPECT_TRUE(Logged("[MC] Open video param count error 3"));
  EXPECT_EQ(GetLauncherGlobals().videoWindow, nullptr);
  EXPECT_EQ(few.result.Kind(), kVariableUntyped);

  InvokeArguments call;
  for (double value : {40.9, 70.0, 320.0, 240.0}) call.values.Append(number(value));
  call.values.Append(text(u"Live"));
  call.values.Append(text(Wide(server.Url("/video"))));
  SendMessage(Main(), 1086, WParam(u"openvideo"), LParam(&call));
  EXPECT_TRUE(Logged("[MC] _WM_INVOKE called, openvideo"));
  EXPECT_EQ(call.result.Kind(), kVariableBoolean);
  EXPECT_EQ(call.result.AsInteger(), 1);
  WebWindow* video = GetLauncherGlobals().videoWindow;
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->type, kWebWindowFloating);
  EXPECT_TRUE(IsWindowVisible(video->hwnd));
  Rect rect = ScreenRectOf(video->hwnd);
  EXPECT_EQ(rect.left, kMainX + 40);  // truncated, relative to the main window
  EXPECT_EQ(rect.Width(), 320);
  EXPECT_TRUE(BrowserTest::RunUntil([&] { return loads == 1 && isDocumentComplete(video->host); }));
  // An empty address opens nothing.
  InvokeArguments empty;
  for (double value : {0, 0, 1, 1}) empty.values.Append(number(value));
  empty.values.Append(text(u"x"));
  empty.values.Append(text(u""));
  GetLauncherGlobals().videoWindow = nullptr;
  SendMessage(Main(), 1086, WParam(u"openvideo"), LParam(&empty));
  EXPECT_EQ(empty.result.AsInteger(), 0);
  GetLauncherGlobals().videoWindow = video;
}

TEST_F(MenuWindowsTest, TrayClickHidesToTheTrayOnlyWhereATrayShows) {
  addTrayIcon(Main(), u"Nivra");
  ASSERT_FALSE(TrayHostExists());  // a bare X server
  auto clickTray = [&] { ClickTrayIcon(Main(), 0, WM_LBUTTONDOWN, WM_LBUTTONUP); };
  auto shown = [&] { return IsWindowVisible(Main()) && !IsIconic(Main()); };
  // No tray shows the icon: the window goes to the task bar and comes back.
  clickTray();
  EXPECT_TRUE(BrowserTest::RunUntil([&] { return IsIconic(Main()); }, 5000));
  EXPECT_TRUE(IsWindowVisible(Main()));
  clickTray();
  EXPECT_TRUE(BrowserTest::RunUntil(shown, 5000));
  // With a tray the window hides, the icon stays, and a click shows it again.
  UiTest::BecomeSystemTray();
  ASSERT_TRUE(TrayHostExists());
  menuCommand(1011, u"", u"");  // the tray button
  EXPECT_TRUE(BrowserTest::RunUntil([&] { return !IsWindowVisible(Main()); }, 5000));
  EXPECT_TRUE(TrayHas(Main()));
  clickTray();
  EXPECT_TRUE(BrowserTest::RunUntil(shown, 5000));
  EXPECT_TRUE(TrayHas(Main()));
}

TEST_F(MenuWindowsTest, PageNoticesFlashAndNameTheImEntry) {
  server.Page("/notice", "<html><body><script>window.external.getNewMsg();"
                         "window.external.getGsName('S9');</script></body></html>");
  server.Page("/im", "<html><body>chat</body></html>");
  menuCommand(5, u"", Wide(server.Url("/notice")).c_str());
  MainWindow& main = *GetLauncherState().mainWindow;
  ASSERT_TRUE(BrowserTest::RunUntil([&] { return Logged("[MC] Got gs name: S9"); }));
  EXPECT_TRUE(Logged("[MC] Got new message"));
  // A page of the menu row stays in sight once loaded.
  WebWindow* page = GetLauncherState().pageList.Pages()[0].second;
  EXPECT_TRUE(BrowserTest::RunUntil([&] { return isDocumentComplete(page->host) && IsWindowVisible(page->hwnd); }));
  BrowserTest::RunFor(100);
  EXPECT_TRUE(IsWindowVisible(page->hwnd));
  EXPECT_EQ(main.flashId, 1012);
  EXPECT_EQ(std::u16string(Item(1012)->label.Buffer()), u"S9");
  EXPECT_EQ(Item(1012)->visibleIn, kVisibleAlways);
  // The IM window restored tells the main window to stop the highlight.
  GetLauncherState().imWindow.width = 200;
  GetLauncherState().imWindow.height = 200;
  menuCommand(1012, u"", Wide(server.Url("/im")).c_str());
  SendMessage(GetLauncherGlobals().imWindow->hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(Logged("[MC] Clear blur state"));
  EXPECT_EQ(main.flashId, 0);
}

TEST_F(MenuWindowsTest, OnlyWebAddressesGoToTheDesktopOpener) {
  // A stand-in for the desktop's opener that records what it is given.
  std::filesystem::path bin = mFolder / "bin", record = mFolder / "opened.txt";
  std::filesystem::create_directories(bin);
  {
    std::ofstream opener(bin / "xdg-open");
    opener << "#!/bin/sh\necho \"$@\" >> " << record.string() << "\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  std::string path = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  for (const char16_t* address : {u"file:///etc/passwd", u"/usr/bin/xterm", u"javascript:alert(1)", u"smb://host/x",
                                  u"HTTPS://example.test/forum"})
    menuCommand(0, u"", address);
  auto opened = [&] {
    std::ifstream in(record);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_TRUE(BrowserTest::RunUntil([&] { return !opened().empty(); }, 5000));
  BrowserTest::RunFor(300);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(opened(), "HTTPS://example.test/forum\n");
  EXPECT_TRUE(Logged("[MC] Not a web address, not opened: file:///etc/passwd"));
}

}  // namespace
}  // namespace MessagesTest
