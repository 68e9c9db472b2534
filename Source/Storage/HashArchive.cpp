#include "Storage/HashArchive.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Common/Compression.h"
#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Platform/Thread.h"
#include "Storage/DataStream.h"
#include "Storage/HashTableReader.h"

namespace Nivra {

namespace {
constexpr uint32_t kDataPiece = 65536;

// A prime at least as large as the slot count (at most 65537).
int32_t KeyBucketsFor(int32_t slots) {
  static const int32_t kPrimes[] = {67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65537};
  for (int32_t prime : kPrimes)
    if (prime >= slots) return prime;
  return 65537;
}
}  // namespace

bool HashArchive::RecordIsSound(const HashItem& item, int64_t tableEnd, int64_t fileLength) {
  const uint64_t chunkEnd = uint64_t(item.chunkOffset) + item.chunkLength;
  return int64_t(item.chunkOffset) >= tableEnd && int64_t(chunkEnd) <= fileLength &&
         uint64_t(item.nameOffset) == uint64_t(item.chunkOffset) + kChunkHeaderSize &&
         uint64_t(item.dataOffset) == uint64_t(item.nameOffset) + item.nameBytes &&
         uint64_t(item.dataOffset) + item.dataLength <= chunkEnd && item.dataLength <= 0x7FFFFFFFu;
}

void HashArchive::ChangedSlots::Add(int32_t slot) {
  for (int32_t i = 0; i < count; ++i)
    if (slots[i] == slot) return;
  if (NIVRA_CHECK(count < 4, "count < 4")) slots[count++] = slot;
}

HashArchive::HashArchive(StorageContext& context, Text path)
    : PackArchive(context, path), mKeys(std::make_unique<KeyTable>()) {}

HashArchive::~HashArchive() { Close(); }

Key128 HashArchive::ComputeKey(Text canonicalName) {
  Key128 key;
  key.words[0] = StringHash(canonicalName);
  key.words[1] = StringHash31(canonicalName);
  key.words[2] = StringChecksum(canonicalName);
  key.words[3] = 0;
  return key;
}

int64_t HashArchive::RecordPosition(int32_t slot) const {
  return mBaseOffset + kHashHeaderSize + int64_t(slot) * kHashRecordSize;
}

int HashArchive::ReadFrom(File& file, int64_t position, void* data, uint32_t bytes) {
  return file.Seek(position) && file.Read(data, bytes);
}

int HashArchive::WriteAt(int64_t position, const void* data, uint32_t bytes) {
  return NoteWrite(mFile.Seek(position) && mFile.Write(data, bytes));
}

int HashArchive::NoteWrite(int ok) {
  if (!ok) mWriteFailed = 1;
  return ok;
}

int HashArchive::WriteRecord(int32_t slot) {
  uint8_t record[kHashRecordSize];
  EncodeRecord(mItems[slot], slot, record);
  return WriteAt(RecordPosition(slot), record, kHashRecordSize);
}

int HashArchive::WriteChanged(const ChangedSlots& changed) {
  // Records that were emptied go first: until the record that takes their
  // space over is written, an interruption only loses that space.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < changed.count; ++i) {
      bool emptied = mItems[changed.slots[i]].chunkOffset == 0;
      if (emptied == (pass == 0) && !WriteRecord(changed.slots[i])) return 0;
    }
  }
  return 1;
}

void HashArchive::ResetKeys(int32_t primarySlots) {
  const int32_t secondarySlots = mSecondary ? mSecondary->items.Length() : 0;
  mKeys = std::make_unique<KeyTable>(KeyBucketsFor(primarySlots + secondarySlots));
  LoadSecondaryKeys();
}

int HashArchive::Create(Text path, int32_t maximumItems) {
  LockGuard guard(mContext.lock);
  Close();
  return CreatePrimary(path, maximumItems);
}

