#pragma once
// Array<T>: the engine's growable array. A full array doubles its capacity
// (16 entries when it had none); it never shrinks. Elements are copied with
// their own copy operation.
#include <cstdint>
#include <new>
#include <utility>

#include "Common/Assert.h"

namespace Nivra {

template <typename T>
class Array {
 public:
  Array() = default;
  Array(const Array& other) { CopyFrom(other); }
  Array& operator=(const Array& other) {
    if (this != &other) {
      Destroy();
      CopyFrom(other);
    }
    return *this;
  }
  Array(Array&& other) noexcept { TakeFrom(other); }
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      Destroy();
      TakeFrom(other);
    }
    return *this;
  }
  ~Array() { Destroy(); }

  int32_t Length() const { return mLength; }
  int32_t Capacity() const { return mCapacity; }
  bool IsIndexValid(int32_t index) const { return index >= 0 && index < mLength; }

  int32_t Append(const T& element) {
    if (mLength == mCapacity) {
      T copy(element);  // element may live inside this array, whose storage Grow frees
      Grow();
      new (&mItems[mLength]) T(std::move(copy));
    } else {
      new (&mItems[mLength]) T(element);
    }
    return mLength++;
  }

  // index == Length() appends; index beyond it does nothing.
  void Insert(const T& element, int32_t index) {
    if (index == mLength) {
      Append(element);
      return;
    }
    if (index < 0 || index > mLength) return;
    T copy(element);  // element may live inside this array
    if (mLength == mCapacity) Grow();
    new (&mItems[mLength]) T(std::move(mItems[mLength - 1]));
    for (int32_t i = mLength - 1; i > index; --i) mItems[i] = std::move(mItems[i - 1]);
    mItems[index] = std::move(copy);
    ++mLength;
  }

  int RemoveAt(int32_t index) {
    if (index < 0 || index >= mLength) return 0;
    for (int32_t i = index; i + 1 < mLength; ++i) mItems[i] = std::move(mItems[i + 1]);
    mItems[--mLength].~T();
    return 1;
  }

  int Remove(const T& element) {
    for (int32_t i = 0; i < mLength; ++i)
      if (mItems[i] == element) return RemoveAt(i);
    return 0;
  }

  // A bad index is reported and answered with a fresh default element, so a
  // caller that ignores the report never touches memory outside the array.
  T& operator[](int32_t index) {
    if (!NIVRA_CHECK(IsIndexValid(index), "IsIndexValid( index )")) return Fallback();
    return mItems[index];
  }
  const T& operator[](int32_t index) const {
    if (!NIVRA_CHECK(IsIndexValid(index), "IsIndexValid( index )")) return Fallback();
    return mItems[index];
  }
  T& Last() {
    if (!NIVRA_CHECK(mLength > 0, "mLength > 0")) return Fallback();
    return mItems[mLength - 1];
  }
  const T& Last() const {
    if (!NIVRA_CHECK(mLength > 0, "mLength > 0")) return Fallback();
    return mItems[mLength - 1];
  }

  void Clear() {
    for (int32_t i = 0; i < mLength; ++i) mItems[i].~T();
    mLength = 0;
  }

  T* begin() { return mItems; }
  T* end() { return mItems + mLength; }
  const T* begin() const { return mItems; }
  const T* end() const { return mItems + mLength; }

 private:
  static T& Fallback() {
    static thread_local T sFallback{};
    sFallback = T{};
    return sFallback;
  }
  void Grow() {
    int32_t capacity = mCapacity == 0 ? 16 : mCapacity * 2;
    T* items = static_cast<T*>(::operator new(sizeof(T) * capacity));
    for (int32_t i = 0; i < mLength; ++i) {
      new (&items[i]) T(std::move(mItems[i]));
      mItems[i].~T();
    }
    ::operator delete(mItems);
    mItems = items;
    mCapacity = capacity;
  }
  void CopyFrom(const Array& other) {
    mItems = nullptr;
    mLength = mCapacity = 0;
    if (other.mLength == 0) return;
    mCapacity = other.mCapacity;
    mItems = static_cast<T*>(::operator new(sizeof(T) * mCapacity));
    for (int32_t i = 0; i < other.mLength; ++i) new (&mItems[i]) T(other.mItems[i]);
    mLength = other.mLength;
  }
  void TakeFrom(Array& other) {
    mItems = other.mItems;
    mLength = other.mLength;
    mCapacity = other.mCapacity;
    other.mItems = nullptr;
    other.mLength = other.mCapacity = 0;
  }
  void Destroy() {
    Clear();
    ::operator delete(mItems);
    mItems = nullptr;
    mCapacity = 0;
  }

  int32_t mCapacity = 0;
  int32_t mLength = 0;
  T* mItems = nullptr;
};

}  // namespace Nivra
