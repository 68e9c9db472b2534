#pragma once
// The game loader: obtains the game's loader module (from a local path or by
// download from the address a game page gives), checks that it is genuine,
// loads it and hosts it in the game window, a child window laid over the game
// page inside the main window. Until the module renders, the game window shows
// the loading screen (an animated picture and the download percentage).
//
// One process-wide record; user-interface thread only.
#include <cstdint>

#include "Common/String.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// Where the module comes from ("local:\\" or "local://" and a path, or an
// address) and the MD5 text it must have (empty for a local source).
void configureLoader(Text source, Text expectedDigest);
// Makes the game folder the current directory and the module's path
// "<folder>/nivra3d.lod" in it.
void chooseGameFolder(Text appName, uint32_t megabytes, bool useCurrentDirectory);
// A setup parameter: "name=value" in text, or text as the value of name.
void addSetupParam(Text text, Text name);

// Creates the game window under parent (the main window's record when parent
// is null) and runs the created handler.
bool createGameWindow(WindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height);
// Starts the loading screen on window; true when the module file is ready.
bool initLoadingScreen(WindowHandle window);
// (Re)starts the module's download from the current host; nothing when the
// source is empty.
void startDownload();
// Advances the download; true once the module file is written and ready.
bool pollDownload();
// Checks, loads and creates the module; false when refused.
bool loadModule();
void unloadModule();
// Unloads, clears the published record address, frees the loading screen and
// the download, and resets the record.
void unloadAll();
bool isModuleLoaded();
// One step of the module (update, render) or of the loading screen.
void tickGameLoader();
// A window message for the module once it renders; 0 before.
int32_t forwardMessage(uint32_t message, WParam wParam, LParam lParam);
// Installs the game window's created and destroyed handlers in LauncherState.
void InstallGameWindowHandlers();
// The game window, null when there is none.
WindowHandle gameWindowHandle();
// The loader's clock in milliseconds (the engine tick unless a test set one).
uint32_t GameLoaderNow();

}  // namespace Nivra
