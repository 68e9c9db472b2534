#pragma once
// Queue<T>: a ring buffer of capacity + 1 slots, so that front == back always
// means empty. A full queue doubles its capacity (16 when it had none) and the
// elements are laid out again from slot 0 in queue order.
#include <cstdint>
#include <utility>

#include "Common/Assert.h"

namespace Nivra {

template <typename T>
class Queue {
 public:
  Queue() = default;
  Queue(const Queue& other) { CopyFrom(other); }
  Queue& operator=(const Queue& other) {
    if (this != &other) {
      delete[] mItems;
      CopyFrom(other);
    }
    return *this;
  }
  ~Queue() { delete[] mItems; }

  int32_t Count() const { return mCount; }
  int32_t Capacity() const { return mCapacity; }
  bool IsEmpty() const { return mCount == 0; }
  // Slot indexes of the first element and of the slot after the last.
  int32_t FrontIndex() const { return mFront; }
  int32_t BackIndex() const { return mBack; }

  // A slot holds an element when it lies between front and back, going round
  // the ring when back has wrapped below front.
  bool IsIndexValid(int32_t index) const {
    if (mItems == nullptr || index < 0) return false;
    if (mBack < mFront) return index < mBack || (index >= mFront && index <= mCapacity);
    return index >= mFront && index < mBack;
  }

  void Push(const T& element) {
    if (mCount == mCapacity) {
      T copy(element);  // element may live inside this queue, whose storage Grow frees
      Grow();
      mItems[mBack] = std::move(copy);
    } else {
      mItems[mBack] = element;
    }
    mBack = (mBack + 1) % (mCapacity + 1);
    ++mCount;
  }

  // The first element; an empty queue is reported and answered with a fresh
  // default element.
  T& Front() {
    if (!NIVRA_CHECK(IsIndexValid(mFront), "IsIndexValid( mFront )")) return Fallback();
    return mItems[mFront];
  }

  // Drops the first element; an empty queue is reported and left as it is.
  int Pop() {
    if (!NIVRA_CHECK(mCount > 0, "mCount > 0")) return 0;
    mItems[mFront] = T{};  // release what the element holds now
    mFront = (mFront + 1) % (mCapacity + 1);
    --mCount;
    return 1;
  }

  void Clear() {
    for (int32_t i = 0; i <= mCapacity && mItems; ++i) mItems[i] = T{};
    mFront = mBack = mCount = 0;
  }

 private:
  static T& Fallback() {
    static thread_local T sFallback{};
    sFallback = T{};
    return sFallback;
  }
  void Grow() {
    int32_t capacity = mCapacity == 0 ? 16 : mCapacity * 2;
    T* items = new T[capacity + 1];
    for (int32_t i = 0; i < mCount; ++i) items[i] = std::move(mItems[(mFront + i) % (mCapacity + 1)]);
    delete[] mItems;
    mItems = items;
    mCapacity = capacity;
    mFront = 0;
    mBack = mCount;
  }
  void CopyFrom(const Queue& other) {
    mCapacity = other.mCapacity;
    mCount = other.mCount;
    mFront = other.mFront;
    mBack = other.mBack;
    mItems = nullptr;
    if (other.mItems == nullptr) return;
    mItems = new T[mCapacity + 1];
    for (int32_t i = 0; i <= mCapacity; ++i) mItems[i] = other.mItems[i];
  }

  int32_t mCapacity = 0;
  int32_t mCount = 0;
  int32_t mFront = 0;
  int32_t mBack = 0;
  T* mItems = nullptr;
};

}  // namespace Nivra
