#include "Window/MessagePump.h"

#include "Platform/AlertableSleep.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/WebWindow.h"

namespace Nivra {

uint32_t pumpSleepMilliseconds(WindowHandle watched, bool busy) {
  if (IsIconic(watched)) return 200;
  if (GetForegroundWindow() != watched) return 20;
  return busy ? 10 : 0;
}

bool pumpMessages(WindowHandle watched, PumpIdleFunction idle, const bool* busy) {
  uint32_t lastIdle = GetTickMillisecondsUi();
  for (;;) {
    Message message;
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return true;
      if (message.message == WM_KEYDOWN) forwardAccelerator(&message);
      TranslateMessage(&message);
      DispatchMessage(&message);
      continue;
    }
    if (idle) {
      uint32_t now = GetTickMillisecondsUi();
      uint32_t elapsed = now - lastIdle;
      lastIdle = now;
      if (idle(elapsed) == 0) return false;
    }
    AlertableSleep(pumpSleepMilliseconds(watched, busy && *busy));
  }
}

}  // namespace Nivra