int HashArchive::CreatePrimary(Text path, int32_t maximumItems) {
  if (maximumItems < kMinHashItems) maximumItems = kMinHashItems;
  if (maximumItems > kMaxHashItems) maximumItems = kMaxHashItems;
  if (!mFile.Create(path)) return 0;
  mFilePath = path;
  mWritableRequest = 1;
  mReadOnly = 0;
  mBaseOffset = 0;
  mSize = 0;

  const int64_t tableBytes = int64_t(maximumItems) * kHashRecordSize;
  MemoryBuffer image;
  if (!image.Allocate(int32_t(kHashHeaderSize + tableBytes))) return 0;
  uint8_t* data = image.Data();
  std::memset(data, 0, size_t(image.Size()));
  PutU32(data, kHashFileToken);
  PutU32(data + 4, kHashFormatNumber);
  PutU32(data + 8, uint32_t(mVersion));
  PutU32(data + 36, uint32_t(maximumItems));
  HashItem never;
  never.magic = kChunkNeverUsedCode;
  ResetKeys(maximumItems);
  mItems.Clear();
  for (int32_t slot = 0; slot < maximumItems; ++slot) {
    EncodeRecord(never, slot, data + kHashHeaderSize + int64_t(slot) * kHashRecordSize);
    mItems.Append(never);
  }
  if (!WriteAt(0, data, uint32_t(image.Size()))) {
    mItems.Clear();
    mFile.Close();
    return 0;
  }
  mFileLength = image.Size();
  mClosedCleanly = 1;
  mLoaded = 1;
  return 1;
}

int HashArchive::Open(Text path, int writable, int64_t baseOffset, int64_t size) {
  LockGuard guard(mContext.lock);
  Close();
  return OpenPrimary(path, writable, baseOffset, size);
}

int HashArchive::OpenPrimary(Text path, int writable, int64_t baseOffset, int64_t size) {
  mFilePath = path;
  mWritableRequest = writable ? 1 : 0;
  mBaseOffset = baseOffset < 0 ? 0 : baseOffset;
  mSize = size;
  mReadOnly = 1;
  if (writable && mFile.OpenReadWrite(path)) {
    mReadOnly = 0;
  } else if (!mFile.OpenRead(path)) {
    LogError(u"[RM] Open archive file failed: %ls", path);
    return 0;
  }
  HashTableHeader header;
  if (!ReadHashTable(mFile, path, mBaseOffset, writable != 0, header, mItems)) {
    mFile.Close();
    mItems.Clear();
    return 0;
  }
  mVersion = header.version;
  mClosedCleanly = header.closedCleanly;
  mVerifyNames = mClosedCleanly ? 0 : 1;
  mFileLength = mFile.GetSize();

  mDamagedItems = 0;
  ResetKeys(mItems.Length());
  for (int32_t slot = 0; slot < mItems.Length(); ++slot) LoadPrimaryRecord(slot);
  DropFreeOverItems();
  mCursor = 0;
  mLoaded = 1;
  return 1;
}

void HashArchive::LoadPrimaryRecord(int32_t slot) {
  HashItem& item = mItems[slot];
  Key128 key;
  key.words[0] = item.key[0];
  key.words[1] = item.key[1];
  key.words[2] = item.key[2];
  if (item.magic == _CHUNK_USE_CODE && !RecordIsSound(item, RecordPosition(mItems.Length()), mFileLength)) {
    // Kept out of the key table and of the free list: its bytes are never
    // read, and its chunk is never handed out again.
    LogError(u"[RM] Damaged item record, offset 0x%x", uint32_t(slot * kHashRecordSize));
    ++mDamagedItems;
    return;
  }
  if (item.magic == _CHUNK_USE_CODE) {
    KeyTable::Entry* below = mKeys->Find(key);
    if (below != nullptr && !below->value.secondary) {
      // Two items of one name: a replacement interrupted after its new record
      // was written and before the old one was released. Both are whole; the
      // one loaded first stays and the other is released, so a later write of
      // the name can never uncover it.
      ChangedSlots changed;
      InsertFree(slot, changed);
      if (!mReadOnly) WriteChanged(changed);
      return;
    }
    // The primary's own item hides the secondary's item of the same name.
    if (below != nullptr) mKeys->RemoveEntry(below);
    mKeys->Insert(key, KeyEntry{String(), slot});
  } else if (item.chunkOffset != 0) {
    if (item.magic == kChunkDeletedCode) {
      if (!mSecondary) {
        mKeys->Remove(key);
      } else {
        // Over a secondary file a tombstone hides only the secondary's item:
        // the slot order of one file says nothing about which came first.
        mTombstones.Insert(key, slot);
        KeyTable::Entry* below = mKeys->Find(key);
        if (below != nullptr && below->value.secondary) mKeys->RemoveEntry(below);
      }
    } else if (item.magic == 0) {
      ChangedSlots changed;
      InsertFree(slot, changed);
      // Records merged in memory are written back so file and memory agree.
      if (changed.count > 1 && !mReadOnly) WriteChanged(changed);
    } else {
      LogError(u"[RM] Invalid magic code 0x%x, offset 0x%x", item.magic, uint32_t(slot * kHashRecordSize));
    }
  }
}

