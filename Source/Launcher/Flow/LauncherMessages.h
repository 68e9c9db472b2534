#pragma once
// The launcher's message handlers and the small windows they open: the main
// window's message handler (invoke, tray, boss key, page notices, the script's
// messages), the skinned windows' pre-filter and button clicks, the menu
// commands, the quit question and the confirm window, the IM and video
// windows, the server drop-down filled from the info answer.
//
// Launcher messages (WM_USER is 1024) and who sends them:
//
//   1086  invoke: wParam the function name, lParam an InvokeArguments (below)
//         or null; from the game module or any sender
//   1090  tray icon: wParam the icon id, lParam the mouse message
//   1091  refresh request, from the launcher to the game module
//   1092  close notice: quit at once
//   1124  MSG_CS, change server: wParam skinned-window slot, lParam combo box id
//   1125  MSG_LOGOFF
//   1126  MSG_SETBOSS: wParam skinned-window slot, lParam the controls' id
//   1127  MSG_CONFIRM: wParam the confirm window's slot
//   1128  MSG_CLOSEFRM: wParam skinned-window slot
//   1129  MSG_SETUPPLUGIN (the skinned windows' pre-filter)
//   1224  a page has a new chat message; 1225 a page names its game server
//         (wParam the text); 1226 a page's console line (the game module's);
//         1227 the IM window was hidden by its close button or restored
//   1281  hall message: wParam a HallMessage record (Flow/HallMessage.h)
//
// docs/launcher-messages.md maps them, the commands and the dialogs.
// User-interface thread only.
#include <cstdint>

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/Variable.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

struct MainWindowMessage;
struct FrameMessage;
class FrameWindow;
class ScriptObject;

constexpr uint32_t WM_LAUNCHER_INVOKE = 1086;
constexpr uint32_t WM_GAME_REFRESH = 1091;
constexpr uint32_t WM_CLOSE_NOTICE = 1092;
constexpr uint32_t MSG_CS = 1124;
constexpr uint32_t MSG_LOGOFF = 1125;
constexpr uint32_t MSG_SETBOSS = 1126;
constexpr uint32_t MSG_CONFIRM = 1127;
constexpr uint32_t MSG_CLOSEFRM = 1128;
constexpr uint32_t MSG_SETUPPLUGIN = 1129;
constexpr uint32_t WM_HALL_MESSAGE = 1281;

// Skinned-window slots with a fixed role here.
constexpr uint32_t kServerDropDownSlot = 1;
constexpr uint32_t kBossKeySlot = 2;
constexpr uint32_t kConfirmSlot = 3;

// The argument list of an invoke: the call's values in order (texts kind 15,
// numbers kind 13, booleans kind 2), and the slot the launcher answers in
// (openvideo stores a boolean there).
struct InvokeArguments {
  Array<Variable> values;
  Variable result;
};

// Start-up: installs the main window's message and command handlers, the
// skinned windows' pre-filter and click handler.
void InstallLauncherHandlers();

int32_t mainWindowMessage(const MainWindowMessage& message);
int32_t frameWindowFilter(const FrameMessage& message);
void frameButtonClicked(int32_t buttonId, ScriptObject* buttonObject, FrameWindow* window);
void menuCommand(int32_t id, Text caption, Text text);

// true when quitting is allowed.
bool quitQuestion(WindowHandle window, Text exitAddress);
void showConfirm(Text text, int32_t action);
void confirm(uint32_t slot);
void toggleMainWindow(bool withTray);
bool openImWindow(Text address, Text caption, bool recreate);
bool openVideoWindow(int32_t x, int32_t y, int32_t width, int32_t height, Text title, Text address);
void destroyImAndVideoWindows();
void applyServerInfo();
void pollServerInfo();
// The script's cleanCache: the confirm window when there is one, else the question box.
void askCleanCache();
// MSG_SETUPPLUGIN: starts the plugin setup program elevated.
void runPluginSetup();


}  // namespace Nivra
