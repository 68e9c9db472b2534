#pragma once
// Stack<T>: an array whose last element is the top; index 0 is the bottom.
#include <cstdint>

#include "Common/Array.h"
#include "Common/Assert.h"

namespace Nivra {

template <typename T>
class Stack {
 public:
  int32_t Length() const { return mItems.Length(); }
  bool IsEmpty() const { return mItems.Length() == 0; }

  void Push(const T& element) { mItems.Append(element); }

  // Drops the top element; an empty stack is reported and left as it is.
  int Pop() {
    if (!NIVRA_CHECK(mItems.Length() > 0, "mLength > 0")) return 0;
    return mItems.RemoveAt(mItems.Length() - 1);
  }

  // The top element; an empty stack is reported with the index check.
  T& Top() { return mItems[mItems.Length() - 1]; }
  const T& Top() const { return mItems[mItems.Length() - 1]; }

  T& operator[](int32_t index) { return mItems[index]; }
  const T& operator[](int32_t index) const { return mItems[index]; }

  void Clear() { mItems.Clear(); }

 private:
  Array<T> mItems;
};

}  // namespace Nivra
