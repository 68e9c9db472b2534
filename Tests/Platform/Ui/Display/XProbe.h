#pragma once
// A connection of the test's own to the X server: pixels as the server has
// them, the desktop colour, and real input through the XTEST extension. Xlib's
// macros stay inside XProbe.cpp.
#include <cstdint>
#include <string>
#include <vector>

namespace Nivra::UiTest {

bool OpenProbe(const std::string& display);
void CloseProbe();
void SetRootColor(uint32_t rgb);
uint32_t ProbePixel(int x, int y);  // 0xRRGGBB; 0xFFFFFFFF when it cannot be read
void SyncBackendDisplay();          // waits until the backend's requests are handled

// Real input: the pointer moves, buttons (1 left, 2 middle, 3 right, 4/5 wheel)
// and keys by X key code.
void FakeMotion(int x, int y);
void FakeButton(unsigned button, bool down);
void FakeKey(unsigned keycode, bool down);
unsigned KeycodeOf(const char* keysymName);  // "a", "Return"...
// Gives `keycode` the keysyms of another layout's key (lower and upper case).
void RemapKey(unsigned keycode, const char* lower, const char* upper);

// Other programs: the top-level X window at a point (0 for none), the window
// manager's close request to it, and a window of the probe's own that takes
// the keyboard.
unsigned long TopLevelAt(int x, int y);
void SendCloseRequest(unsigned long window);
void SendIconifyRequest(unsigned long window);  // what a taskbar's "minimise" asks the window manager
void MapWindowAgain(unsigned long window);      // a taskbar's "restore" after an iconify
// What a pager or a tiling gesture asks of the window manager: a new place and size.
void AskManagerToPlace(unsigned long window, int x, int y, int width, int height);
// Where the X server has the window, on the screen.
bool XGeometry(unsigned long window, int* x, int* y, int* width, int* height);
void TakeKeyboardWithOwnWindow();
unsigned long FocusedWindow();  // the X window with the input focus
bool FocusIsIn(unsigned long window);  // that window, or a window inside it
// Another program sets the input focus to PointerRoot: from then on the
// keyboard follows the pointer, from window to window.
void FocusFollowsPointerRoot();

// The desktop's other programs and what they see of our windows.
bool WindowManagerRunning();  // _NET_SUPPORTING_WM_CHECK is set
bool CompositorRunning();     // the compositing manager selection has an owner
bool SystemTrayRunning();     // the system tray selection has an owner
bool HasNetWmState(unsigned long window, const char* state);  // "_NET_WM_STATE_ABOVE"...
unsigned long TransientFor(unsigned long window);
bool IsOverrideRedirect(unsigned long window);
// The name of the cursor the X server shows now ("" for an unnamed one).
std::string CursorShown();
// The given windows in the X server's stacking order, bottom first (each by
// the window manager's frame that holds it, if any).
std::vector<unsigned long> StackedBottomUp(const std::vector<unsigned long>& windows);
bool IsManaged(unsigned long window);  // the window manager has set WM_STATE
// Unmaps and destroys of one X window from now on, as the X server reports them.
void WatchUnmaps(unsigned long window);
int UnmapsSeen(unsigned long window);
std::string WindowTitle(unsigned long window);  // WM_NAME
bool WantsAttention(unsigned long window);      // the urgency hint
bool PointerGrabbed();  // another client holds the pointer

// A window of the probe's own (another program's) that records presses on it.
void ShowProbeWindow(int x, int y, int width, int height, uint32_t rgb);
bool ProbeWindowPressed();  // a press reached it since the last call

// Another program's key grab on the root window with Control and Alt: true
// when the X server grants it; the grab is kept until UngrabKeyAsProbe.
bool GrabControlAltKeyAsProbe(unsigned keycode);
void UngrabKeyAsProbe(unsigned keycode);

// Plays an XEmbed system tray: owns the tray selection of screen 0.
void BecomeSystemTray();

}  // namespace Nivra::UiTest
