#pragma once
// A recording window class and a fixture that leaves no window, message or
// setting behind for the next test.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/Input.h"
#include "Platform/Ui/MessageBox.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Screen.h"
#include "Platform/Ui/Window.h"

namespace Nivra::UiTest {

struct Recorded {
  WindowHandle window;
  uint32_t message;
  WParam wParam;
  LParam lParam;
};

// What a test window answers; nullopt means default processing.
using Hook = std::function<std::optional<LResult>(WindowHandle, uint32_t, WParam, LParam)>;

inline std::vector<Recorded> gLog;
inline std::map<WindowHandle, Hook> gHooks;

inline LResult RecordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  gLog.push_back({window, message, wParam, lParam});
  auto hook = gHooks.find(window);
  if (hook != gHooks.end() && hook->second) {
    Hook copy = hook->second;
    if (auto answer = copy(window, message, wParam, lParam)) return *answer;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

inline const char16_t kTestClass[] = u"UiTestWindow";

// Gives a layered window the picture `paint` draws into a transparent bitmap
// of `size`, at `origin` on the screen, through UpdateLayeredWindow.
inline bool ShowLayeredPicture(WindowHandle window, Point origin, Size size,
                               const std::function<void(DeviceContext*)>& paint) {
  DeviceContext* screen = GetDC(nullptr);
  DeviceContext* memory = CreateCompatibleDC(screen);
  Bitmap* bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
  Bitmap* old = SelectBitmap(memory, bitmap);
  paint(memory);
  Point source{0, 0};
  BlendFunction blend;
  bool done = UpdateLayeredWindow(window, screen, &origin, &size, memory, &source, 0, &blend, ULW_ALPHA);
  SelectBitmap(memory, old);
  DeleteBitmap(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return done;
}

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowClass windowClass;
    windowClass.name = kTestClass;
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.procedure = RecordingProcedure;
    windowClass.background = 0xFFFFFF;
    RegisterClass(windowClass);  // already registered after the first test
    gLog.clear();
    gHooks.clear();
  }

  void TearDown() override {
    for (WindowHandle window : mCreated) DestroyWindow(window);
    Drain();
    gHooks.clear();
    gLog.clear();
    SetMessageBoxResponder(nullptr);
    for (uint32_t key : {VK_SHIFT, VK_CONTROL, VK_MENU}) ReleaseKey(key);
    ReleaseMouseButton(MouseButton::Left);
    Drain();
  }

  WindowHandle Make(uint32_t style, Rect rect, WindowHandle parent = nullptr, uint32_t exStyle = 0,
                    const char16_t* title = u"test", uintptr_t id = 0) {
    WindowHandle window = CreateWindowEx(exStyle, kTestClass, title, style, rect.left, rect.top, rect.Width(),
                                         rect.Height(), parent, id, nullptr);
    if (window) mCreated.push_back(window);
    return window;
  }

  // Handles everything queued, WM_QUIT included.
  static void Drain() {
    Message message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }

  // The messages logged for a window, in order, limited to the given set when not empty.
  static std::vector<uint32_t> MessagesOf(WindowHandle window, const std::vector<uint32_t>& only = {}) {
    std::vector<uint32_t> result;
    for (const Recorded& r : gLog)
      if (r.window == window && (only.empty() || std::find(only.begin(), only.end(), r.message) != only.end()))
        result.push_back(r.message);
    return result;
  }

  static int CountOf(WindowHandle window, uint32_t message) {
    int count = 0;
    for (const Recorded& r : gLog) count += (r.window == window && r.message == message) ? 1 : 0;
    return count;
  }

  std::vector<WindowHandle> mCreated;
};

}  // namespace Nivra::UiTest
