#include "Launcher/Startup.h"

#include "Common/CommandLine.h"
#include "Common/Log.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Launcher/FrameButtonClicks.h"
#include "Launcher/Flow/FlowSteps.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Hall/HallInstaller.h"
#include "Launcher/Hall/OutsideSenders.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Launcher/Plugins/PluginCheck.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Launcher/ScriptConfiguration.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Launcher/Update/SelfUpdate.h"
#include "Platform/AlertableSleep.h"
#include "Platform/Directories.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Thread.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Platform/Ui/WindowIcon.h"
#include "Script/LuaScriptManager.h"
#include "Shell/BossHotkey.h"
#include "Shell/EnvironmentNumbers.h"
#include "Shell/TrayIcon.h"
#include "Window/BrowserHost.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/MessagePump.h"
#include "Window/SkinWindowClass.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// Step 1: the command line, converted through the ANSI code page into 1024 characters.
void TakeCommandLine(LauncherState& state, const std::vector<std::string>& arguments) {
  state.cmd = BuildCommandLine(arguments);
}

// Step 2: the file name (with extension) of the program's own path.
void TakeExeName(LauncherState& state) { state.exeName = GetFileName(GetModulePath(), 1, 0); }

// Step 3: the current directory at start; empty when it cannot be read.
void TakeStartDirectory(LauncherGlobals& globals) { globals.startDirectory = GetCurrentDirectory(); }

// Step 6: the script manager, unless the core already has one.
LuaScriptManager* CreateScriptManager() {
  if (gEngineCore->scriptManager != nullptr) return gEngineCore->scriptManager;
  LuaScriptManager* manager = new LuaScriptManager();
  PrintMessage(u"[KL] Lua ScriptManager Created");
  return manager;
}

// Step 8: numbers that child processes and the game module read.
void SetEnvironmentNumbers() {
  setEnvironmentNumber(1, u"[MICRO-CLIENT]");
  setEnvironmentNumber(0, u"[NIVRA-3D]");
}

// Step 10: the handlers of the skinned windows, the main window and the game window.
void InstallHandlers() {
  InstallFrameButtonHandler();
  InstallLauncherHandlers();
  InstallGameWindowHandlers();
}

// Step 13: the script's progress window shows while the start-up work runs.
void ShowProgressWindow(const LauncherState& state) {
  FrameWindow* progress = FindFrameWindow(kProgressWindow);
  if (progress == nullptr) return;
  ShowWindow(progress->hwnd, SW_SHOW);
  UpdateWindow(progress->hwnd);
  if (state.updateRole == kUpdateCopy) SetFrameProgress(kProgressWindow, 0.95f);
  if (state.updateRole == kUpdateDelete) SetFrameProgress(kProgressWindow, 0.99f);
}

// Step 17: the self-update role the script chose (Update/SelfUpdate.h).
void RunUpdateRole(const LauncherState& state) {
  switch (state.updateRole) {
    case kUpdateCopy:
      copyStep(state.updatePath);
      break;
    case kUpdateDelete:
      deleteStep(state.updatePath);
      break;
    default:
      updateCheck();
      break;
  }
}

int32_t WaitForCopy(uint32_t) { return GetLauncherGlobals().copyDone ? 0 : 1; }

// Step 18.1: the cache copy on its own thread, the progress window pumped meanwhile.
void CopyCachedFiles(LauncherGlobals& globals) {
  FrameWindow* progress = FindFrameWindow(kProgressWindow);
  if (progress == nullptr) return;
  globals.copyDone = 0;
  if (!globals.copyWorker.Start([](void*) { copyWorker(); }, nullptr)) return;
  while (!globals.copyDone) pumpMessages(progress->hwnd, WaitForCopy, nullptr);
  globals.copyWorker.Join();
}

// Step 18.4: the launcher window takes the program's icon and title, the
// launcher page loads the operator's first page, and the hall installer's
// download starts when the script named one.
void PrepareLauncherPages(LauncherState& state) {
  if (FrameWindow* launcher = FindFrameWindow(0)) {
    if (std::shared_ptr<const Image> icon = ProgramIcon()) SetWindowIcon(launcher->hwnd, ICON_BIG, icon);
    SetWindowText(launcher->hwnd, state.title);
  }
  // addWebWindow has sent the page there already: a second request for the
  // same address would only restart the load it is in.
  WebWindow* page = state.pageList.findLauncherPage();
  if (page != nullptr && pageAddress(page) != state.mainPageAddress) navigate(page->host, state.mainPageAddress);
  startHallDownloadForMode();
}

// Step 18.5: the progress window ends full.
void CloseProgressWindow() {
  if (FindFrameWindow(kProgressWindow) == nullptr) return;
  SetFrameProgress(kProgressWindow, 1.0f);
  AlertableSleep(50);
  DestroyFrameWindow(kProgressWindow);
}

