#pragma once
// Lock: the engine's re-entrant lock (the same thread may enter it again) with
// an enabled flag. While the flag is 0, Enter and Leave do nothing, so any
// number of threads pass; change the flag only while no thread holds the lock.
#include <cstdint>
#include <mutex>

namespace Nivra {

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Enter() {
    if (mEnabled) mMutex.lock();
  }
  void Leave() {
    if (mEnabled) mMutex.unlock();
  }
  int IsEnabled() const { return mEnabled; }
  void SetEnabled(int enabled) { mEnabled = enabled ? 1 : 0; }

 private:
  std::recursive_mutex mMutex;
  int32_t mEnabled = 1;
};

// Holds a Lock for the life of a scope.
class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : mLock(lock) { mLock.Enter(); }
  ~LockGuard() { mLock.Leave(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& mLock;
};

}  // namespace Nivra
