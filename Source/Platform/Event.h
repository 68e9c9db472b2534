#pragma once
// Event: a signal one thread sets and others wait for. A manual-reset event
// stays set until Reset and releases every waiter; an auto-reset event
// releases one waiter and clears itself.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Nivra {

class Event {
 public:
  explicit Event(int manualReset = 0, int initiallySet = 0)
      : mManualReset(manualReset != 0), mSet(initiallySet != 0) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Waits up to ms milliseconds (0xFFFFFFFF: no limit). 1 when the event was
  // set, 0 when the time ran out.
  int Wait(uint32_t ms);
  int IsSet();

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mManualReset;
  bool mSet;
};

}  // namespace Nivra
