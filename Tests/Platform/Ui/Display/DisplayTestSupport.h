#pragma once
// Tests on a real X server: a private Xvfb for the test process, the gtk
// backend on it, pixels read back with XGetImage from a connection of the
// test's own, and solid-colour windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "../UiTestSupport.h"
#include "Platform/Ui/DisplayBackend.h"
#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Gtk/GtkDisplay.h"
#include "XProbe.h"
#include "XvfbServer.h"

namespace Nivra::UiTest {

constexpr uint32_t kRootColor = 0x1E3A5F;

// What runs on the test process's X server besides us: nothing (0), a window
// manager (1, openbox), a compositing manager (2, xcompmgr) or a system tray
// (3, trayer).
#ifndef NIVRA_TEST_DESKTOP
#define NIVRA_TEST_DESKTOP 0
#endif
constexpr int kDesktop = NIVRA_TEST_DESKTOP;

// One X server and one gtk backend for the whole test process.
class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    server = std::make_unique<TestSupport::XvfbServer>(1280, 1024);
    ASSERT_TRUE(server->ok()) << "no X server for the display tests: " << server->error();
    ASSERT_TRUE(OpenProbe(server->display()));
    SetRootColor(kRootColor);
    if (kDesktop == 1) {
      ASSERT_TRUE(server->StartClient({"openbox", "--sm-disable"}, WindowManagerRunning)) << server->error();
    } else if (kDesktop == 2) {
      ASSERT_TRUE(server->StartClient({"xcompmgr"}, CompositorRunning)) << server->error();
    } else if (kDesktop == 3) {
      ASSERT_TRUE(server->StartClient({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                       "120", "--height", "32", "--SetDockType", "true"},
                                      SystemTrayRunning))
          << server->error();
    }
    // No accessibility bus in tests: its bridge keeps a few allocations to the
    // end of the process, which the leak checker would report.
    setenv("NO_AT_BRIDGE", "1", 1);
    ASSERT_TRUE(StartGtkDisplay()) << "the gtk backend could not open " << server->display();
  }
  void TearDown() override { CloseProbe(); }
  static inline std::unique_ptr<TestSupport::XvfbServer> server;
};

inline auto* const gDisplayEnvironment = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

inline std::map<WindowHandle, uint32_t> gColors;  // what each solid window paints

// Handles what is queued and lets the X server catch up.
inline void Settle() {
  DispatchPendingMessages();
  SyncBackendDisplay();
  DispatchPendingMessages();
}

// The colour (0xRRGGBB) of the screen at a point, as the X server has it.
inline uint32_t ScreenPixel(int x, int y) { return ProbePixel(x, y); }

// How long a check waits for the X server and the other programs on it
// (a window manager, a compositing manager) on a loaded machine.
constexpr auto kSettleLimit = std::chrono::seconds(15);

// Pumps until `holds` is true, up to kSettleLimit.
inline bool PumpUntil(const std::function<bool()>& holds) {
  auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
  for (;;) {
    Settle();
    if (holds()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Pumps for a while, for checks that something does not happen.
inline void PumpFor(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Pumps until the screen shows `color` at the point (the X server maps and
// draws asynchronously); the last colour seen when it never does.
inline uint32_t PixelAfterPumping(int x, int y, uint32_t color) {
  uint32_t seen = 0;
  PumpUntil([&] { return (seen = ScreenPixel(x, y)) == color; });
  return seen;
}

class DisplayFixture : public UiFixture {
 protected:
  void TearDown() override {
    UiFixture::TearDown();
    gColors.clear();
    Settle();
  }

  // A window that paints its client area in one colour.
  WindowHandle Solid(uint32_t color, uint32_t style, Rect rect, WindowHandle parent = nullptr, uint32_t exStyle = 0,
                     const char16_t* className = kTestClass) {
    WindowHandle window = CreateWindowEx(exStyle, className, u"solid", style & ~WS_VISIBLE, rect.left, rect.top,
                                         rect.Width(), rect.Height(), parent, 0, nullptr);
    if (!window) return nullptr;
    mCreated.push_back(window);
    gColors[window] = color;
    gHooks[window] = [](WindowHandle w, uint32_t message, WParam, LParam) -> std::optional<LResult> {
      if (message == WM_ERASEBKGND) return 1;
      if (message != WM_PAINT) return std::nullopt;
      PaintInfo paint;
      DeviceContext* dc = BeginPaint(w, &paint);
      Rect client;
      GetClientRect(w, &client);
      FillSolidRect(dc, client, gColors[w]);
      EndPaint(w, &paint);
      return 0;
    };
    if (style & WS_VISIBLE) ShowWindow(window, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    return window;
  }

  // The recording class without CS_DBLCLKS.
  static const char16_t* PlainClass() {
    static const char16_t name[] = u"UiTestPlainWindow";
    WindowClass windowClass;
    windowClass.name = name;
    windowClass.procedure = RecordingProcedure;
    RegisterClass(windowClass);
    return name;
  }

  static void Recolor(WindowHandle window, uint32_t color) {
    gColors[window] = color;
    InvalidateRect(window, nullptr, false);
  }
};

}  // namespace Nivra::UiTest
