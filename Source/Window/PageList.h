#pragma once
// The page list: the web windows shown by id inside the main window, in order
// of creation. The page the launcher window carries has id -1; pages opened by
// a URL command keep the command's id. The list owns its web windows.
//
// User-interface thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "Common/Types.h"
#include "Platform/Ui/UiTypes.h"
#include "Window/WebWindow.h"

namespace Nivra {

constexpr int32_t kLauncherPageId = -1;

class PageList {
 public:
  PageList() = default;
  ~PageList() { destroyPages(); }
  PageList(const PageList&) = delete;
  PageList& operator=(const PageList&) = delete;

  // Shows the page with this id and hides every other one. Without such a page:
  // null when create is false; otherwise a new child page of mainWindow filling
  // its client area, navigated to url (when not empty), with onDocumentReady,
  // appended to the list. showLogo is the main window's logo switch, which a
  // new page sets.
  WebWindow* showPage(WindowHandle mainWindow, bool& showLogo, int32_t id, Text url,
                      WebWindowCallback onDocumentReady, bool create);
  // Puts the window in the list under id -1 (an entry for the same window only
  // has its id reset to -1).
  void addLauncherPage(WebWindow* window);
  WebWindow* findLauncherPage() const;
  // Moves every page to (0, 0) with size width x height, repainting.
  void resizePages(int32_t width, int32_t height);
  void destroyPages();
  // Destroys the pages whose native window is hwnd and removes them.
  void destroyPagesOf(WindowHandle hwnd);

  const std::vector<std::pair<int32_t, WebWindow*>>& Pages() const { return mPages; }

 private:
  std::vector<std::pair<int32_t, WebWindow*>> mPages;
};

}  // namespace Nivra