void HashArchive::Close() {
  LockGuard guard(mContext.lock);
  // After a failed write the file may not say what memory says; it keeps its
  // cleared mark, so the next open checks every name before use.
  if (mLoaded && mWritableRequest && !mReadOnly && !mWriteFailed) {
    uint8_t mark[kHashReservedSize] = {};
    PutU32(mark, kHashFileToken);
    WriteAt(mBaseOffset + kHashReservedOffset, mark, kHashReservedSize);
  }
  mItems.Clear();
  mFreeItems.Clear();
  mKeys->Clear();
  mFile.Close();
  mSecondary.reset();
  mSecondaryKeys.Clear();
  mTombstones.Clear();
  mDamagedItems = 0;
  mWriteFailed = 0;
  mLoaded = 0;
}

void HashArchive::SetVersion(int32_t version) {
  LockGuard guard(mContext.lock);
  mVersion = version;
  if (!IsWritable()) return;
  int64_t position = mFile.Tell();
  uint8_t bytes[4];
  PutU32(bytes, uint32_t(version));
  WriteAt(mBaseOffset + 8, bytes, 4);
  mFile.Seek(position);
}

// ---- free list -------------------------------------------------------------

void HashArchive::DropFreeOverItems() {
  // Every chunk some record holds (items, tombstones, damaged records), by offset.
  std::vector<std::pair<uint32_t, uint32_t>> held;
  for (const HashItem& item : mItems)
    if (item.chunkOffset != 0 && item.magic != 0) held.emplace_back(item.chunkOffset, item.chunkLength);
  std::sort(held.begin(), held.end());
  // The longest chunk up to each position: a later chunk may lie inside an earlier long one.
  std::vector<uint64_t> reach(held.size());
  for (size_t i = 0; i < held.size(); ++i)
    reach[i] = std::max<uint64_t>(i ? reach[i - 1] : 0, uint64_t(held[i].first) + held[i].second);
  ChangedSlots changed;
  for (int32_t index = 0; index < mFreeItems.Length();) {
    const int32_t slot = mFreeItems[index];
    const uint64_t start = mItems[slot].chunkOffset, end = start + mItems[slot].chunkLength;
    // The held chunks that begin before the free one ends; the last of them reaching past its start overlaps it.
    auto after = std::lower_bound(held.begin(), held.end(), std::make_pair(uint32_t(end), uint32_t(0)));
    const size_t before = size_t(after - held.begin());
    if (before == 0 || reach[before - 1] <= start) {
      ++index;
      continue;
    }
    // A free chunk over a live item is damage: handing it out would overwrite the item.
    LogError(u"[RM] Free chunk overlaps an item, offset 0x%x", uint32_t(slot * kHashRecordSize));
    mFreeItems.RemoveAt(index);
    mItems[slot] = HashItem();
    changed.Add(slot);
    if (changed.count == 4) {
      if (!mReadOnly) WriteChanged(changed);
      changed.count = 0;
    }
  }
  if (changed.count > 0 && !mReadOnly) WriteChanged(changed);
}

