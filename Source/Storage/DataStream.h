#pragma once
// DataStream and its kinds: MemStream (a shared reference-counted block),
// DiskStream (a file of its own) and PackStream (a range of an archive file).
//
// Streams are reference counted from outside: the resource manager's
// AddRefStream and ReleaseStream change the count and destroy the stream at 0.
// Construction and destruction move the shared live-stream counter. Every read
// and write holds the shared lock for its whole seek-and-transfer.
#include <cstdint>

#include "Common/String.h"
#include "Platform/File.h"
#include "Storage/IDataStream.h"
#include "Storage/StorageContext.h"

namespace Nivra {

class ReferencedObject {
 public:
  int32_t AddReference() { return ++mReferences; }
  int32_t DropReference() { return --mReferences; }

 private:
  std::atomic<int32_t> mReferences{1};
};

class DataStream : public IDataStream, public ReferencedObject {
 public:
  DataStream(StorageContext& context, Text name, int32_t size, const ResourceInfo& info);
  virtual ~DataStream();
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;

  void SetName(Text name) override { mName = name; }
  Text GetName() override { return mName.Buffer(); }
  uint8_t* GetBuffer() override { return nullptr; }
  int32_t GetSize() override { return mSize; }
  const Digest& GetInfo() override { return mInfo; }
  int IsCompressed() override;
  int ReadAll(MemoryBuffer& buffer, int decompress) override;
  int WriteAll(MemoryBuffer& buffer, int compress) override;

 protected:
  // The range [offset, offset + bytes) lies inside the stream.
  bool InBounds(int32_t bytes, int32_t offset) const;

  StorageContext& mContext;
  String mName;
  int32_t mSize;
  ResourceInfo mInfo;
};

class MemStream : public DataStream {
 public:
  // Takes one reference of block (a CreateBlock payload of size bytes; may be null).
  MemStream(StorageContext& context, Text name, void* block, int32_t size, const ResourceInfo& info);
  ~MemStream() override;

  uint8_t* GetBuffer() override { return static_cast<uint8_t*>(mBlock); }
  int Read(void* buffer, int32_t bytes, int32_t offset) override;
  int Write(const void* data, int32_t bytes, int32_t offset) override;
  int WriteAll(MemoryBuffer& buffer, int compress) override;

 private:
  void* mBlock;
};

class DiskStream : public DataStream {
 public:
  DiskStream(StorageContext& context, Text name, File&& file, const ResourceInfo& info);

  int Read(void* buffer, int32_t bytes, int32_t offset) override;
  int Write(const void* data, int32_t bytes, int32_t offset) override;

 private:
  File mFile;
};

class PackStream : public DataStream {
 public:
  // Reads size bytes of file from start; file belongs to the archive.
  PackStream(StorageContext& context, Text name, File* file, int64_t start, int32_t size,
             const ResourceInfo& info);

  int Read(void* buffer, int32_t bytes, int32_t offset) override;
  int Write(const void* data, int32_t bytes, int32_t offset) override;

 private:
  File* mFile;
  int64_t mStart;
};

}  // namespace Nivra
