// Resource manager: lifetime, mounting and streams.
#include "Storage/ResourceManager.h"

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"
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

IDataArchive* ResourceManager::Mount(DataArchive* archive, int ok) {
  if (!ok) {
    delete archive;
    return nullptr;
  }
  mArchives.Append(archive);
  return archive;
}

IDataArchive* ResourceManager::CreateDiskArchive(Text mountPath, Text directory) {
  LockGuard guard(mContext.lock);
  auto* archive = new DiskArchive(mContext, mountPath);
  int ok = archive->Open(directory, 1);
  if (ok) PrintMessage(u"[RM] Create disk archive successful : %ls => %ls", directory, mountPath);
  else LogError(u"[RM] Create disk archive failed : %ls => %ls", directory, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::CreateHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile,
                                                  int32_t maximumItems, int64_t secondaryOffset,
                                                  int64_t secondarySize) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Create2(primaryFile, secondaryFile, maximumItems, secondaryOffset, secondarySize);
  if (ok) PrintMessage(u"[RM] Create hash archive successful : %ls, %ls, %ls", primaryFile, secondaryFile, mountPath);
  else LogError(u"[RM] Create hash archive failed : %ls, %ls, %ls", primaryFile, secondaryFile, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::CreateHashArchive(Text mountPath, Text file, int32_t maximumItems) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Create(file, maximumItems);
  if (ok) PrintMessage(u"[RM] Create hash archive successful : %ls => %ls", file, mountPath);
  else LogError(u"[RM] Create hash archive failed : %ls => %ls", file, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::CreateMemoryArchive(Text mountPath, Text name) {
  LockGuard guard(mContext.lock);
  PrintMessage(u"[RM] Create memory archive successful : %ls", mountPath);
  return Mount(new MemArchive(mContext, mountPath, name), 1);
}

IDataArchive* ResourceManager::OpenDiskArchive(Text mountPath, Text directory) {
  LockGuard guard(mContext.lock);
  auto* archive = new DiskArchive(mContext, mountPath);
  int ok = archive->Open(directory, 0);
  if (ok) PrintMessage(u"[RM] Open disk archive successful : %ls => %ls", directory, mountPath);
  else LogError(u"[RM] Open disk archive failed : %ls => %ls", directory, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::OpenHashArchive2(Text mountPath, Text primaryFile, Text secondaryFile,
                                                int64_t primaryOffset, int64_t primarySize, int64_t secondaryOffset,
                                                int64_t secondarySize) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Open2(primaryFile, secondaryFile, primaryOffset, primarySize, secondaryOffset, secondarySize);
  if (ok) PrintMessage(u"[RM] Open hash archive successful : %ls, %ls, %ls", primaryFile, secondaryFile, mountPath);
  else LogError(u"[RM] Open hash archive failed : %ls, %ls, %ls", primaryFile, secondaryFile, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::OpenHashArchive(Text mountPath, Text file, int writable, int64_t baseOffset,
                                               int64_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new HashArchive(mContext, mountPath);
  int ok = archive->Open(file, writable, baseOffset, size);
  if (ok) PrintMessage(u"[RM] Open hash archive successful : %ls => %ls", file, mountPath);
  else LogError(u"[RM] Open hash archive failed : %ls => %ls", file, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::OpenChunkArchive(Text mountPath, Text file, int writable, int64_t baseOffset,
                                                int64_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new ChunkArchive(mContext, mountPath);
  int ok = archive->Open(file, writable, baseOffset, size);
  if (ok) PrintMessage(u"[RM] Open chunk archive successful : %ls => %ls", file, mountPath);
  else LogError(u"[RM] Open chunk archive failed : %ls => %ls", file, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::OpenMemoryArchive(Text mountPath, Text name, const void* data, int32_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new MemArchive(mContext, mountPath, name);
  int ok = LoadMemoryImage(*archive, data, size);
  if (ok) PrintMessage(u"[RM] Open memory archive successful : %ls, %ls", name, mountPath);
  else LogError(u"[RM] Open memory archive failed : %ls, %ls", name, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::OpenZipArchiveFile(Text mountPath, Text name, Text file) {
  LockGuard guard(mContext.lock);
  auto* archive = new ZipArchive(mContext, mountPath, name);
  int ok = archive->LoadFile(file);
  if (ok) PrintMessage(u"[RM] Open zip archive successful : %ls => %ls", file, mountPath);
  else LogError(u"[RM] Open zip archive failed : %ls => %ls", file, mountPath);
  return Mount(archive, ok);
}

IDataArchive* ResourceManager::OpenZipArchiveMemory(Text mountPath, Text name, const void* data, int32_t size) {
  LockGuard guard(mContext.lock);
  auto* archive = new ZipArchive(mContext, mountPath, name);
  int ok = archive->LoadImage(data, size);
  if (ok) PrintMessage(u"[RM] Open zip archive successful : %ls", mountPath);
  else LogError(u"[RM] Open zip archive failed : %ls", mountPath);
  return Mount(archive, ok);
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
