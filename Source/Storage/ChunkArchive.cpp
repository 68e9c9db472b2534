#include "Storage/ChunkArchive.h"

#include "Common/EngineCore.h"
#include "Common/StringFormatter.h"
#include "Storage/DataStream.h"
#include "Storage/ResourceManifest.h"

namespace Nivra {

void ChunkArchive::AddEntry(Text name, int32_t size, int32_t offset, const Digest& digest, Text, void* context,
                            void*) {
  ChunkArchive& archive = *static_cast<ChunkArchive*>(context);
  if (offset < 0 || size < 0) return;  // not inside a pack file
  Entry entry;
  entry.position = int64_t(offset) + archive.mBaseOffset;
  entry.length = size;
  entry.info = digest;
  archive.mEntries.Insert(String(name), entry);
}

int ChunkArchive::Open(Text file, int writable, int64_t baseOffset, int64_t size) {
  LockGuard guard(mContext.lock);
  if (writable || gEngineCore->resourceManifest == nullptr) return 0;
  if (!mFile.OpenRead(file)) return 0;
  mFilePath = file;
  mBaseOffset = baseOffset;
  mSize = size;
  if (baseOffset != 0) mFile.Seek(baseOffset);
  mEntries.Clear();
  gEngineCore->resourceManifest->EnumerateEntries(AddEntry, this, nullptr);
  return 1;
}

IDataStream* ChunkArchive::OpenStream(Text name) {
  LockGuard guard(mContext.lock);
  CanonicalText canonical(name);
  Entry* entry = mEntries.FindValue(String(canonical.Get()));
  if (entry == nullptr || entry->position + entry->length > mFile.GetSize()) return nullptr;
  char16_t streamName[kNameBufferLength];
  CombineName(streamName, mPath, canonical);
  return new PackStream(mContext, streamName, &mFile, entry->position, entry->length, entry->info);
}

int ChunkArchive::GetInfo(Text name, int32_t* outLength, Digest* outInfo) {
  LockGuard guard(mContext.lock);
  Entry* entry = mEntries.FindValue(String(CanonicalText(name).Get()));
  if (entry == nullptr) return 0;
  if (outLength) *outLength = entry->length;
  if (outInfo) *outInfo = entry->info;
  return 1;
}

int ChunkArchive::HasResource(Text name) {
  LockGuard guard(mContext.lock);
  return mEntries.Find(String(CanonicalText(name).Get())) != nullptr;
}

int32_t ChunkArchive::Enumerate(ResourceCallback callback, void* context, void* userData) {
  LockGuard guard(mContext.lock);
  if (callback)
    for (auto& entry : mEntries) callback(entry.key.Buffer(), context, userData);
  return mEntries.Count();
}

}  // namespace Nivra
