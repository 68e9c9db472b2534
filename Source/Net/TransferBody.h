#pragma once
// TransferBody: the body bytes received during one attempt, held until the
// attempt finishes and hands them to the transfer's buffer. The pieces are kept
// in one block sized from the announced length when there is one, so a large
// download is neither copied piece by piece nor held twice when the buffer is
// still empty.
#include <cstddef>
#include <cstdint>

#include "Common/MemoryBuffer.h"

namespace Nivra {

class TransferBody {
 public:
  TransferBody() = default;
  TransferBody(const TransferBody&) = delete;
  TransferBody& operator=(const TransferBody&) = delete;
  ~TransferBody() { Clear(); }

  // Room for expected bytes in total (a hint; ignored when too large).
  void Reserve(int64_t expected);
  // False when the bytes do not fit (out of memory, or beyond what a buffer holds).
  bool Append(const void* data, size_t bytes, int64_t limit);
  // Moves the bytes to the end of buffer and empties the body. False when the
  // buffer cannot take them (they are dropped).
  bool MoveTo(MemoryBuffer& buffer);
  void Clear();
  int64_t Size() const { return mSize; }

 private:
  bool Grow(int64_t needed);

  uint8_t* mData = nullptr;
  int64_t mSize = 0;
  int64_t mCapacity = 0;
};

}  // namespace Nivra
