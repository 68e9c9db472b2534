#pragma once
// ResourceManager: creates and mounts archives, resolves resource names across
// them and the search paths, falls back to the plain file system when nothing
// is mounted, counts live streams and keeps the load stack for error reports.
// One re-entrant lock guards the manager and everything it created.
#include <cstdint>

#include "Common/Array.h"
#include "Common/Stack.h"
#include "Common/String.h"
#include "Storage/DataArchive.h"
#include "Storage/IResourceManager.h"
#include "Storage/StorageContext.h"

namespace Nivra {

class ResourceManager : public IResourceManager {
 public:
  ResourceManager();
  ~ResourceManager() override;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  StorageContext& Context() { return mContext; }
  int32_t GetLiveStreams() const { return mContext.liveStreams; }

  void SetOpenCallback(OpenStreamCallback callback) override;
  IDataArchive* CreateDiskArchive(Text mountPath, Text directory) override;
  IDataArchive* CreateHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile, int32_t maximumItems,
                                   int64_t secondaryOffset, int64_t secondarySize) override;
  IDataArchive* CreateHashArchive(Text mountPath, Text file, int32_t maximumItems) override;
  IDataArchive* CreateMemoryArchive(Text mountPath, Text name) override;
  IDataArchive* ReservedArchive() override { return nullptr; }
  IDataArchive* OpenDiskArchive(Text mountPath, Text directory) override;
  IDataArchive* OpenHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile, int64_t primaryOffset,
                                 int64_t primarySize, int64_t secondaryOffset, int64_t secondarySize) override;
  IDataArchive* OpenHashArchive(Text mountPath, Text file, int writable, int64_t baseOffset, int64_t size) override;
  IDataArchive* OpenChunkArchive(Text mountPath, Text file, int writable, int64_t baseOffset, int64_t size) override;
  IDataArchive* OpenMemoryArchive(Text mountPath, Text name, const void* data, int32_t size) override;
  IDataArchive* OpenZipArchiveFile(Text mountPath, Text name, Text file) override;
  IDataArchive* OpenZipArchiveMemory(Text mountPath, Text name, const void* data, int32_t size) override;
  int ReservedOperation() override { return 0; }
  int32_t GetArchiveCount() override;
  IDataArchive* GetArchive(int32_t index) override;
  IDataArchive* FindArchive(Text name) override;
  int CopyArchive(IDataArchive* source, IDataArchive* target) override;
  int MoveArchive(IDataArchive* source, IDataArchive* target) override;
  int CloseArchive(IDataArchive*& archive) override;
  void CloseAllArchives() override;
  IDataStream* CreateMemStream(Text name, const MemoryBuffer& buffer, const Digest& info) override;
  IDataStream* CreateMemStreamSized(Text name, int32_t size, const Digest& info) override;
  IDataStream* OpenStream(Text name) override;
  IDataStream* AddRefStream(IDataStream* stream) override;
  int ReleaseStream(IDataStream*& stream) override;
  int WriteResourceBuffer(Text name, const MemoryBuffer& buffer, const Digest& info) override;
  int WriteResource(Text name, const void* data, int32_t length, const Digest& info) override;
  int WriteLooseBuffer(Text name, const MemoryBuffer& buffer, const Digest& info) override;
  int WriteLoose(Text name, const void* data, int32_t length, const Digest& info) override;
  int DeleteResource(Text name) override;
  int GetInfo(Text name, int32_t* outLength, Digest* outInfo) override;
  int HasResource(Text name) override;
  void PushLoadStack(Text name) override;
  void PopLoadStack() override;
  void ResetFailedLoads() override;
  int32_t GetFailedLoads() override;
  void SetPassword(Text text) override { mContext.SetPassword(text); }
  Text GetPassword() override { return mContext.password.Buffer(); }
  // mode: 1 decompresses the text (as LoadResource's decompress). When the
  // resource is missing, "<name>.info" is loaded into fallbackBuffer instead.
  int LoadText(Text name, TextReader& reader, MemoryBuffer& fallbackBuffer, int32_t mode) override;
  int LoadResource(Text name, MemoryBuffer& buffer, int decompress) override;
  // As above, also giving the loaded bytes' name (a MemoryBuffer has none):
  // outName receives the stream's name (mount path and resource name);
  // outFallbackName the fallback's name without its ".info" extension, and
  // stays empty when the fallback was not used. Either may be null.
  int LoadResource(Text name, MemoryBuffer& buffer, int decompress, String* outName);
  int LoadText(Text name, TextReader& reader, MemoryBuffer& fallbackBuffer, int32_t mode, String* outFallbackName);
  int CopyResource(Text from, Text to) override;
  int MoveResource(Text from, Text to) override;
  int SameResource(Text a, Text b) override;
  int32_t GetSearchPathCount() override;
  Text GetSearchPath(int32_t index) override;
  int AddSearchPath(Text path) override;
  int RemoveSearchPath(Text path) override;
  void ClearSearchPaths() override;
  int32_t EnumerateAll(ResourceCallback callback, void* context, void* userData) override;

 private:
  enum Operation { kOpen = 1, kWrite = 2, kWriteLoose = 3, kDelete = 4, kHas = 5, kInfo = 6 };
  struct Request {
    explicit Request(Operation operation) : op(operation) {}
    Operation op;
    const void* data = nullptr;
    int32_t length = 0;
    Digest info;
    int32_t* outLength = nullptr;
    Digest* outInfo = nullptr;
    IDataStream* stream = nullptr;
  };
  struct SearchPath {
    String path;
    int32_t references = 0;
  };

  int Resolve(Text name, Request& request);
  int RunOn(DataArchive& archive, Text name, Request& request);
  int RunStep(DataArchive& archive, Text name, Request& request);
  // Adds archive when ok, deletes it otherwise; logs "[RM] <action> successful : <detail>" or "... failed ...".
  IDataArchive* Mount(DataArchive* archive, int ok, Text action, const String& detail);
  int Write(Operation op, Text name, const void* data, int32_t length, const Digest& info);
  // Reads a whole resource and its info, for copying or moving it.
  int ReadWhole(Text name, MemoryBuffer& bytes, Digest& info);
  void LogLoadFailure(Text name, bool countAlways);
  int TransferArchive(IDataArchive* source, IDataArchive* target, bool move);

  StorageContext mContext;
  OpenStreamCallback mOpenCallback = nullptr;
  Array<DataArchive*> mArchives;
  Array<SearchPath> mSearchPaths;
  Stack<String> mLoadStack;
  int32_t mFailedLoads = 0;
};

// EngineCore's resource manager, created (and logged) when there is none.
ResourceManager* GetResourceManager();

}  // namespace Nivra
