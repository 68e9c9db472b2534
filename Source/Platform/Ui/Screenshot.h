#pragma once
// Screenshots: the pixels of one window (with its children), or of the whole
// screen composed from the visible top-level windows in z-order over the
// desktop colour, saved as PNG.
//
// Settings: SCREENSHOT_DIR (a folder) switches on automatic screen shots, taken
// at the moments listed in SCREENSHOT_AT (comma separated, default "show,quit"):
// "show" after a top-level window was shown and painted, "quit" when a thread
// retrieves WM_QUIT, "interval:<ms>" at most every so many milliseconds while
// messages are pumped. Files are named "screen-<n>-<moment>.png".
#include <memory>

#include "Platform/Ui/Surface.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

constexpr uint32_t kDesktopColor = 0x1E3A5F;

// Windows are composed after their pending painting is done (on the calling thread).
std::unique_ptr<Surface> CaptureWindow(WindowHandle window);  // null for a bad window
std::unique_ptr<Surface> CaptureScreen();
// Paths are UTF-8 or engine paths ("\" separators are accepted).
bool SaveWindowScreenshot(WindowHandle window, const char16_t* path);
bool SaveScreenScreenshot(const char16_t* path);

// Called by the message queue at its moments ("show", "quit", "interval").
void NoteScreenshotMoment(const char* moment);
// Re-reads the screenshot settings (tests change them).
void ReloadScreenshotSettings();

}  // namespace Nivra
