#include "Platform/PeriodicTimer.h"

#include <chrono>
#include <system_error>

namespace Nivra {

int PeriodicTimer::Start(uint32_t periodMs, Callback callback, void* userData) {
  if (callback == nullptr || mThread.joinable()) return 0;
  if (periodMs == 0) periodMs = 1;
  mStopping = false;
  try {
    mThread = std::thread(&PeriodicTimer::Run, this, periodMs, callback, userData);
  } catch (const std::system_error&) {
    return 0;
  }
  return 1;
}

void PeriodicTimer::Stop() {
  {
    std::lock_guard<std::mutex> guard(mMutex);
    mStopping = true;
  }
  mWake.notify_all();
  if (!mThread.joinable()) return;
  // From the callback itself only the request is made; the loop ends when the
  // callback returns and a later Stop (or the destructor) joins the thread.
  if (mThread.get_id() == std::this_thread::get_id()) return;
  mThread.join();
}

void PeriodicTimer::Run(uint32_t periodMs, Callback callback, void* userData) {
  using Clock = std::chrono::steady_clock;
  const Clock::duration period = std::chrono::milliseconds(periodMs);
  Clock::time_point next = Clock::now() + period;
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    if (mWake.wait_until(lock, next, [this] { return mStopping; })) return;
    lock.unlock();
    callback(userData);
    lock.lock();
    next += period;
    Clock::time_point now = Clock::now();
    if (next <= now) next = now + period - (now - next) % period;
  }
}

}  // namespace Nivra
