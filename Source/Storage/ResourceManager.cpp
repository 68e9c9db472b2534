// Resource manager: lifetime, mounting and streams.
#include "Storage/ResourceManager.h"

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Storage/ChunkArchive.h"
#include "Storage/DataStream.h"
#include "Storage/DiskArchive.h"
#include "Storage/HashArchive.h"
#include "Storage/MemArchive.h"
#include "Storage/ZipArchive.h"

namespace Nivra {

ResourceManager* GetResourceManager() {
  if (gEngineCore->resourceManager == nullptr) {
    new ResourceManager();
    PrintMessage(u"[KL] ResourceManager Created");
  }
  return gEngineCore->resourceManager;
}

ResourceManager::ResourceManager() { gEngineCore->resourceManager = this; }

ResourceManager::~ResourceManager() {
  const int32_t leaks = mContext.liveStreams;
  if (leaks != 0) {
    LogError(u"%ls", kLogSeparator);
    LogError(u"[RD] Caution! DataStream leaks : %d", leaks);
    LogError(u"%ls", kLogSeparator);
  } else {
    PrintMessage(u"[RD] Congratulations! No data stream leaks!");
  }
  CloseAllArchives();
  if (gEngineCore->resourceManager == this) gEngineCore->resourceManager = nullptr;
}

void ResourceManager::SetOpenCallback(OpenStreamCallback callback) {
  LockGuard guard(mContext.lock);
  mOpenCallback = callback;
}

IDataArchive* ResourceManager::Mount(DataArchive* archive, int ok, Text action, const String& detail) {
  if (!ok) {
    LogError(u"[RM] %ls failed : %ls", action, detail.Buffer());
    delete archive;
    return nullptr;
  }
  PrintMessage(u"[RM] %ls successful : %ls", action, detail.Buffer());
  mArchives.Append(archive);
  return archive;
}

IDataArchive* ResourceManager::CreateDiskArchive(Text mountPath, Text directory) {
  LockGuard guard(mContext.lock);
  auto* archive = new DiskArchive(mContext, mountPath);
  int ok = archive->Open(directory, 1);
  return Mount(archive, ok, u"Create disk archive", Format(u"%ls => %ls", directory, mountPath));
}

IDataArchive* ResourceManager::CreateHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile,
                                                  int32_t maximumItems, int64_t secondaryOffset,
                                                  int64_t secondarySize) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Create2(primaryFile, secondaryFile, maximumItems, secondaryOffset, secondarySize);
  return Mount(archive, ok, u"Create hash archive", Format(u"%ls, %ls, %ls", primaryFile, secondaryFile, mountPath));
}

IDataArchive* ResourceManager::CreateHashArchive(Text mountPath, Text file, int32_t maximumItems) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Create(file, maximumItems);
  return Mount(archive, ok, u"Create hash archive", Format(u"%ls => %ls", file, mountPath));
}

IDataArchive* ResourceManager::CreateMemoryArchive(Text mountPath, Text name) {
  LockGuard guard(mContext.lock);
  return Mount(new MemArchive(mContext, mountPath, name), 1, u"Create memory archive", Format(u"%ls", mountPath));
}

IDataArchive* ResourceManager::OpenDiskArchive(Text mountPath, Text directory) {
  LockGuard guard(mContext.lock);
  auto* archive = new DiskArchive(mContext, mountPath);
  int ok = archive->Open(directory, 0);
  return Mount(archive, ok, u"Open disk archive", Format(u"%ls => %ls", directory, mountPath));
}

IDataArchive* ResourceManager::OpenHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile,
                                                int64_t primaryOffset, int64_t primarySize, int64_t secondaryOffset,
                                                int64_t secondarySize) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Open2(primaryFile, secondaryFile, primaryOffset, primarySize, secondaryOffset, secondarySize);
  return Mount(archive, ok, u"Open hash archive", Format(u"%ls, %ls, %ls", primaryFile, secondaryFile, mountPath));
}

