#include "Platform/Event.h"

#include <chrono>

namespace Nivra {

void Event::Set() {
  {
    std::lock_guard<std::mutex> guard(mMutex);
    mSet = true;
  }
  if (mManualReset)
    mChanged.notify_all();
  else
    mChanged.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> guard(mMutex);
  mSet = false;
}

int Event::Wait(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mMutex);
  auto isSet = [this] { return mSet; };
  if (ms == 0xFFFFFFFF)
    mChanged.wait(lock, isSet);
  else if (!mChanged.wait_for(lock, std::chrono::milliseconds(ms), isSet))
    return 0;
  if (!mManualReset) mSet = false;
  return 1;
}

int Event::IsSet() {
  std::lock_guard<std::mutex> guard(mMutex);
  return mSet ? 1 : 0;
}

}  // namespace Nivra
