// HashArchive over two files: a writable primary file on top of a read-only
// secondary file.
//
// Both files keep the single-file layout unchanged. The secondary's items
// enter the one key table first, marked secondary (the slot then indexes the
// secondary's own table, and streams read from the secondary file); the
// primary's items replace them. Writes and deletes only ever touch the
// primary: a new item of a secondary name simply hides the secondary's item,
// and deleting a name the secondary holds writes one tombstone for it into the
// primary. Over a secondary file a tombstone hides only the secondary's item,
// so a name deleted and written again stays visible whatever the slot order.
#include <sys/stat.h>

#include "Common/Log.h"
#include "Storage/HashArchive.h"
#include "Storage/HashTableReader.h"

namespace Nivra {

namespace {
bool SameFile(const File& a, const File& b) {
  struct stat first, second;
  return a.IsOpen() && b.IsOpen() && ::fstat(a.Handle(), &first) == 0 && ::fstat(b.Handle(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
}  // namespace

int HashArchive::Create2(Text primaryPath, Text secondaryPath, int32_t maximumItems, int64_t secondaryOffset,
                         int64_t secondarySize) {
  LockGuard guard(mContext.lock);
  Close();
  if (!OpenSecondary(secondaryPath, secondaryOffset, secondarySize) || IsSecondaryFile(primaryPath) ||
      !CreatePrimary(primaryPath, maximumItems)) {
    Close();
    return 0;
  }
  return 1;
}

int HashArchive::Open2(Text primaryPath, Text secondaryPath, int64_t primaryOffset, int64_t primarySize,
                       int64_t secondaryOffset, int64_t secondarySize) {
  LockGuard guard(mContext.lock);
  Close();
  if (!OpenSecondary(secondaryPath, secondaryOffset, secondarySize) || IsSecondaryFile(primaryPath) ||
      !OpenPrimary(primaryPath, 1, primaryOffset, primarySize)) {
    Close();
    return 0;
  }
  return 1;
}

int HashArchive::OpenSecondary(Text path, int64_t baseOffset, int64_t) {
  auto secondary = std::make_unique<SecondaryFile>();
  secondary->path = path;
  if (!secondary->file.OpenRead(path)) {
    LogError(u"[RM] Open archive file failed: %ls", path);
    return 0;
  }
  HashTableHeader header;
  if (!ReadHashTable(secondary->file, path, baseOffset < 0 ? 0 : baseOffset, false, header, secondary->items))
    return 0;
  for (HashItem& item : secondary->items) item.secondary = 1;
  secondary->length = secondary->file.GetSize();
  secondary->tableEnd = (baseOffset < 0 ? 0 : baseOffset) + kHashHeaderSize + int64_t(secondary->items.Length()) * kHashRecordSize;
  secondary->verifyNames = header.closedCleanly ? 0 : 1;
  mSecondary = std::move(secondary);
  return 1;
}

bool HashArchive::IsSecondaryFile(Text path) {
  File probe;
  if (!mSecondary || !probe.OpenRead(path) || !SameFile(probe, mSecondary->file)) return false;
  LogError(u"[RM] Primary and secondary are the same file: %ls", path);
  return true;
}

void HashArchive::LoadSecondaryKeys() {
  mSecondaryKeys.Clear();
  if (!mSecondary) return;
  const Array<HashItem>& items = mSecondary->items;
  for (int32_t slot = 0; slot < items.Length(); ++slot) {
    const HashItem& item = items[slot];
    Key128 key;
    key.words[0] = item.key[0];
    key.words[1] = item.key[1];
    key.words[2] = item.key[2];
    if (item.magic == _CHUNK_USE_CODE && !RecordIsSound(item, mSecondary->tableEnd, mSecondary->length)) {
      LogError(u"[RM] Damaged item record, offset 0x%x", uint32_t(slot * kHashRecordSize));
      ++mDamagedItems;
      continue;
    }
    if (item.magic == _CHUNK_USE_CODE) mKeys->Insert(key, KeyEntry{String(), slot, 1});
    else if (item.chunkOffset != 0 && item.magic == kChunkDeletedCode) mKeys->Remove(key);
    else if (item.chunkOffset != 0 && item.magic != 0)
      LogError(u"[RM] Invalid magic code 0x%x, offset 0x%x", item.magic, uint32_t(slot * kHashRecordSize));
  }
  for (auto& entry : *mKeys) mSecondaryKeys.Insert(entry.key, entry.value.slot);
}

bool HashArchive::NeedsTombstone(const Key128& key) const {
  return mSecondary && mSecondaryKeys.Find(key) != nullptr && mTombstones.Find(key) == nullptr;
}

int HashArchive::WriteTombstone(Text canonical, const Key128& key, const Digest& info) {
  if (mTombstones.Find(key) != nullptr) return 1;
  return WriteItem(canonical, key, nullptr, 0, info, kChunkDeletedCode);
}

}  // namespace Nivra
