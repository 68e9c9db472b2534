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

int AlertableSleep(uint32_t ms) {
  AlertState& state = OwnState();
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
  {
    std::lock_guard<std::mutex> guard(state->mutex);
    state->pending = true;
  }
  state->wake.notify_all();
  return 1;
}

}  // namespace Nivra
