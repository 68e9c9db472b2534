#include "Window/PageList.h"

#include "Common/Log.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"

namespace Nivra {

namespace {

// The keyboard goes to the innermost first child: the page's own view.
void FocusDeepestChild(WindowHandle hwnd) {
  for (WindowHandle child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(hwnd, GW_CHILD)) hwnd = child;
  SetFocus(hwnd);
}

}  // namespace

WebWindow* PageList::showPage(WindowHandle mainWindow, bool& showLogo, int32_t id, Text url,
                              WebWindowCallback onDocumentReady, bool create) {
  WebWindow* found = nullptr;
  for (auto& [pageId, page] : mPages) {
    if (pageId == id) {
      PrintMessage(u"[MC] Show web page id %d", pageId);
      showWebWindow(page);
      FocusDeepestChild(page->hwnd);
      found = page;
    } else {
      PrintMessage(u"[MC] Hide web page id %d", pageId);
      hideWebWindow(page);
    }
  }
  if (found || !create) return found;
  Rect client;
  GetClientRect(mainWindow, &client);
  WebWindow* page = createWebWindow(mainWindow, 0, 0, client.right, client.bottom, kWebWindowChild);
  if (url && *url) {
    PrintMessage(u"[MC] Show web page at: %ls", url);
    navigate(page->host, url);
  }
  showLogo = true;
  showWebWindow(page);
  page->onDocumentReady = onDocumentReady;
  FocusDeepestChild(page->hwnd);
  mPages.emplace_back(id, page);
  return page;
}

void PageList::addLauncherPage(WebWindow* window) {
  for (auto& entry : mPages) {
    if (entry.second == window) {
      entry.first = kLauncherPageId;
      return;
    }
  }
  mPages.emplace_back(kLauncherPageId, window);
}

WebWindow* PageList::findLauncherPage() const {
  for (const auto& [id, page] : mPages)
    if (id == kLauncherPageId) return page;
  return nullptr;
}

void PageList::resizePages(int32_t width, int32_t height) {
  for (const auto& entry : mPages) MoveWindow(entry.second->hwnd, 0, 0, width, height, true);
}

void PageList::destroyPages() {
  std::vector<std::pair<int32_t, WebWindow*>> pages;
  pages.swap(mPages);
  for (const auto& entry : pages) destroyWebWindow(entry.second);
}

void PageList::destroyPagesOf(WindowHandle hwnd) {
  std::vector<WebWindow*> doomed;
  std::erase_if(mPages, [&](const std::pair<int32_t, WebWindow*>& entry) {
    if (entry.second->hwnd != hwnd) return false;
    doomed.push_back(entry.second);
    return true;
  });
  for (WebWindow* page : doomed) destroyWebWindow(page);
}

}  // namespace Nivra