IDataArchive* ResourceManager::OpenHashArchive(Text mountPath, Text file, int writable, int64_t baseOffset,
                                               int64_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Open(file, writable, baseOffset, size);
  return Mount(archive, ok, u"Open hash archive", Format(u"%ls => %ls", file, mountPath));
}

IDataArchive* ResourceManager::OpenChunkArchive(Text mountPath, Text file, int writable, int64_t baseOffset,
                                                int64_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new ChunkArchive(mContext, mountPath);
  int ok = archive->Open(file, writable, baseOffset, size);
  return Mount(archive, ok, u"Open chunk archive", Format(u"%ls => %ls", file, mountPath));
}

IDataArchive* ResourceManager::OpenMemoryArchive(Text mountPath, Text name, const void* data, int32_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new MemArchive(mContext, mountPath, name);
  int ok = LoadMemoryImage(*archive, data, size);
  return Mount(archive, ok, u"Open memory archive", Format(u"%ls, %ls", name, mountPath));
}

IDataArchive* ResourceManager::OpenZipArchiveFile(Text mountPath, Text name, Text file) {
  LockGuard guard(mContext.lock);
  auto* archive = new ZipArchive(mContext, mountPath, name);
  int ok = archive->LoadFile(file);
  return Mount(archive, ok, u"Open zip archive", Format(u"%ls => %ls", file, mountPath));
}

IDataArchive* ResourceManager::OpenZipArchiveMemory(Text mountPath, Text name, const void* data, int32_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new ZipArchive(mContext, mountPath, name);
  int ok = archive->LoadImage(data, size);
  return Mount(archive, ok, u"Open zip archive", Format(u"%ls", mountPath));
}

int32_t ResourceManager::GetArchiveCount() {
  LockGuard guard(mContext.lock);
  return mArchives.Length();
}

IDataArchive* ResourceManager::GetArchive(int32_t index) {
  LockGuard guard(mContext.lock);
  return mArchives.IsIndexValid(index) ? mArchives[index] : nullptr;
}

IDataArchive* ResourceManager::FindArchive(Text name) {
  LockGuard guard(mContext.lock);
  if (TextLength(name) == 0) return nullptr;
  for (DataArchive* archive : mArchives)
    if (CompareText(archive->GetName(), name, 0) == 0) return archive;
  return nullptr;
}

int ResourceManager::CloseArchive(IDataArchive*& archive) {
  LockGuard guard(mContext.lock);
  int found = 0;
  for (int32_t i = 0; i < mArchives.Length(); ++i) {
    if (mArchives[i] == archive) {
      delete mArchives[i];
      mArchives.RemoveAt(i);
      found = 1;
      break;
    }
  }
  archive = nullptr;
  return found;
}

void ResourceManager::CloseAllArchives() {
  LockGuard guard(mContext.lock);
  for (DataArchive* archive : mArchives) delete archive;
  mArchives.Clear();
}

IDataStream* ResourceManager::CreateMemStream(Text name, const MemoryBuffer& buffer, const Digest& info) {
  LockGuard guard(mContext.lock);
  void* block = buffer.Size() > 0 ? CreateBlockCopy(buffer.Data(), size_t(buffer.Size())) : nullptr;
  if (buffer.Size() > 0 && block == nullptr) return nullptr;
  return new MemStream(mContext, name, block, buffer.Size(), info);
}

IDataStream* ResourceManager::CreateMemStreamSized(Text name, int32_t size, const Digest& info) {
  LockGuard guard(mContext.lock);
  void* block = size > 0 ? CreateBlock(size_t(size)) : nullptr;
  if (size > 0 && block == nullptr) return nullptr;
  return new MemStream(mContext, name, block, size, info);
}

IDataStream* ResourceManager::AddRefStream(IDataStream* stream) {
  if (stream) static_cast<DataStream*>(stream)->AddReference();
  return stream;
}

int ResourceManager::ReleaseStream(IDataStream*& stream) {
  IDataStream* held = stream;
  stream = nullptr;
  if (held == nullptr) return 0;
  LockGuard guard(mContext.lock);
  auto* data = static_cast<DataStream*>(held);
  if (data->DropReference() > 0) return 0;
  delete data;
  return 1;
}

}  // namespace Nivra
