#pragma once
// PeriodicTimer: calls a function every period milliseconds on a thread of its
// own until stopped (the multimedia timer of this platform). Ticks are
// scheduled on the monotonic clock from the start time, so they do not drift;
// when a callback overruns, the missed ticks are skipped rather than bunched.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Nivra {

class PeriodicTimer {
 public:
  using Callback = void (*)(void* userData);

  PeriodicTimer() = default;
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;
  ~PeriodicTimer() { Stop(); }

  // Starts calling callback(userData) every periodMs (at least 1) milliseconds,
  // the first call one period after Start. Fails while running.
  int Start(uint32_t periodMs, Callback callback, void* userData);
  // Stops the timer and waits for a callback in progress to return. Called
  // from the callback itself it only asks the timer to stop.
  void Stop();
  int IsRunning() const { return mThread.joinable() ? 1 : 0; }

 private:
  void Run(uint32_t periodMs, Callback callback, void* userData);

  std::thread mThread;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mStopping = false;
};

}  // namespace Nivra
