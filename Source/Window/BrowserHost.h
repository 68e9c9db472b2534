#pragma once
// The browser host: one page engine view (a WebKitWebView) inside a web
// window, shown as the window's native view.
//
// Browser events reach the web window as messages, sent (not posted) on the
// user-interface thread, both parameters 0, in this order for one navigation
// of the main frame:
//
//   1274  the navigation has passed its policy decision and starts (load STARTED)
//   1276  the new document is committed (load COMMITTED)
//   1314  the new document starts running scripts (a user script at document
//         start of the top frame, once per document)
//   1283  the load finished without a failure (load FINISHED)
//   1295  the load failed: a refused connection, a TLS failure, an HTTP status
//         of 400 or more for the main document, or the web process died
//
//   success:              1274, 1276, 1314, 1283
//   refused connection:   1274, 1295
//   HTTP 404 (or >= 400): 1274, 1295 (the error document is not committed)
//   web process killed:   1295, after which the page can be navigated again
//
// A failed load never sends 1276, 1314 or 1283, and the engine's own error page
// is never shown, so a failed page never reveals its window. Frames other than
// the main frame send no events.
//
// window.external (every frame, from the document's start): `ismc` is true;
// getNewMsg(), getGsName(text) and consoleMsg(text) post a script message that
// becomes 1224, 1225 (lParam 1) or 1226 to the web window's top-level ancestor,
// with wParam pointing at a copy of the text that lives for the call. The
// page's call returns before the message is handled. getGsName() and
// consoleMsg() without an argument throw and send nothing. Any page can reach
// the message channel directly, so only those three shapes are accepted.
//
// Under a display backend without native views there is no page engine:
// createBrowserHost returns null, and the operations below, given null,
// return their failure values.
//
// User-interface thread only. docs/browser-host.md has the details.
#include <cstdint>
#include <utility>
#include <vector>

#include "Common/String.h"
#include "Common/Types.h"
#include "Platform/Ui/UiTypes.h"

namespace Nivra {

constexpr uint32_t WM_BROWSER_BEFORE_NAVIGATE = 1274;  // WM_USER + 250
constexpr uint32_t WM_BROWSER_NAVIGATE_COMPLETE = 1276;  // WM_USER + 252
constexpr uint32_t WM_BROWSER_DOCUMENT_COMPLETE = 1283;  // WM_USER + 259
constexpr uint32_t WM_BROWSER_NAVIGATE_ERROR = 1295;  // WM_USER + 271
constexpr uint32_t WM_BROWSER_BEFORE_SCRIPT = 1314;  // WM_USER + 290

// Page messages to the top-level ancestor (handled by the web window, Part of
// the page life cycle, for popup web windows).
constexpr uint32_t WM_PAGE_NEW_MESSAGE = 1224;  // WM_USER + 200
constexpr uint32_t WM_PAGE_SERVER_NAME = 1225;  // WM_USER + 201, wParam text, lParam 1
constexpr uint32_t WM_PAGE_CONSOLE_LOG = 1226;  // WM_USER + 202, wParam text

// navigate results.
constexpr int32_t kNavigateStarted = 0;
constexpr int32_t kNavigateNoHost = -1;
constexpr int32_t kNavigateNoBrowser = -5;
constexpr int32_t kNavigateBadAddress = -6;

// Longest location getLocation copies (characters, terminator not counted).
constexpr int32_t kLocationLength = 1024;
// collectTagParams: the buffer's size and the cut of every attribute text.
constexpr int32_t kTagParamsLength = 8192;
constexpr int32_t kTagAttributeLength = 1024;
// Frames counted on each level below a page.
constexpr int32_t kFramesPerLevel = 5;

class BrowserHost;
struct WebWindow;

// Creates the page engine's view in the window and attaches it as the
// window's native view; null when native views do not exist or the view
// cannot be attached.
BrowserHost* createBrowserHost(WindowHandle window);
void destroyBrowserHost(BrowserHost* host);

// The launcher's start holds the page engine back so that its first window
// is on the screen before the engine's set-up (its libraries, its graphics
// stack, its processes: most of the start) takes the thread. While views are
// held, createBrowserHost makes the host without its view; the host keeps the
// address asked of it (navigate answers as for a started load, getLocation
// reports that address) and gets its view, with that load started, when the
// hold is released, or at once when something needs the view itself
// (refreshPage, getBrowserView). Releasing first lets the display show what
// was shown so far. Both do nothing when already done.
void holdBrowserViews();
void releaseBrowserViews();

// Clears the switch named by the letter: 's' hides the scroll bars, 'm' swallows
// the page's dialogs, 'c' drops the context menu, 'a' has no effect (the engine
// runs no plugins). Other letters change nothing.
void clearHostFlag(BrowserHost* host, int32_t letter);

// 0 when the navigation started, else kNavigateNoHost, kNavigateNoBrowser or
// kNavigateBadAddress (an empty address or one that is not valid text).
int32_t navigate(BrowserHost* host, Text url);
// Reloads the page.
void refreshPage(BrowserHost* host);
// Copies the current address (at most kLocationLength characters) into buffer,
// which holds kLocationLength + 1; false without a host.
bool getLocation(BrowserHost* host, char16_t* buffer);
// The last load of the main frame has finished (a failed one included).
bool isDocumentComplete(BrowserHost* host);
void resizeBrowser(BrowserHost* host, int32_t width, int32_t height);
// Always null: keyboard accelerators are the view's own.
void* getActiveObject(BrowserHost* host);

// Appends "name value " for every element with this tag name of the page and
// of its frames (depth-first, at most kFramesPerLevel frames a level,
// cross-origin frames included), from what the frames have reported so far.
// Attribute texts are cut at kTagAttributeLength characters; a pair that would
// take the buffer past kTagParamsLength - 1 characters is not appended, nor is
// anything after it. Only the tag "param" is reported by frames.
void collectTagParams(BrowserHost* host, Text tagName, String& buffer);

using TagParam = std::pair<String, String>;  // (name, value)
// collectTagParams into a fresh buffer, split at spaces and tabs into words,
// paired (word 1, word 2), (word 3, word 4)...; an odd last word is dropped.
std::vector<TagParam> readTagParams(const WebWindow* window, Text tagName);

// The page engine's view (a GtkWidget*), for tests and the display backend.
void* getBrowserView(BrowserHost* host);

}  // namespace Nivra
