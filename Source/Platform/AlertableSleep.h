#pragma once
// Alertable sleep: a sleep that another thread can cut short.
//
// The window system's message queue calls AlertThread when it posts a message
// to a thread, so a thread waiting for "a message or a timeout" sleeps with
// AlertableSleep. An alert sent while the thread is not sleeping is kept and
// ends its next alertable sleep at once, so no wake-up is lost between
// checking the queue and going to sleep.
#include <cstdint>

namespace Nivra {

constexpr uint32_t kInfiniteWait = 0xFFFFFFFF;

// Sleeps up to ms milliseconds (kInfiniteWait: no limit). Returns 1 when an
// alert ended the sleep (the alert is consumed), 0 when the time ran out.
int AlertableSleep(uint32_t ms);

// Alerts the thread with this id. Returns 0 when no thread of this process
// has that id.
int AlertThread(uint32_t threadId);

// A thread whose waits must also dispatch another source of events (a display's
// main loop) installs a waiter for itself. Its alertable sleeps then call
// Wait (which dispatches that source) until the alert or the timeout, and an
// alert sent to it calls Wake, which must end a Wait in progress or make the
// next one return at once. Null removes the waiter.
class IAlertWaiter {
 public:
  virtual ~IAlertWaiter() = default;
  virtual void Wait(uint32_t ms) = 0;  // kInfiniteWait: until woken or dispatched
  virtual void Wake() = 0;              // any thread
};
void SetAlertWaiter(IAlertWaiter* waiter);
bool HasAlertWaiter();  // whether the calling thread has one

}  // namespace Nivra
