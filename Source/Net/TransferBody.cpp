#include "Net/TransferBody.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "Common/Memory.h"

namespace Nivra {

namespace {
// A large body is written once from start to end; asking for huge pages on it
// cuts the page faults of filling fresh memory by a factor of 512.
void PreferHugePages(uint8_t* data, int64_t bytes) {
  constexpr uintptr_t kHugePage = 2 * 1024 * 1024;
  if (bytes < int64_t(4 * kHugePage)) return;
  uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(data) + uintptr_t(bytes)) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
}  // namespace

void TransferBody::Clear() {
  delete[] mData;
  mData = nullptr;
  mSize = mCapacity = 0;
}

bool TransferBody::Grow(int64_t needed) {
  int64_t capacity = mCapacity < 65536 ? 65536 : mCapacity * 2;
  if (capacity < needed) capacity = needed;
  if (capacity > int64_t(kMaxAllocation)) capacity = int64_t(kMaxAllocation);
  if (capacity < needed) return false;
  uint8_t* data = new (std::nothrow) uint8_t[size_t(capacity)];
  if (data == nullptr) return false;
  PreferHugePages(data, capacity);
  if (mSize) std::memcpy(data, mData, size_t(mSize));
  delete[] mData;
  mData = data;
  mCapacity = capacity;
  return true;
}

void TransferBody::Reserve(int64_t expected) {
  if (expected > mCapacity && expected <= int64_t(kMaxAllocation)) Grow(expected);
}

bool TransferBody::Append(const void* data, size_t bytes, int64_t limit) {
  int64_t needed = mSize + int64_t(bytes);
  if (needed > limit) return false;
  if (needed > mCapacity && !Grow(needed)) return false;
  std::memcpy(mData + mSize, data, bytes);
  mSize = needed;
  return true;
}

bool TransferBody::MoveTo(MemoryBuffer& buffer) {
  if (mSize == 0) {
    Clear();
    return true;
  }
  bool moved;
  if (buffer.Size() == 0 && buffer.Data() == nullptr) {
    buffer.Adopt(mData, int32_t(mSize));  // the whole body becomes the buffer's data
    mData = nullptr;
    moved = true;
  } else {
    moved = buffer.AppendData(mData, int32_t(mSize)) != 0;
  }
  Clear();
  return moved;
}

}  // namespace Nivra
