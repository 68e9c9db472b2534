#include "MessagesTestSupport.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/LauncherWindows.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Net/NetState.h"
#include "Platform/Ui/Controls.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/Tray.h"
#include "Platform/Ui/Window.h"
#include "Shell/TrayIcon.h"
#include "Window/BrowserHost.h"
#include "Window/WebWindow.h"
#include "XProbe.h"

namespace MessagesTest {

using namespace Nivra;

namespace {

void ResetLauncher() {
  LauncherState& state = GetLauncherState();
  state.title = u"Nivra";
  state.exitAddress = u"";
  state.kickFunction = u"";
  state.pendingConfirm = kConfirmNone;
  state.mcType = kMcLauncherPages;
  state.mainPageAddress = u"";
  state.pluginSetupUrl = u"";
  state.infoServer = InfoServerSettings();
  state.imWindow = ImWindowSettings();
  state.bossHotkey = 0;
  state.bossKeyEnabled = 0;
  state.gameWindow = nullptr;
  LauncherGlobals& globals = GetLauncherGlobals();
  globals.quitState = kRunning;
  globals.loginDone = 0;
  globals.refreshGuard = 0;
  globals.resizing = 0;
  globals.launcherWindowShown = 0;
  globals.lastPageAddress = u"";
  NetState& net = GetLauncherNetState();
  freeTaskThread(net.main.task);
  net.main.task = nullptr;
  net.main.kind = _NET_KIND_NONE;
  net.main.buffer.Clear();
  net.resultCode = net.userCaption = net.imSwitch = net.imAddress = u"";
  net.currentServerName = net.loginDoneAddress = u"";
  net.serverNames.Clear();
  net.serverAddresses.Clear();
}

void Drain() {
  Message message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
}

GtkWidget* ShownButton(GtkWidget* widget, const char* label) {
  if (GTK_IS_BUTTON(widget) && gtk_widget_get_mapped(widget)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(widget));
    if (text && std::string(text) == label) return widget;
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* item = children; item && !found; item = item->next) found = ShownButton(GTK_WIDGET(item->data), label);
  g_list_free(children);
  return found;
}

}  // namespace

void LauncherFixture::SetUp() {
  ScriptTest::SetUp();
  mPrevious = std::filesystem::current_path();
  mFolder = std::filesystem::temp_directory_path() / ("nivra-messages-" + std::to_string(::getpid()));
  std::filesystem::create_directories(mFolder);
  std::filesystem::current_path(mFolder);
  for (const char* name : {"up.png", "l.png", "m.png", "r.png", "bg.png"}) {
    Surface surface(24, 24);
    surface.Fill(0xFF336699);
    ASSERT_TRUE(surface.SavePng(name));
  }
  ResetLauncher();
  RegisterLauncherScripting(manager.get());
  manager->Startup();
  InstallLauncherHandlers();
  // The main window as start-up makes it: chrome, the menu row, then the window.
  Script("_launcher:setCustomTitleBarBackground('l.png', 'm.png', 'r.png')"
         ":addCustomIMMenu(true, 1, 'up.png', 'up.png', 'up.png', 'VIP', 'im', 'imon', 0, '', '')"
         ":addCustomUserMenu(true, 2, 'up.png', 'up.png', 'up.png', 'user', 'caption', 'done', 0, '')"
         ":addCustomDropDownMenu(true, 3, 'up.png', 'up.png', 'up.png', 'current', 'name', 'url')"
         ":addCustomBossMenu(true, 4, 'up.png', 'up.png', 'up.png', 'boss', 0, '')");
  MainWindow& main = GetLauncherMainWindow();
  ASSERT_TRUE(CreateMainWindow(&main, kMainX, kMainY, kMainWidth, kMainHeight, u"Nivra", 0x71));
  // Every item is laid out so that the windows opened under them have a place.
  for (int32_t id : {1012, 1014, 1015}) UpdateMenuItem(&main, id, u"", u"", kVisibleAlways);
  ShowWindow(main.hwnd, SW_SHOW);
  UpdateWindow(main.hwnd);
  BrowserTest::RunFor(100);
}

