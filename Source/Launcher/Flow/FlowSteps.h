#pragma once
// The pieces the main loop's files share: the passes, showGame, the tear-down
// after a pass, and small helpers over the launcher's windows and pages.
// Used inside Source/Launcher only. User-interface thread only.
#include <cstdint>

#include "Common/Array.h"
#include "Common/String.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// The loader source of a module file on disk: this prefix and the path.
inline constexpr char16_t kLocalLoaderSource[] = u"local:\\\\";

class FrameWindow;
class MainWindow;
struct WebWindow;

// The main window record when its native window exists, else null.
MainWindow* existingMainWindow();
WindowHandle mainWindowHandle();
// The launcher window (slot 0), null when it does not exist.
FrameWindow* existingLauncherWindow();

// The address starts with one of the prefixes (case-sensitive).
bool startsWithAny(Text address, const Array<String>& prefixes);
// The page's current address; empty when the page has no host.
String pageAddress(const WebWindow* page);
// navigationStarted, navigationCompleted and documentCompleted as the page's callbacks.
void installPageRoutines(WebWindow* page);
// The page's state line: "[MC] <what> page 0x.. in window 0x.., pagedone, ready, force".
void logPageState(const WebWindow* page, Text what, int32_t force);
void showAndPaint(WindowHandle window);
// Gives a page's window new style bits, keeping whether it is visible: a
// window becomes visible only by being shown, never by a style change.
void setPageStyle(WindowHandle window, uint32_t style, uint32_t exStyle);

void runLauncherPagesPass();
void runGameAddressPass();
void runLocalLoaderPass();
// After every pass: moves a game page into the main window and runs the game.
void showGame();
// After showGame: resets the pass's state and tears down what it built.
void endPass();

}  // namespace Nivra
