#pragma once
// The primary screen: its size and work area (settings), system metrics for
// frames and captions, and the cursor's position and shape.
//
// Settings (environment "NIVRA_<NAME>"): SCREEN_WIDTH (1920), SCREEN_HEIGHT
// (1080), WORK_AREA ("left,top,right,bottom"; default: the screen less a
// 40-pixel task bar at the bottom).
#include <cstdint>

#include "Platform/Ui/UiTypes.h"
#include "Platform/Ui/Window.h"

namespace Nivra {

constexpr int32_t SM_CXSCREEN = 0;
constexpr int32_t SM_CYSCREEN = 1;
constexpr int32_t SM_CYCAPTION = 4;
constexpr int32_t SM_CXBORDER = 5;
constexpr int32_t SM_CYBORDER = 6;
constexpr int32_t SM_CXDLGFRAME = 7;
constexpr int32_t SM_CYDLGFRAME = 8;
constexpr int32_t SM_CYMENU = 15;
constexpr int32_t SM_CXFRAME = 32;
constexpr int32_t SM_CYFRAME = 33;
constexpr int32_t SM_CXMINTRACK = 34;
constexpr int32_t SM_CYMINTRACK = 35;
constexpr int32_t SM_CXDOUBLECLK = 36;
constexpr int32_t SM_CYDOUBLECLK = 37;
constexpr int32_t SM_CXEDGE = 45;
constexpr int32_t SM_CYEDGE = 46;
constexpr int32_t SM_CXSMICON = 49;
constexpr int32_t SM_CXMAXIMIZED = 61;
constexpr int32_t SM_CYMAXIMIZED = 62;
int32_t GetSystemMetrics(int32_t index);

Size GetScreenSize();
Rect GetWorkArea();
// Re-reads the screen settings (tests change them between cases).
void ReloadScreenSettings();

// Monitors: one primary monitor.
using MonitorHandle = uintptr_t;
constexpr uint32_t MONITOR_DEFAULTTONULL = 0;
constexpr uint32_t MONITOR_DEFAULTTOPRIMARY = 1;
constexpr uint32_t MONITOR_DEFAULTTONEAREST = 2;
struct MonitorInfo {
  uint32_t size = sizeof(MonitorInfo);
  Rect monitor;
  Rect work;
  uint32_t flags = 1;  // MONITORINFOF_PRIMARY
};
MonitorHandle MonitorFromWindow(WindowHandle window, uint32_t flags);
bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo* info);

// Cursor.
bool GetCursorPos(Point* point);
bool SetCursorPos(int32_t x, int32_t y);  // moves the cursor without producing input
CursorHandle LoadCursor(CursorHandle shape);  // shapes are their own handles
CursorHandle SetCursor(CursorHandle cursor);  // returns the previous shape
CursorHandle GetCursor();

}  // namespace Nivra
