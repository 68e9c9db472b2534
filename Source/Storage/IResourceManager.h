#pragma once
// IResourceManager: the single entry point to stored resources.
#include <cstdint>

#include "Common/Digest.h"
#include "Common/Types.h"
#include "Storage/IDataArchive.h"

namespace Nivra {

class IDataStream;
class MemoryBuffer;
class TextReader;

using OpenStreamCallback = void (*)(Text name, IDataStream* stream);

class IResourceManager {
 public:
  virtual ~IResourceManager() = default;
  virtual void SetOpenCallback(OpenStreamCallback callback) = 0;
  virtual IDataArchive* CreateDiskArchive(Text mountPath, Text directory) = 0;
  virtual IDataArchive* CreateHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile, int32_t maximumItems,
                                           int64_t secondaryOffset, int64_t secondarySize) = 0;
  virtual IDataArchive* CreateHashArchive(Text mountPath, Text file, int32_t maximumItems) = 0;
  virtual IDataArchive* CreateMemoryArchive(Text mountPath, Text name) = 0;
  virtual IDataArchive* ReservedArchive() = 0;
  virtual IDataArchive* OpenDiskArchive(Text mountPath, Text directory) = 0;
  virtual IDataArchive* OpenHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile, int64_t primaryOffset,
                                         int64_t primarySize, int64_t secondaryOffset, int64_t secondarySize) = 0;
  virtual IDataArchive* OpenHashArchive(Text mountPath, Text file, int writable, int64_t baseOffset,
                                        int64_t size) = 0;
  virtual IDataArchive* OpenChunkArchive(Text mountPath, Text file, int writable, int64_t baseOffset,
                                         int64_t size) = 0;
  virtual IDataArchive* OpenMemoryArchive(Text mountPath, Text name, const void* data, int32_t size) = 0;
  virtual IDataArchive* OpenZipArchiveFile(Text mountPath, Text name, Text file) = 0;
  virtual IDataArchive* OpenZipArchiveMemory(Text mountPath, Text name, const void* data, int32_t size) = 0;
  virtual int ReservedOperation() = 0;
  virtual int32_t GetArchiveCount() = 0;
  virtual IDataArchive* GetArchive(int32_t index) = 0;
  virtual IDataArchive* FindArchive(Text name) = 0;
  virtual int CopyArchive(IDataArchive* source, IDataArchive* target) = 0;
  virtual int MoveArchive(IDataArchive* source, IDataArchive* target) = 0;
  virtual int CloseArchive(IDataArchive*& archive) = 0;
  virtual void CloseAllArchives() = 0;
  virtual IDataStream* CreateMemStream(Text name, const MemoryBuffer& buffer, const Digest& info) = 0;
  virtual IDataStream* CreateMemStreamSized(Text name, int32_t size, const Digest& info) = 0;
  virtual IDataStream* OpenStream(Text name) = 0;
  virtual IDataStream* AddRefStream(IDataStream* stream) = 0;
  virtual int ReleaseStream(IDataStream*& stream) = 0;
  virtual int WriteResourceBuffer(Text name, const MemoryBuffer& buffer, const Digest& info) = 0;
  virtual int WriteResource(Text name, const void* data, int32_t length, const Digest& info) = 0;
  virtual int WriteLooseBuffer(Text name, const MemoryBuffer& buffer, const Digest& info) = 0;
  virtual int WriteLoose(Text name, const void* data, int32_t length, const Digest& info) = 0;
  virtual int DeleteResource(Text name) = 0;
  virtual int GetInfo(Text name, int32_t* outLength, Digest* outInfo) = 0;
  virtual int HasResource(Text name) = 0;
  virtual void PushLoadStack(Text name) = 0;
  virtual void PopLoadStack() = 0;
  virtual void ResetFailedLoads() = 0;
  virtual int32_t GetFailedLoads() = 0;
  virtual void SetPassword(Text text) = 0;
  virtual Text GetPassword() = 0;
  virtual int LoadText(Text name, TextReader& reader, MemoryBuffer& fallbackBuffer, int32_t mode) = 0;
  virtual int LoadResource(Text name, MemoryBuffer& buffer, int decompress) = 0;
  virtual int CopyResource(Text from, Text to) = 0;
  virtual int MoveResource(Text from, Text to) = 0;
  virtual int SameResource(Text a, Text b) = 0;
  virtual int32_t GetSearchPathCount() = 0;
  virtual Text GetSearchPath(int32_t index) = 0;
  virtual int AddSearchPath(Text path) = 0;
  virtual int RemoveSearchPath(Text path) = 0;
  virtual void ClearSearchPaths() = 0;
  virtual int32_t EnumerateAll(ResourceCallback callback, void* context, void* userData) = 0;
};

}  // namespace Nivra
