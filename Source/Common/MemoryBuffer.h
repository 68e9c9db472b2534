#pragma once
// MemoryBuffer: a byte buffer with an owned flag and a read/write cursor. Files
// and resources are read into it; compression works on it in place.
#include <cstdint>

namespace Nivra {

class MemoryBuffer {
 public:
  MemoryBuffer() = default;
  MemoryBuffer(const MemoryBuffer&) = delete;
  MemoryBuffer& operator=(const MemoryBuffer&) = delete;
  MemoryBuffer(MemoryBuffer&& other) noexcept;
  MemoryBuffer& operator=(MemoryBuffer&& other) noexcept;
  ~MemoryBuffer() { Clear(); }

  // Frees owned data; afterwards owned 1, size 0, data and cursor null.
  void Clear();
  // Clear, then new owned data of bytes (none for 0); cursor at the start.
  int Allocate(int32_t bytes);
  // New owned data of the new size, common prefix kept, cursor at the same
  // offset but never past the new end.
  int Resize(int32_t bytes);
  int AppendData(const void* data, int32_t bytes);
  // Clear, then an owned copy (copy != 0) or a reference to the caller's bytes.
  int Assign(const void* data, int32_t bytes, int copy);
  // Lets the buffer own data that was allocated with new uint8_t[].
  void Adopt(uint8_t* data, int32_t bytes);
  // Hands the data out (allocated with new uint8_t[] when owned) and clears.
  uint8_t* Detach();

  int32_t Remaining() const;
  int WriteBytes(const void* data, int32_t bytes);
  int WriteU32(uint32_t value);
  int WriteChars(const char16_t* text, int32_t count);
  int ReadU32(uint32_t* out);
  int Read16Bytes(void* out);

  int32_t Size() const { return mSize; }
  uint8_t* Data() const { return mData; }
  uint8_t* Cursor() const { return mCursor; }
  int32_t CursorOffset() const { return mData ? int32_t(mCursor - mData) : 0; }
  void SetCursorOffset(int32_t offset);
  bool Owned() const { return mOwned != 0; }

 private:
  int EnsureRoom(int32_t bytes);

  int32_t mOwned = 1;
  int32_t mSize = 0;
  uint8_t* mData = nullptr;
  uint8_t* mCursor = nullptr;
};

}  // namespace Nivra
