// Composing windows into pictures and saving them; automatic screen shots.
#include "Platform/Ui/Screenshot.h"

#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "Common/Settings.h"
#include "Common/Utf8Text.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/TextLayout.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

void ClipToRegion(cairo_t* cr, const WindowObject& window, int32_t x, int32_t y) {
  if (!window.region) return;
  for (const Rect& r : window.region->Rects()) cairo_rectangle(cr, x + r.left, y + r.top, r.Width(), r.Height());
  cairo_clip(cr);
}

}  // namespace

void ComposeWindow(cairo_t* cr, const WindowObject& window, int32_t x, int32_t y) {
  if (!window.surface) return;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, window.rect.Width(), window.rect.Height());
  cairo_clip(cr);
  ClipToRegion(cr, window, x, y);
  cairo_set_source_surface(cr, window.surface->Native(), x, y);
  cairo_paint(cr);
  cairo_rectangle(cr, x + window.client.left, y + window.client.top, window.client.Width(), window.client.Height());
  cairo_clip(cr);
  for (auto at = window.children.rbegin(); at != window.children.rend(); ++at) {
    const WindowObject& child = **at;
    if (!(child.style & WS_VISIBLE)) continue;
    ComposeWindow(cr, child, x + window.client.left + child.rect.left, y + window.client.top + child.rect.top);
  }
  cairo_restore(cr);
}

namespace {

void PaintPending(WindowObject& window) {
  if (window.thread == CurrentUiThreadId() && IsVisibleChain(window)) UpdateWindow(window.handle);
}

std::string ToPath(const char16_t* path) {
  std::string utf8 = ToUtf8(path, -1);
  for (char& c : utf8)
    if (c == '\\') c = '/';
  return utf8;
}

struct AutoShots {
  std::string folder;
  bool onShow = false;
  bool onQuit = false;
  uint32_t interval = 0;
  uint32_t lastInterval = 0;
  bool showPending = false;
  int32_t counter = 0;
  bool loaded = false;
};

AutoShots& Shots() {
  static AutoShots shots;
  return shots;
}

void LoadShots(AutoShots& shots) {
  shots = AutoShots{};
  shots.loaded = true;
  shots.folder = GetSetting("SCREENSHOT_DIR", "");
  std::string moments = GetSetting("SCREENSHOT_AT", "show,quit") + ",";
  size_t start = 0;
  for (size_t comma = moments.find(','); comma != std::string::npos; start = comma + 1, comma = moments.find(',', start)) {
    std::string moment = moments.substr(start, comma - start);
    if (moment == "show") shots.onShow = true;
    else if (moment == "quit") shots.onQuit = true;
    else if (moment.rfind("interval:", 0) == 0) shots.interval = uint32_t(std::strtoul(moment.c_str() + 9, nullptr, 10));
  }
}

AutoShots& LoadedShots() {
  AutoShots& shots = Shots();
  if (!shots.loaded) LoadShots(shots);
  return shots;
}

void SaveAutoShot(AutoShots& shots, const char* moment) {
  char name[64];
  std::snprintf(name, sizeof(name), "/screen-%04d-%s.png", ++shots.counter, moment);
  if (auto screen = CaptureScreen()) screen->SavePng((shots.folder + name).c_str());
}

}  // namespace

std::unique_ptr<Surface> CaptureWindow(WindowHandle handle) {
  auto window = FindWindow(handle);
  if (!window) return nullptr;
  PaintPending(*window);
  EnsureSurface(*window);
  auto picture = std::make_unique<Surface>(window->rect.Width(), window->rect.Height());
  cairo_t* cr = cairo_create(picture->Native());
  ComposeWindow(cr, *window, 0, 0);
  cairo_destroy(cr);
  return picture;
}

std::unique_ptr<Surface> CaptureScreen() {
  Size size = GetScreenSize();
  auto picture = std::make_unique<Surface>(size.cx, size.cy);
  picture->Fill(OpaqueColor(kDesktopColor));
  std::vector<WindowObject*> windows = System().topLevel;
  for (WindowObject* window : windows)
    if ((window->style & WS_VISIBLE) && !(window->style & WS_MINIMIZE)) PaintPending(*window);
  cairo_t* cr = cairo_create(picture->Native());
  for (auto at = System().topLevel.rbegin(); at != System().topLevel.rend(); ++at) {
    WindowObject& window = **at;
    if (!(window.style & WS_VISIBLE) || (window.style & WS_MINIMIZE)) continue;
    ComposeWindow(cr, window, window.rect.left, window.rect.top);
  }
  cairo_destroy(cr);
  return picture;
}

bool SaveWindowScreenshot(WindowHandle window, const char16_t* path) {
  auto picture = CaptureWindow(window);
  return picture && picture->SavePng(ToPath(path).c_str());
}

bool SaveScreenScreenshot(const char16_t* path) {
  auto picture = CaptureScreen();
  return picture && picture->SavePng(ToPath(path).c_str());
}

void ReloadScreenshotSettings() { LoadShots(Shots()); }

void NoteScreenshotMoment(const char* moment) {
  AutoShots& shots = LoadedShots();
  if (shots.folder.empty()) return;
  std::string which = moment;
  if (which == "quit" && shots.onQuit) SaveAutoShot(shots, "quit");
  if (which == "interval" && shots.interval) {
    uint32_t now = GetTickMillisecondsUi();
    if (now - shots.lastInterval >= shots.interval) {
      shots.lastInterval = now;
      SaveAutoShot(shots, "interval");
    }
  }
}

void NoteWindowShown(WindowObject& window) {
  if (window.parent) return;
  AutoShots& shots = LoadedShots();
  if (!shots.folder.empty() && shots.onShow) shots.showPending = true;
}

void TakeDueShowScreenshots() {
  AutoShots& shots = LoadedShots();
  if (!shots.showPending) return;
  shots.showPending = false;
  SaveAutoShot(shots, "show");
}

}  // namespace Nivra
