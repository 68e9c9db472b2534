#pragma once
// The launcher's message handlers and the small windows they open: the main
// window's message handler (invoke, tray, boss key, page notices, the script's
// messages), the skinned windows' pre-filter and button clicks, the menu
// commands, the quit question and the confirm window, the IM and video
// windows, the server drop-down filled from the info answer.
// User-interface thread only.
#include <cstdint>

#include "Common/String.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

struct MainWindowMessage;
struct FrameMessage;
class FrameWindow;
class ScriptObject;

// Start-up: installs the main window's message and command handlers, the
// skinned windows' pre-filter and click handler.
void InstallLauncherHandlers();

int32_t mainWindowMessage(const MainWindowMessage& message);
int32_t frameWindowFilter(const FrameMessage& message);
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

}  // namespace Nivra
