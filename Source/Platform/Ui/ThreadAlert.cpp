#include "Platform/Ui/ThreadAlert.h"

#include "Platform/AlertableSleep.h"
#include "Platform/Thread.h"

namespace Nivra {

// The queue's own waits (GetMessage, WaitForMessages) wake through the queue;
// this also ends the platform's alertable sleep of the receiving thread. A
// thread that posts to itself is not asleep, so it is not alerted, unless it
// waits through a display's main loop: then the post may come from a handler
// that loop dispatches while the thread waits, and must end that wait.
void AlertUiThread(UiThreadId thread) {
  if (thread != CurrentThreadId() || HasAlertWaiter()) AlertThread(thread);
}

}  // namespace Nivra
