#include "Launcher/Flow/FlowSteps.h"

#include "Common/Log.h"
#include "Launcher/Flow/MainLoop.h"
#include "Launcher/LauncherState.h"
#include "Platform/Ui/Window.h"
#include "Window/BrowserHost.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/WebWindow.h"

namespace Nivra {

MainWindow* existingMainWindow() {
  MainWindow* main = GetLauncherState().mainWindow;
  return main != nullptr && main->hwnd != nullptr && IsWindow(main->hwnd) ? main : nullptr;
}

WindowHandle mainWindowHandle() {
  MainWindow* main = existingMainWindow();
  return main != nullptr ? main->hwnd : nullptr;
}

FrameWindow* existingLauncherWindow() {
  FrameWindow* launcher = FindFrameWindow(0);
  return launcher != nullptr && launcher->hwnd != nullptr && IsWindow(launcher->hwnd) ? launcher : nullptr;
}

bool startsWithAny(Text address, const Array<String>& prefixes) {
  String text = address;
  for (int32_t i = 0; i < prefixes.Length(); ++i)
    if (!prefixes[i].IsEmpty() && text.StartsWith(prefixes[i], 1)) return true;
  return false;
}

String pageAddress(const WebWindow* page) {
  char16_t buffer[kLocationLength + 1] = {};
  if (page == nullptr || !getLocation(page->host, buffer)) return String();
  return String(buffer);
}

void installPageRoutines(WebWindow* page) {
  page->onNavigateStart = navigationStarted;
  page->onNavigateComplete = navigationCompleted;
  page->onDocumentReady = documentCompleted;
}

void logPageState(const WebWindow* page, Text what, int32_t force) {
  PrintMessage(u"[MC] %ls page 0x%x in window 0x%x, pagedone %d, ready %d, force %d", what,
               uint32_t(reinterpret_cast<uintptr_t>(page->host)), HandleNumber(page->hwnd), int32_t(page->pageDone),
               int32_t(page->ready), force);
}

void showAndPaint(WindowHandle window) {
  if (window == nullptr) return;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}

void setPageStyle(WindowHandle window, uint32_t style, uint32_t exStyle) {
  uint32_t visible = uint32_t(GetWindowLongPtr(window, GWL_STYLE)) & WS_VISIBLE;
  SetWindowLongPtr(window, GWL_STYLE, intptr_t((style & ~WS_VISIBLE) | visible));
  SetWindowLongPtr(window, GWL_EXSTYLE, intptr_t(exStyle));
}

}  // namespace Nivra
