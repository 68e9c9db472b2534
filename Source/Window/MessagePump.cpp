#include "Window/MessagePump.h"

#include "Platform/AlertableSleep.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/WebWindow.h"

namespace Nivra {

namespace {

// Without an idle function the pump has nothing to run between messages, so
// instead of a 0 ms sleep (a core spinning at full load while a page waits
// for the player) it waits for the next message, paint, timer or event of
// the page engine, at most this long before it looks at the watched window
// again.
constexpr uint32_t kIdleLessWaitMs = 250;

}  // namespace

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
    uint32_t sleep = pumpSleepMilliseconds(watched, busy && *busy);
    if (sleep == 0 && idle == nullptr) WaitForMessages(kIdleLessWaitMs);
    else AlertableSleep(sleep);
  }
}

}  // namespace Nivra
