#include "Storage/DataStream.h"

#include <cstring>

#include "Common/Compression.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"
#include "Common/TextHelpers.h"

namespace Nivra {

DataStream::DataStream(StorageContext& context, Text name, int32_t size, const ResourceInfo& info)
    : mContext(context), mName(name), mSize(size < 0 ? 0 : size), mInfo(info) {
  mName.Lowercase();
  ++mContext.liveStreams;
}

DataStream::~DataStream() { --mContext.liveStreams; }

bool DataStream::InBounds(int32_t bytes, int32_t offset) const {
  return bytes >= 0 && offset >= 0 && int64_t(offset) + bytes <= mSize;
}

int DataStream::IsCompressed() {
  if (mSize < kCompressionHeaderSize) return 0;
  uint8_t header[kCompressionHeaderSize];
  if (!Read(header, kCompressionHeaderSize, 0)) return 0;
  return IsCompressedData(header, kCompressionHeaderSize);
}

int DataStream::ReadAll(MemoryBuffer& buffer, int decompress) {
  LockGuard guard(mContext.lock);
  if (!buffer.Allocate(mSize) && mSize > 0) return 0;
  if (!Read(buffer.Data(), mSize, 0)) return 0;
  return decompress ? DecompressBuffer(buffer) : 1;
}

int DataStream::WriteAll(MemoryBuffer& buffer, int compress) {
  LockGuard guard(mContext.lock);
  if (compress && !CompressBuffer(buffer, 0)) return 0;
  return Write(buffer.Data(), buffer.Size(), 0);
}

MemStream::MemStream(StorageContext& context, Text name, void* block, int32_t size,
                     const ResourceInfo& info)
    : DataStream(context, name, block ? size : 0, info), mBlock(block) {}

MemStream::~MemStream() { ReleaseBlock(mBlock); }

int MemStream::Read(void* buffer, int32_t bytes, int32_t offset) {
  LockGuard guard(mContext.lock);
  if (!InBounds(bytes, offset)) return 0;
  if (bytes > 0) std::memcpy(buffer, static_cast<uint8_t*>(mBlock) + offset, size_t(bytes));
  return 1;
}

int MemStream::Write(const void* data, int32_t bytes, int32_t offset) {
  LockGuard guard(mContext.lock);
  if (mBlock == nullptr) {
    // A stream without a block takes one of the written size.
    if (bytes <= 0) return bytes == 0;
    mBlock = CreateBlock(size_t(bytes));
    if (mBlock == nullptr) return 0;
    mSize = bytes;
  }
  if (!InBounds(bytes, offset)) return 0;
  if (bytes > 0) std::memcpy(static_cast<uint8_t*>(mBlock) + offset, data, size_t(bytes));
  return 1;
}

int MemStream::WriteAll(MemoryBuffer& buffer, int compress) {
  LockGuard guard(mContext.lock);
  if (compress && !CompressBuffer(buffer, 0)) return 0;
  void* block = buffer.Size() > 0 ? CreateBlockCopy(buffer.Data(), size_t(buffer.Size())) : nullptr;
  if (buffer.Size() > 0 && block == nullptr) return 0;
  ReleaseBlock(mBlock);
  mBlock = block;
  mSize = buffer.Size();
  return 1;
}

DiskStream::DiskStream(StorageContext& context, Text name, File&& file, const ResourceInfo& info)
    : DataStream(context, name, int32_t(file.GetSize() > 0x7FFFFFFF ? 0x7FFFFFFF : file.GetSize()), info),
      mFile(std::move(file)) {}

int DiskStream::Read(void* buffer, int32_t bytes, int32_t offset) {
  LockGuard guard(mContext.lock);
  if (bytes < 0 || offset < 0) return 0;
  return mFile.Seek(offset) && mFile.Read(buffer, uint32_t(bytes));
}

int DiskStream::Write(const void* data, int32_t bytes, int32_t offset) {
  LockGuard guard(mContext.lock);
  if (bytes < 0 || offset < 0) return 0;
  if (!mFile.Seek(offset) || !mFile.Write(data, uint32_t(bytes))) return 0;
  if (int64_t(offset) + bytes > mSize) mSize = offset + bytes;
  return 1;
}

PackStream::PackStream(StorageContext& context, Text name, File* file, int64_t start, int32_t size,
                       const ResourceInfo& info)
    : DataStream(context, name, size, info), mFile(file), mStart(start) {}

int PackStream::Read(void* buffer, int32_t bytes, int32_t offset) {
  if (!InBounds(bytes, offset)) return 0;
  LockGuard guard(mContext.lock);
  if (!mFile->Seek(mStart + offset) || !mFile->Read(buffer, uint32_t(bytes))) return 0;
  ScrambleData(mContext.scrambleKey, static_cast<uint8_t*>(buffer), uint32_t(bytes), uint32_t(offset));
  return 1;
}

int PackStream::Write(const void* data, int32_t bytes, int32_t offset) {
  if (!InBounds(bytes, offset)) return 0;
  LockGuard guard(mContext.lock);
  return mFile->Seek(mStart + offset) && mFile->Write(data, uint32_t(bytes));
}

}  // namespace Nivra
