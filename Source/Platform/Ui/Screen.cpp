// The primary screen (size and work area from the display or the settings) and the cursor.
#include "Platform/Ui/Screen.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "Common/Settings.h"
#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/WindowSystem.h"

namespace Nivra {

namespace {

constexpr int32_t kTaskBarHeight = 40;

struct ScreenSettings {
  Size size;
  Rect work;
  bool loaded = false;
};

ScreenSettings& Settings() {
  static ScreenSettings settings;
  return settings;
}

int32_t ReadPositive(const char* name, const char* fallback) {
  long value = std::strtol(GetSetting(name, fallback).c_str(), nullptr, 10);
  if (value <= 0 || value > 32767) value = std::strtol(fallback, nullptr, 10);
  return int32_t(value);
}

void Load() {
  ScreenSettings& settings = Settings();
  settings.size = {ReadPositive("SCREEN_WIDTH", "1920"), ReadPositive("SCREEN_HEIGHT", "1080")};
  settings.work = {0, 0, settings.size.cx, std::max(1, settings.size.cy - kTaskBarHeight)};
  std::string area = GetSetting("WORK_AREA", "");
  Rect parsed;
  if (!area.empty() &&
      std::sscanf(area.c_str(), "%d,%d,%d,%d", &parsed.left, &parsed.top, &parsed.right, &parsed.bottom) == 4 &&
      !parsed.IsEmpty())
    settings.work = parsed;
  settings.loaded = true;
}

const ScreenSettings& Current() {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  if (!Settings().loaded) Load();
  return Settings();
}

}  // namespace

// A real display's monitor wins over the settings.
Size GetScreenSize() {
  Rect screen, work;
  if (GetDisplayBackend()->ScreenAreas(&screen, &work)) return {screen.Width(), screen.Height()};
  return Current().size;
}

Rect GetWorkArea() {
  Rect screen, work;
  if (GetDisplayBackend()->ScreenAreas(&screen, &work)) return work;
  return Current().work;
}

void ReloadScreenSettings() {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  Load();
}

MonitorHandle MonitorFromWindow(WindowHandle window, uint32_t flags) {
  Rect r;
  if (GetWindowRect(window, &r)) {
    Size size = GetScreenSize();
    if (!IntersectRects(r, {0, 0, size.cx, size.cy}).IsEmpty() || flags != MONITOR_DEFAULTTONULL) return 1;
    return 0;
  }
  return flags == MONITOR_DEFAULTTONULL ? 0 : 1;
}

bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* info) {
  if (monitor != 1 || !info) return false;
  Size size = GetScreenSize();
  info->monitor = {0, 0, size.cx, size.cy};
  info->work = GetWorkArea();
  info->flags = 1;
  return true;
}

bool GetCursorPos(Point* point) {
  if (!point) return false;
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  *point = System().cursor;
  return true;
}

bool SetCursorPos(int32_t x, int32_t y) {
  Size size = GetScreenSize();
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  System().cursor = {std::clamp(x, 0, size.cx - 1), std::clamp(y, 0, size.cy - 1)};
  return true;
}

CursorHandle LoadCursor(CursorHandle shape) { return shape; }

CursorHandle SetCursor(CursorHandle cursor) {
  CursorHandle previous;
  WindowHandle hover;
  {
    std::lock_guard<std::recursive_mutex> guard(System().lock);
    previous = System().cursorShape;
    System().cursorShape = cursor;
    hover = System().hover;
  }
  // The display shows the shape over the window under the mouse.
  if (cursor != previous && hover) GetDisplayBackend()->WindowChanged(hover, IDisplayBackend::Cursor);
  return previous;
}

CursorHandle GetCursor() {
  std::lock_guard<std::recursive_mutex> guard(System().lock);
  return System().cursorShape;
}

}  // namespace Nivra
