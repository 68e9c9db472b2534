#include "Storage/MemArchive.h"

#include "Common/Memory.h"
#include "Common/StringFormatter.h"
#include "Storage/DataStream.h"

namespace Nivra {

MemArchive::MemArchive(StorageContext& context, Text path, Text name) : DataArchive(context, path, name) {}

MemArchive::~MemArchive() {
  for (auto& entry : mEntries) ReleaseBlock(entry.value.block);
}

String MemArchive::StoredName(Text name) const {
  String stored(CanonicalText(name).Get());
  if (!mName.IsEmpty() && !GetExtension(stored).EqualsIgnoreCase(mName)) {
    stored.AppendChar(u'.');
    stored += mName;
  }
  return stored;
}

IDataStream* MemArchive::OpenStream(Text name) {
  LockGuard guard(mContext.lock);
  String stored = StoredName(name);
  Entry* entry = mEntries.FindValue(stored);
  if (entry == nullptr) return nullptr;
  char16_t streamName[kNameBufferLength];
  CombineName(streamName, mPath, stored);
  return new MemStream(mContext, streamName, AddRefBlock(entry->block), entry->size, entry->info);
}

int MemArchive::WriteResource(Text name, const void* data, int32_t length, const Digest& info) {
  LockGuard guard(mContext.lock);
  if (length < 0 || (length > 0 && data == nullptr)) return 0;
  String stored = StoredName(name);
  void* block = length > 0 ? CreateBlockCopy(data, size_t(length)) : nullptr;
  if (length > 0 && block == nullptr) return 0;
  if (Entry* old = mEntries.FindValue(stored)) {
    ReleaseBlock(old->block);
    mEntries.Remove(stored);
  }
  Entry entry;
  entry.block = block;
  entry.size = length;
  entry.info = info;
  mEntries.Insert(stored, entry);
  return 1;
}

int MemArchive::DeleteResource(Text name) {
  LockGuard guard(mContext.lock);
  String stored = StoredName(name);
  Entry* entry = mEntries.FindValue(stored);
  if (entry == nullptr) return 0;
  ReleaseBlock(entry->block);
  return mEntries.Remove(stored);
}

int MemArchive::GetInfo(Text name, int32_t* outLength, Digest* outInfo) {
  LockGuard guard(mContext.lock);
  Entry* entry = mEntries.FindValue(StoredName(name));
  if (entry == nullptr) return 0;
  if (outLength) *outLength = entry->size;
  if (outInfo) *outInfo = entry->info;
  return 1;
}

int MemArchive::HasResource(Text name) {
  LockGuard guard(mContext.lock);
  return mEntries.Find(StoredName(name)) != nullptr;
}

int32_t MemArchive::Enumerate(ResourceCallback callback, void* context, void* userData) {
  LockGuard guard(mContext.lock);
  int32_t count = mEntries.Count();
  for (auto* entry = mEntries.Head(); entry != nullptr;) {
    auto* next = entry->Next();  // the callback may delete the entry
    if (callback) callback(entry->key.Buffer(), context, userData);
    entry = next;
  }
  return count;
}

}  // namespace Nivra