void HashArchive::InsertFree(int32_t slot, ChangedSlots& changed) {
  HashItem& item = mItems[slot];
  const uint32_t start = item.chunkOffset;
  const uint32_t length = item.chunkLength;
  const uint64_t end = uint64_t(start) + length;
  if (length == 0 || int64_t(start) < RecordPosition(mItems.Length()) || int64_t(end) > mFileLength) {
    // A chunk over the record table or past the end of the file (a damaged
    // record) is never handed out again: the slot just becomes empty.
    item = HashItem();
    changed.Add(slot);
    return;
  }
  int32_t index = 0;
  for (; index < mFreeItems.Length(); ++index) {
    const int32_t freeSlot = mFreeItems[index];
    HashItem& free = mItems[freeSlot];
    const uint64_t freeEnd = uint64_t(free.chunkOffset) + free.chunkLength;
    if (end == free.chunkOffset) {
      // The free chunk grows backwards over the freed one.
      free.chunkOffset = start;
      free.chunkLength += length;
      item = HashItem();
      changed.Add(slot);
      changed.Add(freeSlot);
      return;
    }
    if (start == freeEnd) {
      // The free chunk grows forwards, and absorbs the next one when it touches it.
      free.chunkLength += length;
      item = HashItem();
      changed.Add(slot);
      if (index + 1 < mFreeItems.Length()) {
        const int32_t nextSlot = mFreeItems[index + 1];
        HashItem& next = mItems[nextSlot];
        if (uint64_t(free.chunkOffset) + free.chunkLength == next.chunkOffset) {
          free.chunkLength += next.chunkLength;
          next = HashItem();
          mFreeItems.RemoveAt(index + 1);
          changed.Add(nextSlot);
        }
      }
      changed.Add(freeSlot);
      return;
    }
    if (free.chunkOffset >= end) break;
    if (start < freeEnd && end > free.chunkOffset) {
      // Overlaps a free chunk: only a damaged file gets here; keep the slot out.
      item = HashItem();
      changed.Add(slot);
      return;
    }
  }
  HashItem freed;
  freed.chunkOffset = start;
  freed.chunkLength = length;
  item = freed;
  mFreeItems.Insert(slot, index);
  changed.Add(slot);
}

int HashArchive::TruncateTail(ChangedSlots& changed, int64_t* newLength) {
  *newLength = -1;
  if (!NIVRA_CHECK(mFreeItems.Length() > 0, "mFreeItems.Length( ) > 0")) return 0;
  const int32_t lastSlot = mFreeItems.Last();
  HashItem& lastitem = mItems[lastSlot];
  const int64_t end = int64_t(lastitem.chunkOffset) + lastitem.chunkLength;
  const int64_t filelength = mFileLength;
  if (!NIVRA_CHECK(end <= filelength, "lastitem->mChunkOffset + lastitem->mChunkLength <= filelength")) return 0;
  // An archive inside a larger file (base offset) never cuts what follows it.
  if (end != filelength || mBaseOffset != 0) return 1;
  *newLength = lastitem.chunkOffset;
  lastitem = HashItem();
  mFreeItems.RemoveAt(mFreeItems.Length() - 1);
  changed.Add(lastSlot);
  return 1;
}

int32_t HashArchive::FindEmptySlot() {
  const int32_t count = mItems.Length();
  for (int32_t step = 0; step < count; ++step) {
    const int32_t slot = (mCursor + step) % count;
    const HashItem& freeitem = mItems[slot];
    if (freeitem.chunkOffset != 0) continue;
    // A record in use without a chunk only comes from a damaged file.
    if (!NIVRA_CHECK(freeitem.magic != _CHUNK_USE_CODE, "freeitem->mMagicCode != _CHUNK_USE_CODE")) continue;
    mCursor = slot;
    return slot;
  }
  return -1;
}

bool HashArchive::FitsAfterDeleting(int32_t slot, uint32_t bytes) const {
  const int32_t count = mItems.Length();
  for (int32_t step = 0; step < count; ++step) {
    const HashItem& item = mItems[(mCursor + step) % count];
    if (item.chunkOffset == 0 && item.magic != _CHUNK_USE_CODE) return true;  // an empty slot: always
  }
  // A full table. Deleting empties the slot when its chunk joins a free
  // neighbour, is cut off the end of the file or is damaged; then it fits.
  const HashItem& old = mItems[slot];
  const uint64_t start = old.chunkOffset, end = start + old.chunkLength;
  if (old.chunkLength == 0 || int64_t(start) < RecordPosition(count) || int64_t(end) > mFileLength) return true;
  if (int64_t(end) == mFileLength && mBaseOffset == 0) return true;
  for (int32_t freeSlot : mFreeItems) {
    const HashItem& free = mItems[freeSlot];
    if (free.chunkOffset == end || uint64_t(free.chunkOffset) + free.chunkLength == start) return true;
  }
  // Otherwise the old chunk joins the free list on its own, and only an exact
  // first fit can be used (splitting needs an empty slot).
  bool oldPlaced = false;
  for (int32_t freeSlot : mFreeItems) {
    const HashItem& free = mItems[freeSlot];
    if (!oldPlaced && start < free.chunkOffset) {
      oldPlaced = true;
      if (old.chunkLength >= bytes) return old.chunkLength == bytes;
    }
    if (free.chunkLength >= bytes) return free.chunkLength == bytes;
  }
  return !oldPlaced && old.chunkLength == bytes;
}