void LauncherFixture::TearDown() {
  SetMessageBoxResponder({});
  // Pages finish loading before they go: a view destroyed mid-load releases
  // script state inside the page engine that the sanitizer build misreads.
  std::vector<WebWindow*> pages{GetLauncherGlobals().imWindow, GetLauncherGlobals().videoWindow};
  for (const auto& entry : GetLauncherState().pageList.Pages()) pages.push_back(entry.second);
  BrowserTest::RunUntil([&] {
    for (WebWindow* page : pages)
      if (page != nullptr && page->host != nullptr && !isDocumentComplete(page->host)) return false;
    return true;
  }, 5000);
  destroyImAndVideoWindows();
  LauncherState& state = GetLauncherState();
  state.pageList.destroyPages();
  for (uint32_t id = 0; id < 7; ++id) DestroyFrameWindow(id);
  MainWindow& main = GetLauncherMainWindow();
  if (main.hwnd) {
    removeTrayIcon(main.hwnd);
    UnregisterHotKey(main.hwnd, 0);
    DestroyWindow(main.hwnd);
  }
  main.hwnd = nullptr;
  main.FreeChrome();
  main.flashId = 0;
  for (int32_t i = 0; i < state.menuDefinitions.Length(); ++i) delete state.menuDefinitions[i];
  state.menuDefinitions.Clear();
  GetFrameWindowHooks() = FrameWindowHooks();
  Drain();
  ResetLauncher();
  ScriptTest::TearDown();
  std::filesystem::current_path(mPrevious);
  std::filesystem::remove_all(mFolder);
}

void LauncherFixture::Script(const std::string& code) {
  Run(code);
  ASSERT_EQ(LastError(), "") << code;
}

WindowHandle LauncherFixture::Main() const { return GetLauncherMainWindow().hwnd; }

TitleBarItem* LauncherFixture::Item(int32_t id) const {
  MainWindow& main = GetLauncherMainWindow();
  for (Array<TitleBarItem*>* list : {&main.leftItems, &main.rightItems})
    for (int32_t i = 0; i < list->Length(); ++i)
      if ((*list)[i]->id == id) return (*list)[i];
  return nullptr;
}

bool LauncherFixture::QuitPosted(int milliseconds) {
  bool quit = false;
  BrowserTest::RunUntil(
      [&] {
        Message message;
        while (!quit && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
          if (message.message == WM_QUIT) quit = true;
          else DispatchMessage(&message);
        }
        return quit;
      },
      milliseconds);
  return quit;
}

void LauncherFixture::Click(int x, int y) {
  UiTest::FakeMotion(x, y);
  BrowserTest::RunFor(30);
  UiTest::FakeButton(1, true);
  UiTest::FakeButton(1, false);
  BrowserTest::RunFor(100);
}

void LauncherFixture::ClickUserButton(uint32_t slot) {
  FrameWindow* window = Frame(slot);
  ASSERT_NE(window, nullptr);
  const FrameButton* button = nullptr;
  for (int32_t i = 0; i < window->buttons.Length() && button == nullptr; ++i)
    if (window->buttons[i]->kind == kUserButton) button = window->buttons[i];
  ASSERT_NE(button, nullptr);
  Rect rect;
  GetWindowRect(window->hwnd, &rect);
  Click(rect.left + (button->left + button->right) / 2, rect.top + (button->top + button->bottom) / 2);
}

void* OpenDialog() {
  GtkWidget* dialog = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next)
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
      dialog = GTK_WIDGET(item->data);
  g_list_free(windows);
  return dialog;
}

int OpenDialogCount() {
  int count = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next)
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) ++count;
  g_list_free(windows);
  return count;
}

bool ClickDialogButton(const char* label) {
  auto* dialog = static_cast<GtkWidget*>(OpenDialog());
  GtkWidget* target = dialog ? ShownButton(dialog, label) : nullptr;
  if (target == nullptr) return false;
  GtkAllocation place;
  gtk_widget_get_allocation(target, &place);
  int left = 0, top = 0;
  gdk_window_get_origin(gtk_widget_get_window(target), &left, &top);
  UiTest::FakeMotion(left + place.x + place.width / 2, top + place.y + place.height / 2);
  UiTest::FakeButton(1, true);
  UiTest::FakeButton(1, false);
  return true;
}

std::u16string ComboText(WindowHandle combo, int index) {
  char16_t text[256] = {};
  SendMessage(combo, CB_GETLBTEXT, WParam(index), LParam(text));
  return text;
}

}  // namespace MessagesTest
