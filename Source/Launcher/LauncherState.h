#pragma once
// LauncherState: the launcher's single state record. It holds every setting the
// configuration script makes and most of the launcher's run-time state; it is
// created before the entry point runs and destroyed after it returns.
#include <atomic>
#include <cstdint>

#include "Common/Array.h"
#include "Common/Singleton.h"
#include "Common/String.h"
#include "Net/InfoServer.h"
#include "Net/NetState.h"
#include "Platform/Thread.h"
#include "Window/PageList.h"

namespace Nivra {

class FrameWindow;
class MainWindow;
class WebWindow;
struct MenuDefinition;

// What waits for the confirm window.
enum PendingConfirm : int32_t { kConfirmNone = 0, kConfirmQuit = 1, kConfirmCleanCache = 2, kConfirmRefresh = 3 };

// How the launcher runs ("mc type").
enum McType : int32_t { kMcGameAddress = 0, kMcLauncherPages = 1, kMcLocalLoader = 2 };

// Self-update role.
enum UpdateRole : int32_t { kUpdateNormal = 0, kUpdateCopy = 1, kUpdateDelete = 2 };

// Main window style bits.
enum WindowFlag : uint32_t {
  kWindowCaption = 0x01,
  kWindowSystemButtons = 0x10,
  kWindowMaximiseButton = 0x20,
  kWindowMinimiseButton = 0x40,
  kWindowNotResizable = 0x80,
  kWindowMaximiseAtStart = 0x100,
};

// The IM window's settings (setIMParams, setIMTitleBg, setIMCloseButton).
struct ImWindowSettings {
  uint32_t borderColor = 0;
  uint32_t titleColor = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  String titleFont;
  String titleSuffix;
  String titleBackground;
  String closeImage, closeHoverImage;
  int32_t closeTop = 0, closeRight = 0;
};

// Called after the game window is created / before it is destroyed.
using GameWindowHandler = void (*)(void* gameWindow);

constexpr int kFrameWindowSlots = 7;

class LauncherState : public Singleton<LauncherState> {
 public:
  LauncherState() = default;

  int32_t pendingConfirm = kConfirmNone;
  String title;
  String appName;
  String spareText;
  String exeName;
  String cmd;
  String gameAddress;
  String loaderFile;
  String cleanPromptCaption = u"\u63D0\u793A";  // "提示"
  String cleanPromptText = u"\u786E\u5B9A\u6E05\u7406\u6E38\u620F\u7F13\u5B58\u6570\u636E\u5417\uFF1F";  // "确定清理游戏缓存数据吗？"
  uint32_t windowFlags = 0x71;
  // Sets or clears main window style bits (WindowFlag).
  void SetWindowFlag(uint32_t flag, bool set) { windowFlags = set ? (windowFlags | flag) : (windowFlags & ~flag); }
  int32_t width = 1200, height = 900;
  int32_t useCurrentPath = 0;
  int32_t shortcutEnabled = 0;
  int32_t appSize = 900;
  int32_t appTimeout = 3000;
  int32_t abortRequested = 0;
  int32_t mcType = kMcGameAddress;
  String pluginSetupUrl;
  String mcUrl, mcMd5Url;
  int32_t updateRole = kUpdateNormal;
  String updatePath;
  String reportUrl;
  String hallUrl, hallArgs;
  String mainPageAddress;
  ImWindowSettings imWindow;
  // The thirteen info-server texts: the six of setInfoServer, then the answer
  // keys of addCustomUserMenu (2), addCustomDropDownMenu (3), addCustomIMMenu (2).
  InfoServerSettings infoServer;
  int32_t bossHotkey = 0, bossKeyEnabled = 0;
  int32_t appAutoStart = 0;
  String passArgs;
  String exitAddress, kickFunction;
  // Game-hall link: support library handle, connected flag, client object.
  void* hallLibrary = nullptr;
  int32_t hallConnected = 0;
  void* hallClient = nullptr;
  MainWindow* mainWindow = nullptr;
  FrameWindow* frameWindows[kFrameWindowSlots] = {};
  Array<MenuDefinition*> menuDefinitions;
  PageList pageList;  // key -1 marks the main page
  Array<String> loaderParams;
  Array<String> frameUrls, quietUrls;
  void* gameWindow = nullptr;
  GameWindowHandler gameWindowCreated = nullptr, gameWindowDestroyed = nullptr;
};

// Quit state: 0 running, 1 quit confirmed, 2 leave for restart or plugin setup,
// 3 the quit question is showing.
enum QuitState : int32_t { kRunning = 0, kQuitConfirmed = 1, kQuitForRestart = 2, kQuitQuestion = 3 };
// Game stage: 0 none, 1 a game page seen, 2 game parameters taken.
enum GameStage : int32_t { kStageNone = 0, kStageGamePage = 1, kStageParameters = 2 };

// The launcher's other process-wide values; all start at zero or empty.
struct LauncherGlobals {
  int32_t quitState = kRunning;
  int32_t gameStage = kStageNone;
  String startDirectory;
  String lastPageAddress;
  FrameWindow* launcherWindow = nullptr;
  WebWindow* gamePage = nullptr;  // null: none remembered
  WebWindow* imWindow = nullptr;
  WebWindow* videoWindow = nullptr;
  int32_t loginDone = 0, gameSwitchPosted = 0, resizing = 0, launcherWindowShown = 0, refreshGuard = 0;
  uint32_t paramsWaitStart = 0;
  std::atomic<int32_t> copyDone{0};
  Thread copyWorker;  // the cache copy of start-up
};

LauncherState& GetLauncherState();
LauncherGlobals& GetLauncherGlobals();
// The launcher's download slots and last info-server answer.
NetState& GetLauncherNetState();

}  // namespace Nivra