int32_t HashArchive::Allocate(uint32_t bytes) {
  for (int32_t index = 0; index < mFreeItems.Length(); ++index) {
    const int32_t freeSlot = mFreeItems[index];
    HashItem& free = mItems[freeSlot];
    if (free.chunkLength == bytes) {
      mFreeItems.RemoveAt(index);
      return freeSlot;
    }
    if (free.chunkLength > bytes) {
      const int32_t slot = FindEmptySlot();
      if (slot < 0) return -1;
      const HashItem before = free;
      mItems[slot].chunkOffset = free.chunkOffset;
      mItems[slot].chunkLength = bytes;
      free.chunkOffset += bytes;
      free.chunkLength -= bytes;
      if (!WriteRecord(freeSlot)) {
        mItems[freeSlot] = before;
        mItems[slot].chunkOffset = 0;
        mItems[slot].chunkLength = 0;
        return -1;
      }
      return slot;
    }
  }
  return FindEmptySlot();
}

// ---- items -----------------------------------------------------------------

HashArchive::KeyTable::Entry* HashArchive::FindItem(Text, const Key128& key) { return mKeys->Find(key); }

HashArchive::KeyTable::Entry* HashArchive::FindVerified(Text canonical, const Key128& key) {
  KeyTable::Entry* entry = FindItem(canonical, key);
  if (entry == nullptr || !VerifiesNamesOf(entry->value) || !entry->value.name.IsEmpty()) return entry;
  if (LoadName(entry)) return entry;
  // A damaged item of the read-only secondary file is only forgotten.
  if (entry->value.secondary) mKeys->RemoveEntry(entry);
  else DeleteEntry(canonical, entry, false);
  return nullptr;
}

int HashArchive::LoadName(KeyTable::Entry* entry) {
  const HashItem& item = ItemOf(entry->value);
  if (item.nameBytes >= kMaxStoredNameBytes) return 0;
  uint8_t bytes[kMaxStoredNameBytes];
  if (!ReadFrom(FileOf(entry->value), item.nameOffset, bytes, item.nameBytes)) return 0;
  const uint8_t mask = uint8_t(item.nameMask);
  char16_t text[kMaxStoredNameBytes / 2 + 1];
  const uint32_t characters = item.nameBytes / 2;
  for (uint32_t i = 0; i < characters; ++i)
    text[i] = char16_t((bytes[2 * i] ^ mask) | ((bytes[2 * i + 1] ^ mask) << 8));
  text[characters] = 0;
  CanonicalText canonical(text);
  Key128 key = ComputeKey(canonical);
  if (key.words[0] != item.key[0] || key.words[1] != item.key[1] || key.words[2] != item.key[2]) return 0;
  entry->value.name = canonical.Get();
  return 1;
}

int HashArchive::DeleteEntry(Text canonical, KeyTable::Entry* entry, bool replacing) {
  if (!IsWritable()) {
    // Nothing is written to a read-only archive; the item is only forgotten.
    mKeys->RemoveEntry(entry);
    return 0;
  }
  if (entry->value.secondary || (!replacing && NeedsTombstone(entry->key))) {
    // The tombstone goes first: an interruption before it leaves the item as
    // it was, never the secondary's older item in place of the primary's.
    const Digest info = ItemOf(entry->value).info;
    if (!WriteTombstone(canonical, entry->key, info)) return 0;
    if (entry->value.secondary) {
      mKeys->RemoveEntry(entry);
      return 1;
    }
  }
  const int32_t slot = entry->value.slot;
  ChangedSlots changed;
  InsertFree(slot, changed);
  mKeys->RemoveEntry(entry);
  int64_t newLength = -1;
  if (mFreeItems.Length() > 0) TruncateTail(changed, &newLength);
  if (!WriteChanged(changed)) return 0;
  // The file is cut only after the record that pointed past the new end is gone.
  if (newLength >= 0 && NoteWrite(mFile.SetLength(newLength))) mFileLength = newLength;
  return 1;
}

