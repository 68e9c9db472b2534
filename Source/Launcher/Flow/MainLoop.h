#pragma once
// The launcher's modes and main loop: each pass shows the windows of the
// current mode (launcher pages, a game address, or a local loader), pumps
// messages until a quit message ends it, moves a game page into the main
// window and starts the game over it, then tears down what the pass built.
// User-interface thread only.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

class WebWindow;

// Runs passes until quitState is non-zero.
void runMainLoop();
// Creates the main window (icon, classic menu, tray icon, boss hotkey) unless
// it exists; false when it cannot be created.
bool ensureMainWindow();
// Navigates the launcher page to address (re-creating it first with restart)
// and chooses the mode the address belongs to.
void switchLocation(bool restart, Text address);

// The page routines installed as a page's callbacks.
void navigationStarted(WebWindow* page);
void navigationCompleted(WebWindow* page);
void documentCompleted(WebWindow* page);

// Pump idle routines: both always answer that pumping goes on.
int32_t gameParamWatch(uint32_t elapsedMilliseconds);
int32_t gameTick(uint32_t elapsedMilliseconds);

// The local-loader preparation: configure the loader from the local loader
// file, choose the game folder and hand it the script's loader parameters.
void prepareLocalLoader();

}  // namespace Nivra
