// The IM window (a chat page of its own, type 3, opened from menu item 1012
// or by the info answer) and the floating video window (type 4, opened by the
// game's "openvideo" invoke). Both wear the IM settings' frame: border and
// title colours, title font, title picture and close button.
#include <map>
#include <memory>

#include "Common/Log.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Flow/MessageSupport.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/MainWindow.h"
#include "Window/SkinPicture.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// The pictures a popup's frame draws; the web window only points at them, so
// they live here until the window is destroyed.
struct FramePictures {
  std::unique_ptr<Image> title, close, closeHover;
};
std::map<const WebWindow*, FramePictures>& Pictures() {
  static std::map<const WebWindow*, FramePictures> sPictures;
  return sPictures;
}

void DestroyPopup(WebWindow*& window) {
  if (window == nullptr) return;
  destroyWebWindow(window);
  Pictures().erase(window);
  window = nullptr;
}

// A popup whose native window went away (the video window's close button
// destroys it) is dropped, so it is made again when asked for.
void DropIfGone(WebWindow*& window) {
  if (window != nullptr && !IsWindow(window->hwnd)) DestroyPopup(window);
}

// Dresses a new popup in the IM settings and loads its first page.
void DressAndNavigate(WebWindow* window, Text suffix, Text windowText, Text address) {
  const ImWindowSettings& im = GetLauncherState().imWindow;
  FramePictures& pictures = Pictures()[window];
  pictures.title.reset(LoadSkinPictureOrNull(im.titleBackground.Buffer()));
  pictures.close.reset(LoadSkinPictureOrNull(im.closeImage.Buffer()));
  pictures.closeHover.reset(LoadSkinPictureOrNull(im.closeHoverImage.Buffer()));
  window->borderColor = im.borderColor;
  window->titleColor = im.titleColor;
  window->titleFont = im.titleFont;
  window->titleSuffix = suffix;
  window->titleBackground = pictures.title.get();
  window->closeImage = pictures.close.get();
  window->closeHoverImage = pictures.closeHover.get();
  window->closeTop = im.closeTop;
  window->closeRight = im.closeRight;
  for (char16_t letter : {u'm', u's', u'c'}) clearHostFlag(window->host, letter);
  SetWindowText(window->hwnd, windowText);
  navigate(window->host, address);
}

// Where the IM window goes: the IM settings' place, else under menu item
// 1012 (kept inside the main window's right edge), else the screen's top right.
Point ImPlace(int32_t width) {
  const ImWindowSettings& im = GetLauncherState().imWindow;
  if (im.x != 0 || im.y != 0) return {im.x, im.y};
  Rect item, main;
  if (MenuItemOnScreen(kImItem, &item) && GetWindowRect(MainHandle(), &main)) {
    int32_t x = item.left;
    if (x + width > main.right - 6) x = main.right - width - 6;
    return {x, item.bottom};
  }
  return {GetScreenSize().cx - width - 30, 60};
}

}  // namespace

bool openImWindow(Text address, Text caption, bool recreate) {
  LauncherGlobals& globals = GetLauncherGlobals();
  const ImWindowSettings& im = GetLauncherState().imWindow;
  if (recreate) DestroyPopup(globals.imWindow);
  DropIfGone(globals.imWindow);
  Point at = ImPlace(im.width);
  if (WebWindow* window = globals.imWindow) {
    if (IsWindowVisible(window->hwnd) && !IsIconic(window->hwnd)) {
      // A second click on the menu item closes it.
      hideWebWindow(window);
      return true;
    }
    if (MainWindow* main = GetLauncherState().mainWindow) StartFlash(main, 0);
    // Restored before it is moved: a move of a minimised window would only
    // move its icon, and the restore would put it back where it was.
    if (IsIconic(window->hwnd)) ShowWindow(window->hwnd, SW_RESTORE);
    MoveWindow(window->hwnd, at.x, at.y, im.width, im.height, true);
    showWebWindow(window);
    ShowWindow(window->hwnd, SW_RESTORE);
    SetForegroundWindow(window->hwnd);
    return true;
  }
  if (address == nullptr || address[0] == 0) return false;
  PrintMessage(u"[MC] Open IM window: %ls, %ls, xy(%d, %d), wh(%d, %d)", address, caption, at.x, at.y, im.width,
               im.height);
  WebWindow* window = createWebWindow(MainHandle(), at.x, at.y, im.width, im.height, kWebWindowChat);
  globals.imWindow = window;
  if (window->hwnd == nullptr) {
    DestroyPopup(globals.imWindow);
    return false;
  }
  window->hideOnClose = true;
  DressAndNavigate(window, im.titleSuffix.Buffer(), caption, address);
  // The chat window is the one type its opener shows, while its page loads.
  window->wantShown = true;
  ShowWindow(window->hwnd, SW_SHOW);
  return true;
}

bool openVideoWindow(int32_t x, int32_t y, int32_t width, int32_t height, Text title, Text address) {
  if (address == nullptr || address[0] == 0) return false;
  LauncherGlobals& globals = GetLauncherGlobals();
  DropIfGone(globals.videoWindow);
  if (WebWindow* window = globals.videoWindow) {
    window->wantShown = true;
    ShowWindow(window->hwnd, SW_RESTORE);
    SetForegroundWindow(window->hwnd);
    return true;
  }
  WebWindow* window = createWebWindow(MainHandle(), x, y, width, height, kWebWindowFloating);
  globals.videoWindow = window;
  if (window->hwnd == nullptr) {
    DestroyPopup(globals.videoWindow);
    return false;
  }
  DressAndNavigate(window, u"", title, address);
  setFloatingTopmost(window, window);
  window->wantShown = true;
  ShowWindow(window->hwnd, SW_SHOW);
  SetFocus(MainHandle());
  return true;
}

void DestroyVideoWindow() { DestroyPopup(GetLauncherGlobals().videoWindow); }

void destroyImAndVideoWindows() {
  LauncherGlobals& globals = GetLauncherGlobals();
  DestroyPopup(globals.imWindow);
  DestroyPopup(globals.videoWindow);
}

}  // namespace Nivra
