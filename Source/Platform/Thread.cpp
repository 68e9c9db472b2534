#include "Platform/Thread.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <system_error>

namespace Nivra {

namespace {
std::atomic<uint32_t> gMainThreadId{0};
}

uint32_t CurrentThreadId() {
  thread_local uint32_t id = uint32_t(::syscall(SYS_gettid));
  return id;
}

void SetMainThread() { gMainThreadId.store(CurrentThreadId()); }

int IsMainThread() { return gMainThreadId.load() == CurrentThreadId() ? 1 : 0; }

void Sleep(uint32_t ms) {
  timespec rest{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

int Thread::Start(ThreadFunction function, void* userData) {
  if (function == nullptr || mThread.joinable()) return 0;
  std::promise<uint32_t> started;
  std::future<uint32_t> id = started.get_future();
  try {
    mThread = std::thread([function, userData, promise = std::move(started)]() mutable {
      promise.set_value(CurrentThreadId());
      function(userData);
    });
  } catch (const std::system_error&) {
    return 0;
  }
  mId = id.get();
  return 1;
}

int Thread::Join() {
  if (!mThread.joinable()) return 0;
  mThread.join();
  mId = 0;
  return 1;
}

}  // namespace Nivra