int HashArchive::WriteItem(Text canonical, const Key128& key, const void* data, uint32_t length,
                           const Digest& info, uint32_t magic) {
  if (!IsWritable()) return 0;
  const int32_t characters = TextLength(canonical);
  if (characters == 0 || (length > 0 && data == nullptr)) return 0;
  // Names are read back only below 1024 bytes; a longer one could be written
  // but never listed, and would be deleted by the name check after a crash.
  if (uint32_t(characters) * 2 >= kMaxStoredNameBytes) return 0;
  const uint32_t nameBytes = uint32_t(characters) * 2;
  const uint64_t needed = uint64_t(kChunkHeaderSize) + nameBytes + length;
  if (needed > 0xFFFFFFFFu) return 0;
  KeyTable::Entry* hidden = nullptr;    // a secondary item the new one hides
  KeyTable::Entry* replaced = nullptr;  // the primary item the new one replaces
  if (magic == _CHUNK_USE_CODE) {
    if (KeyTable::Entry* old = FindItem(canonical, key)) {
      if (old->value.secondary) hidden = old;
      else replaced = old;
    }
  }
  // A replacement is written beside the old item, whose record is released
  // only once the new record is on disk: an interruption leaves the old
  // content or the new one, never neither.
  int32_t slot = Allocate(uint32_t(needed));
  if (slot < 0 && replaced != nullptr) {
    // A full table: the old resource has to make room first. A replacement
    // that could not be stored afterwards is refused before anything is lost.
    if (!FitsAfterDeleting(replaced->value.slot, uint32_t(needed))) return 0;
    DeleteEntry(canonical, replaced, true);
    replaced = nullptr;
    slot = Allocate(uint32_t(needed));
  }
  if (slot < 0) return 0;

  const HashItem previous = mItems[slot];
  HashItem item = previous;
  const bool fresh = item.chunkOffset == 0;
  if (fresh) {
    if (uint64_t(mFileLength) + needed > 0xFFFFFFFFu) return 0;
    item.chunkOffset = uint32_t(mFileLength);
    item.chunkLength = uint32_t(needed);
  }
  item.magic = magic;
  item.nameOffset = item.chunkOffset + kChunkHeaderSize;
  item.nameBytes = nameBytes;
  item.dataOffset = item.nameOffset + nameBytes;
  item.dataLength = length;
  item.compressed = IsCompressedData(data, length) ? 1 : 0;
  item.nameMask = RandomRange(1, 255);
  item.key[0] = key.words[0];
  item.key[1] = key.words[1];
  item.key[2] = key.words[2];
  item.secondary = 0;
  item.reserved = 0;
  item.info = info;

  auto fail = [&]() {
    mItems[slot] = previous;
    if (!fresh) {
      // Back on the free list (nothing in the file changed for it).
      mItems[slot].magic = 0;
      int32_t index = 0;
      while (index < mFreeItems.Length() && mItems[mFreeItems[index]].chunkOffset < previous.chunkOffset) ++index;
      mFreeItems.Insert(slot, index);
    }
    mFileLength = mFile.GetSize();
    return 0;
  };

  // Chunk header and masked name in one write, then the data, then the record.
  uint8_t chunk[kChunkHeaderSize + kMaxStoredNameBytes];
  PutU32(chunk, _CHUNK_USE_CODE);
  PutU32(chunk + 4, item.chunkLength);
  PutU32(chunk + 8, 0);
  PutU32(chunk + 12, nameBytes);
  const uint8_t mask = uint8_t(item.nameMask);
  for (int32_t i = 0; i < characters; ++i) {
    chunk[kChunkHeaderSize + 2 * i] = uint8_t(canonical[i]) ^ mask;
    chunk[kChunkHeaderSize + 2 * i + 1] = uint8_t(canonical[i] >> 8) ^ mask;
  }
  if (!WriteAt(item.chunkOffset, chunk, kChunkHeaderSize + nameBytes)) return fail();
  const ScrambleKey& scramble = mContext.scrambleKey;
  if (!scramble.active) {
    if (length > 0 && !NoteWrite(mFile.Write(data, length))) return fail();
  } else {
    MemoryBuffer piece;
    if (!piece.Allocate(int32_t(length < kDataPiece ? length : kDataPiece)) && length > 0) return fail();
    for (uint32_t done = 0; done < length;) {
      uint32_t bytes = length - done < kDataPiece ? length - done : kDataPiece;
      std::memcpy(piece.Data(), static_cast<const uint8_t*>(data) + done, bytes);
      ScrambleData(scramble, piece.Data(), bytes, done);
      if (!NoteWrite(mFile.Write(piece.Data(), bytes))) return fail();
      done += bytes;
    }
  }
  mItems[slot] = item;
  if (!WriteRecord(slot)) return fail();
  if (fresh && int64_t(item.chunkOffset) + item.chunkLength > mFileLength)
    mFileLength = int64_t(item.chunkOffset) + item.chunkLength;
  if (magic == _CHUNK_USE_CODE) {
    if (hidden != nullptr) mKeys->RemoveEntry(hidden);
    // Until this release is written the file holds two items of the name;
    // opening it keeps one of them (LoadPrimaryRecord), either whole.
    if (replaced != nullptr) DeleteEntry(canonical, replaced, true);
    mKeys->Insert(key, KeyEntry{String(canonical), slot});
  } else if (magic == kChunkDeletedCode) {
    mTombstones.Insert(key, slot);
  }
  return 1;
}