// Shuts the script manager down and destroys it (shutdown step 7, or step 12
// after an abort).
void DestroyScriptManager() {
  LuaScriptManager* manager = gEngineCore->scriptManager;
  if (manager == nullptr) return;
  manager->Shutdown();
  delete manager;
}

// Shutdown step 1: the main window goes with its tray icon and boss key.
void DestroyMainWindow(LauncherState& state) {
  MainWindow* main = state.mainWindow;
  if (main == nullptr || main->hwnd == nullptr) return;
  if (IsWindow(main->hwnd)) {
    removeTrayIcon(main->hwnd);
    UnregisterHotKey(main->hwnd, 0);
    if (state.gameWindowDestroyed != nullptr) state.gameWindowDestroyed(state.gameWindow);
    DestroyWindow(main->hwnd);
  }
  main->hwnd = nullptr;
  state.gameWindow = nullptr;
}

// Shutdown steps 2 and 3: the game page, then every other page.
void DestroyPages(LauncherState& state, LauncherGlobals& globals) {
  // The game page is only looked at while the list still holds it.
  WindowHandle gamePageWindow = nullptr;
  for (const auto& entry : state.pageList.Pages())
    if (entry.second == globals.gamePage) gamePageWindow = entry.second->hwnd;
  if (gamePageWindow != nullptr) state.pageList.destroyPagesOf(gamePageWindow);
  globals.gamePage = nullptr;
  state.pageList.destroyPages();
}

// Windows go before the script manager: buttons and page callbacks hold
// script objects. Shared by the normal shutdown and the script's abort, so
// neither leaves a window behind.
void DestroyWindowsAndScript(LauncherState& state, LauncherGlobals& globals) {
  DestroyMainWindow(state);
  DestroyPages(state, globals);
  releaseBrowserViews();  // nothing waits any more: later pages get their views at once
  // A player who quits while a plugin is missing is offered its setup.
  offerPluginSetup();
  for (uint32_t id = 0; id < uint32_t(kFrameWindowSlots); ++id) DestroyFrameWindow(id);
  globals.launcherWindow = nullptr;
  destroyImAndVideoWindows();
  DestroyScriptManager();
}

int Shutdown(LauncherState& state, LauncherGlobals& globals) {
  DestroyWindowsAndScript(state, globals);
  PrintMessage(u"[MC] Shutdown complete");
  return 0;
}

}  // namespace

String BuildCommandLine(const std::vector<std::string>& arguments) {
  std::vector<String> wide;
  wide.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    // Each argument is converted alone so that quoting is judged on characters.
    char16_t* text = AnsiToUnicode(nullptr, 0, argument.c_str(), -1, nullptr);
    wide.emplace_back(text);
    delete[] text;
  }
  String line = JoinCommandLine(wide);
  if (line.Length() > kCommandLineLength) line.Remove(kCommandLineLength);
  return line;
}

int RunLauncher(const std::vector<std::string>& arguments) {
  LauncherState& state = GetLauncherState();
  LauncherGlobals& globals = GetLauncherGlobals();
  TakeCommandLine(state, arguments);
  TakeExeName(state);
  TakeStartDirectory(globals);
  PrintMessage(u"[MC] Start %ls in %ls, cmd : %ls", state.exeName, globals.startDirectory, state.cmd);
  installMissingPlugins();
  state.mainWindow = &GetLauncherMainWindow();

  LuaScriptManager* manager = CreateScriptManager();
  RegisterLauncherScripting(manager);
  manager->Startup();
  SetEnvironmentNumbers();
  // The pages the script adds get their engine views once the main loop has
  // shown the first window (the launcher window or the main window).
  holdBrowserViews();
  // The launcher window exists before the script runs; the script moves, sizes and dresses it.
  NewFrameWin(0, state.title, 0, 0, 800, 600, kFrameLayered);
  globals.launcherWindow = FindFrameWindow(0);
  InstallHandlers();

  RunConfigurationScript(manager);
  if (state.abortRequested) {
    // Step 12: nothing else is shown, cleaned or written.
    PrintMessage(u"[MC] Start-up aborted by the script");
    DestroyWindowsAndScript(state, globals);
    return 1;
  }

  ShowProgressWindow(state);
  applyAutoStart();
  chooseWorkingFolder();
  applyLogSwitch(readMcConfigLine());
  RunUpdateRole(state);
  if (globals.quitState == kRunning) {
    CopyCachedFiles(globals);
    installProgramCopy();
    loadBossKeySettings();
    if (state.mcType == kMcLauncherPages) PrepareLauncherPages(state);
    CloseProgressWindow();
    if (globals.quitState == kRunning) {
      startOutsideSenders();
      runMainLoop();
      stopOutsideSenders();
    }
  }
  return Shutdown(state, globals);
}

}  // namespace Nivra
