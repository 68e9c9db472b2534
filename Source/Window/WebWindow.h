#pragma once
// Web windows: native windows of the class "Nivra Web Window", each showing one
// page through a browser host (BrowserHost.h).
//
// The page life cycle decides when a page becomes visible. A new web window is
// hidden (type 3 is shown by its opener); the launcher says it wants it shown
// (`wantShown`), and the window appears only once the page has started its
// scripts while `showOnScript` is set (`pageDone`, on 1314) or its document has
// completed (`ready`, on 1283). A navigation started after a completed
// document clears both, so a visible window stays visible while the next page
// loads. A page that fails (1295) never reveals its window.
//
// Messages to the owner: 1224 a new chat message, 1225 the game-server name
// (wParam text, lParam 1), 1227 a popup hidden by its close button or restored
// (wParam the closing message's wParam, or SC_RESTORE).
//
// User-interface thread only.
#include <cstdint>

#include "Common/String.h"
#include "Platform/Ui/Message.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

class BrowserHost;
class Image;

constexpr char16_t kWebWindowClass[] = u"Nivra Web Window";
constexpr uint32_t WM_POPUP_HIDDEN_OR_RESTORED = 1227;  // WM_USER + 203

// The five web window types.
constexpr int32_t kWebWindowChild = 0;     // a page inside the main window
constexpr int32_t kWebWindowTool = 1;      // caption, system menu and sizing frame
constexpr int32_t kWebWindowLauncher = 2;  // the page on the skinned launcher window
constexpr int32_t kWebWindowChat = 3;      // the chat window (own frame)
constexpr int32_t kWebWindowFloating = 4;  // the floating video window (own frame)

struct WebWindow;
using WebWindowCallback = void (*)(WebWindow* window);

struct WebWindow {
  WindowHandle hwnd = nullptr;
  BrowserHost* host = nullptr;
  void* activeObject = nullptr;  // always null: accelerators are the view's own
  int32_t type = 0;
  WindowHandle owner = nullptr;  // kept even when it is not the native parent
  bool hideOnClose = false;
  bool topmost = false;
  int32_t offsetX = 0, offsetY = 0;  // relative to the owner's window for types 2 and 4
  int32_t width = 0, height = 0;
  bool ready = false;       // document complete seen since the last navigation
  bool pageDone = false;    // scripts started while showOnScript was set
  bool wantShown = true;
  bool showOnScript = false;
  WebWindowCallback onNavigateStart = nullptr;
  WebWindowCallback onNavigateComplete = nullptr;
  WebWindowCallback onDocumentReady = nullptr;
  int32_t frameWidth = 0;
  // The own frame of types 3 and 4.
  uint32_t borderColor = 0xA9D6DB;
  uint32_t titleColor = 0xFFFFFF;
  String titleFont = u"幼圆";
  String titleSuffix;
  const Image* titleBackground = nullptr;
  int32_t closeTop = 0, closeRight = 0;
  const Image* closeImage = nullptr;
  const Image* closeHoverImage = nullptr;
  Rect closeRect;
};

// Creates a web window of the type for the owner; the record always exists,
// with a null hwnd when the native window could not be made (and a null host
// when no page engine is there).
WebWindow* createWebWindow(WindowHandle owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t type);
// Destroys the host, then the native window, then the record.
void destroyWebWindow(WebWindow* window);
void showWebWindow(WebWindow* window);
void hideWebWindow(WebWindow* window);

// The floating video window follows its owner: it moves to the owner's window
// top-left + (offsetX, offsetY), keeping its size.
void followOwner(WebWindow* window);
// Non-null active: make the window topmost unless it is; null: make it not
// topmost if it is.
void setFloatingTopmost(WebWindow* window, const void* active);

// For a key-down message: walks from the message's window up through its
// parents to the first web window. True when one was found (its page handles
// its own accelerators, so nothing else is done); false otherwise.
bool forwardAccelerator(const Message* message);

}  // namespace Nivra
