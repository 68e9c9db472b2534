#pragma once
// IDataStream: the handle through which one resource's bytes are read or
// written, whatever holds them. Operations return 1 on success, 0 on failure,
// and log nothing.
#include <cstdint>

#include "Common/Digest.h"
#include "Common/Types.h"

namespace Nivra {

class MemoryBuffer;

class IDataStream {
 public:
  virtual void SetName(Text name) = 0;
  virtual Text GetName() = 0;
  // The bytes of a memory stream; null for the other kinds.
  virtual uint8_t* GetBuffer() = 0;
  virtual int32_t GetSize() = 0;
  virtual const Digest& GetInfo() = 0;
  virtual int Read(void* buffer, int32_t bytes, int32_t offset) = 0;
  virtual int Write(const void* data, int32_t bytes, int32_t offset) = 0;
  // The first 20 bytes carry the compression header.
  virtual int IsCompressed() = 0;
  // Reads every byte into buffer, decompressing when asked.
  virtual int ReadAll(MemoryBuffer& buffer, int decompress) = 0;
  // Writes the buffer's bytes from offset 0, compressing it (Zip) first when asked.
  virtual int WriteAll(MemoryBuffer& buffer, int compress) = 0;

 protected:
  ~IDataStream() = default;
};

}  // namespace Nivra
