#include "Platform/AlertableSleep.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Platform/Thread.h"

namespace Nivra {

namespace {

struct AlertState {
  std::mutex mutex;
  std::condition_variable wake;
  bool pending = false;
  IAlertWaiter* waiter = nullptr;  // set and cleared by the owning thread only
};

// Alert states by thread id. A thread's entry is made by the first alert or
// alertable sleep that concerns it and dropped when the thread ends.
struct AlertRegistry {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<AlertState>> states;

  std::shared_ptr<AlertState> Get(uint32_t id) {
    std::lock_guard<std::mutex> guard(mutex);
    std::shared_ptr<AlertState>& state = states[id];
    if (!state) state = std::make_shared<AlertState>();
    return state;
  }
  void Drop(uint32_t id) {
    std::lock_guard<std::mutex> guard(mutex);
    states.erase(id);
  }
};

AlertRegistry& Registry() {
  static AlertRegistry* registry = new AlertRegistry;  // lives until exit, past thread ends
  return *registry;
}

// Holds the calling thread's state and removes the registry entry when the
// thread ends, so a later thread that reuses the id starts clean.
struct ThreadAlertSlot {
  uint32_t id = 0;
  std::shared_ptr<AlertState> state;
  ~ThreadAlertSlot() {
    if (state) Registry().Drop(id);
  }
};

AlertState& OwnState() {
  thread_local ThreadAlertSlot slot;
  if (!slot.state) {
    slot.id = CurrentThreadId();
    slot.state = Registry().Get(slot.id);
  }
  return *slot.state;
}

bool ThreadExists(uint32_t threadId) {
  struct stat info;
  std::string task = "/proc/self/task/" + std::to_string(threadId);
  return ::stat(task.c_str(), &info) == 0;
}

}  // namespace

// The sleep of a thread with a waiter: its event source is dispatched until
// the alert comes or the time runs out.
static int SleepWithWaiter(AlertState& state, uint32_t ms) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    uint32_t left = kInfiniteWait;
    {
      std::lock_guard<std::mutex> guard(state.mutex);
      if (state.pending) {
        state.pending = false;
        return 1;
      }
      if (ms != kInfiniteWait) {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (spent.count() >= ms) return 0;
        left = ms - uint32_t(spent.count());
      }
    }
    state.waiter->Wait(left);
  }
}

void SetAlertWaiter(IAlertWaiter* waiter) {
  AlertState& state = OwnState();
  std::lock_guard<std::mutex> guard(state.mutex);
  state.waiter = waiter;
}

bool HasAlertWaiter() { return OwnState().waiter != nullptr; }

int AlertableSleep(uint32_t ms) {
  AlertState& state = OwnState();
  if (state.waiter) return SleepWithWaiter(state, ms);
  std::unique_lock<std::mutex> lock(state.mutex);
  auto alerted = [&state] { return state.pending; };
  bool woke;
  if (ms == kInfiniteWait) {
    state.wake.wait(lock, alerted);
    woke = true;
  } else {
    woke = state.wake.wait_for(lock, std::chrono::milliseconds(ms), alerted);
  }
  state.pending = false;
  return woke ? 1 : 0;
}

int AlertThread(uint32_t threadId) {
  if (threadId == 0 || !ThreadExists(threadId)) return 0;
  std::shared_ptr<AlertState> state = Registry().Get(threadId);
  IAlertWaiter* waiter;
  {
    std::lock_guard<std::mutex> guard(state->mutex);
    state->pending = true;
    waiter = state->waiter;
  }
  state->wake.notify_all();
  if (waiter) waiter->Wake();
  return 1;
}

}  // namespace Nivra