// ---- IDataArchive ----------------------------------------------------------

IDataStream* HashArchive::OpenStream(Text name) {
  LockGuard guard(mContext.lock);
  if (!mLoaded) return nullptr;
  CanonicalText canonical(name);
  if (gEngineCore->warnMainThreadLoads && IsMainThread())
    PrintMessage(u"[RM] Load resource in main thread : %ls", canonical.Get());
  KeyTable::Entry* entry = FindItem(canonical, ComputeKey(canonical));
  if (entry == nullptr) return nullptr;
  const HashItem& item = ItemOf(entry->value);
  // The chunk header must agree with the record before its bytes are trusted.
  uint8_t header[kChunkHeaderSize];
  if (!ReadFrom(FileOf(entry->value), item.chunkOffset, header, kChunkHeaderSize) ||
      GetU32(header) != _CHUNK_USE_CODE || GetU32(header + 4) != item.chunkLength || GetU32(header + 12) != item.nameBytes) {
    LogError(u"[RM] Item disagrees with its chunk : %ls", canonical.Get());
    return nullptr;
  }
  char16_t streamName[kNameBufferLength];
  CombineName(streamName, mPath, canonical);
  // Items of the secondary file are read from that file.
  return new PackStream(mContext, streamName, &FileOf(entry->value), item.dataOffset, int32_t(item.dataLength),
                        item.info);
}

int HashArchive::WriteResource(Text name, const void* data, int32_t length, const Digest& info) {
  LockGuard guard(mContext.lock);
  if (length < 0) return 0;
  CanonicalText canonical(name);
  return WriteItem(canonical, ComputeKey(canonical), data, uint32_t(length), info, _CHUNK_USE_CODE);
}

int HashArchive::DeleteResource(Text name) {
  LockGuard guard(mContext.lock);
  if (!IsWritable()) return 0;
  CanonicalText canonical(name);
  KeyTable::Entry* entry = FindItem(canonical, ComputeKey(canonical));
  return entry ? DeleteEntry(canonical, entry, false) : 0;
}

int HashArchive::GetInfo(Text name, int32_t* outLength, Digest* outInfo) {
  LockGuard guard(mContext.lock);
  CanonicalText canonical(name);
  KeyTable::Entry* entry = FindVerified(canonical, ComputeKey(canonical));
  if (entry == nullptr) return 0;
  const HashItem& item = ItemOf(entry->value);
  if (outLength) *outLength = int32_t(item.dataLength);
  if (outInfo) *outInfo = item.info;
  return 1;
}

int HashArchive::HasResource(Text name) {
  LockGuard guard(mContext.lock);
  CanonicalText canonical(name);
  return FindVerified(canonical, ComputeKey(canonical)) != nullptr;
}

int32_t HashArchive::Enumerate(ResourceCallback callback, void* context, void* userData) {
  LockGuard guard(mContext.lock);
  for (KeyTable::Entry* entry = mKeys->Head(); entry != nullptr;) {
    KeyTable::Entry* next = entry->Next();
    if (entry->value.name.IsEmpty() && !LoadName(entry)) mKeys->RemoveEntry(entry);
    entry = next;
  }
  const int32_t count = mKeys->Count();
  if (callback == nullptr) return count;
  // The callback may write or delete resources of this archive, so it walks a
  // copy of the names.
  Array<String> names;
  for (auto& entry : *mKeys) names.Append(entry.value.name);
  for (const String& name : names) callback(name.Buffer(), context, userData);
  return count;
}

}  // namespace Nivra
