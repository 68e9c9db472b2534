#include "Common/MemoryBuffer.h"

#include <cstring>
#include <new>

namespace Nivra {

MemoryBuffer::MemoryBuffer(MemoryBuffer&& other) noexcept
    : mOwned(other.mOwned), mSize(other.mSize), mData(other.mData), mCursor(other.mCursor) {
  other.mOwned = 1;
  other.mSize = 0;
  other.mData = other.mCursor = nullptr;
}

MemoryBuffer& MemoryBuffer::operator=(MemoryBuffer&& other) noexcept {
  if (this != &other) {
    Clear();
    mOwned = other.mOwned;
    mSize = other.mSize;
    mData = other.mData;
    mCursor = other.mCursor;
    other.mOwned = 1;
    other.mSize = 0;
    other.mData = other.mCursor = nullptr;
  }
  return *this;
}

void MemoryBuffer::Clear() {
  if (mOwned) delete[] mData;
  mOwned = 1;
  mSize = 0;
  mData = mCursor = nullptr;
}

int MemoryBuffer::Allocate(int32_t bytes) {
  Clear();
  if (bytes <= 0) return bytes == 0;
  mData = new (std::nothrow) uint8_t[size_t(bytes)];
  if (mData == nullptr) return 0;
  mSize = bytes;
  mCursor = mData;
  return 1;
}

int MemoryBuffer::Resize(int32_t bytes) {
  if (bytes < 0) return 0;
  if (bytes == mSize) return 1;
  int32_t offset = CursorOffset();
  uint8_t* data = nullptr;
  if (bytes > 0) {
    data = new (std::nothrow) uint8_t[size_t(bytes)];
    if (data == nullptr) return 0;
    if (mData) std::memcpy(data, mData, size_t(bytes < mSize ? bytes : mSize));
  }
  if (mOwned) delete[] mData;
  mOwned = 1;
  mData = data;
  mSize = bytes;
  mCursor = mData ? mData + (offset < bytes ? offset : bytes) : nullptr;
  return 1;
}

int MemoryBuffer::AppendData(const void* data, int32_t bytes) {
  if (bytes <= 0) return bytes == 0;
  if (int64_t(mSize) + bytes > 0x7FFFFFFF) return 0;
  int32_t offset = CursorOffset();
  int32_t oldSize = mSize;
  if (!Resize(mSize + bytes)) return 0;
  if (data) std::memcpy(mData + oldSize, data, size_t(bytes));
  mCursor = mData + offset;
  return 1;
}

int MemoryBuffer::Assign(const void* data, int32_t bytes, int copy) {
  Clear();
  if (bytes <= 0 || data == nullptr) return bytes == 0 || data != nullptr ? 1 : 0;
  if (copy) {
    if (!Allocate(bytes)) return 0;
    std::memcpy(mData, data, size_t(bytes));
  } else {
    mOwned = 0;
    mData = static_cast<uint8_t*>(const_cast<void*>(data));
    mSize = bytes;
    mCursor = mData;
  }
  return 1;
}

void MemoryBuffer::Adopt(uint8_t* data, int32_t bytes) {
  Clear();
  if (data == nullptr) return;
  mData = data;
  mSize = bytes;
  mCursor = mData;
}

uint8_t* MemoryBuffer::Detach() {
  uint8_t* data = mData;
  if (!mOwned && data) {
    data = new (std::nothrow) uint8_t[size_t(mSize)];
    if (data) std::memcpy(data, mData, size_t(mSize));
  }
  mOwned = 0;  // the caller owns the data now
  Clear();
  return data;
}

int32_t MemoryBuffer::Remaining() const { return mData ? mSize - CursorOffset() : 0; }

void MemoryBuffer::SetCursorOffset(int32_t offset) {
  if (mData == nullptr) return;
  if (offset < 0) offset = 0;
  if (offset > mSize) offset = mSize;
  mCursor = mData + offset;
}

int MemoryBuffer::EnsureRoom(int32_t bytes) {
  while (Remaining() < bytes) {
    int64_t size = mSize == 0 ? 1024 : int64_t(mSize) * 2;
    if (size > 0x7FFFFFFF) return 0;
    if (!Resize(int32_t(size))) return 0;
  }
  return 1;
}

int MemoryBuffer::WriteBytes(const void* data, int32_t bytes) {
  if (bytes <= 0) return bytes == 0;
  if (!EnsureRoom(bytes)) return 0;
  std::memcpy(mCursor, data, size_t(bytes));
  mCursor += bytes;
  return 1;
}

int MemoryBuffer::WriteU32(uint32_t value) { return WriteBytes(&value, 4); }

int MemoryBuffer::WriteChars(const char16_t* text, int32_t count) {
  if (count < 0) return 0;
  return WriteBytes(text, count * int32_t(sizeof(char16_t)));
}

int MemoryBuffer::ReadU32(uint32_t* out) {
  if (Remaining() < 4) return 0;
  std::memcpy(out, mCursor, 4);
  mCursor += 4;
  return 1;
}

int MemoryBuffer::Read16Bytes(void* out) {
  if (Remaining() < 16) return 0;
  std::memcpy(out, mCursor, 16);
  mCursor += 16;
  return 1;
}

}  // namespace Nivra
