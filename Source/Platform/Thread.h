#pragma once
// Threads: starting a function on its own thread, thread ids, the recorded
// main thread, and plain sleeping.
#include <cstdint>
#include <thread>

namespace Nivra {

// The calling thread's id (the kernel's thread id; never 0).
uint32_t CurrentThreadId();

// Records the calling thread as the main thread (done when the main window
// and when the game window are created).
void SetMainThread();
// 1 when the calling thread is the recorded main thread; 0 on every thread
// before SetMainThread was called.
int IsMainThread();

// Sleeps for ms milliseconds.
void Sleep(uint32_t ms);

using ThreadFunction = void (*)(void* userData);

class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // A thread still running is joined.
  ~Thread() { Join(); }

  // Starts function(userData) on a new thread; fails while one is running.
  // When Start returns, Id() is the new thread's id.
  int Start(ThreadFunction function, void* userData);
  // Waits for the thread to end; 1 when there was one.
  int Join();
  int IsStarted() const { return mThread.joinable() ? 1 : 0; }
  uint32_t Id() const { return mId; }

 private:
  std::thread mThread;
  uint32_t mId = 0;
};

}  // namespace Nivra
