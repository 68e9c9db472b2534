#pragma once
// HashArchive: many named resources in one file (layout in
// HashArchiveFormat.h). Items are found through a 128-bit key computed from
// the canonical name; names are stored in the chunks and read back only when
// needed. Freed chunks go to a free list ordered by offset, merged with their
// neighbours, reused first-fit, and cut off the file when they reach its end.
//
// Crash safety: a record is only ever written after the bytes it points at,
// and when freeing, records that give up space are written before the record
// that takes it over, so an interrupted write loses space but never makes two
// records claim the same bytes. A rewrite stores the new item beside the old
// one and releases the old record last, so an interruption leaves one of the
// two whole; opening a file that holds both keeps one and releases the other.
// A file left open for writing carries a cleared close mark; the next open
// then verifies every name against its key.
//
// An archive may also be opened over two files: a writable primary file and a
// read-only secondary file whose items show through wherever the primary has
// neither an item nor a tombstone of the same name. The secondary file is
// never written; deleting one of its items writes a tombstone ("DEL" record)
// into the primary.
#include <cstdint>
#include <memory>

#include "Common/Array.h"
#include "Common/Hash.h"
#include "Storage/HashArchiveFormat.h"
#include "Storage/PackArchive.h"

namespace Nivra {

class HashArchive : public PackArchive {
 public:
  HashArchive(StorageContext& context, Text path);
  ~HashArchive() override;

  int Create(Text path, int32_t maximumItems);
  int Open(Text path, int writable, int64_t baseOffset, int64_t size);
  // Two-file forms: the secondary file is opened read-only and loaded first,
  // then the primary (created new, or opened writable) on top of it.
  int Create2(Text primaryPath, Text secondaryPath, int32_t maximumItems, int64_t secondaryOffset,
              int64_t secondarySize);
  int Open2(Text primaryPath, Text secondaryPath, int64_t primaryOffset, int64_t primarySize,
            int64_t secondaryOffset, int64_t secondarySize);
  void Close();
  // The key of an already canonical name.
  static Key128 ComputeKey(Text canonicalName);

  int32_t GetType() override { return kHashArchive; }
  void SetVersion(int32_t version) override;
  IDataStream* OpenStream(Text name) override;
  int WriteResource(Text name, const void* data, int32_t length, const Digest& info) override;
  int DeleteResource(Text name) override;
  int GetInfo(Text name, int32_t* outLength, Digest* outInfo) override;
  int HasResource(Text name) override;
  int32_t Enumerate(ResourceCallback callback, void* context, void* userData) override;

  // Inspection, for the operator tool and the tests.
  int32_t GetSlotCount() const { return mItems.Length(); }
  int32_t GetItemCount() const { return mKeys->Count(); }
  int32_t GetFreeChunkCount() const { return mFreeItems.Length(); }
  int64_t GetFileLength() const { return mFileLength; }
  int WasClosedCleanly() const { return mClosedCleanly; }
  int IsVerifyingNames() const { return mVerifyNames; }
  int HasSecondary() const { return mSecondary != nullptr; }
  int32_t GetTombstoneCount() const { return mTombstones.Count(); }
  // Records found damaged when the archive was opened (reported, never read).
  int32_t GetDamagedItemCount() const { return mDamagedItems; }

  // Whether a record's fields describe its name and data inside one chunk that
  // lies between the end of the record table and the end of the file.
  static bool RecordIsSound(const HashItem& item, int64_t tableEnd, int64_t fileLength);

 private:
  struct KeyEntry {
    String name;  // empty until loaded
    int32_t slot = -1;
    int32_t secondary = 0;  // the slot is one of the secondary file's table
  };
  using KeyTable = Hash<Key128, KeyEntry>;
  using SlotTable = Hash<Key128, int32_t>;
  // The read-only file under the primary one, with its own table.
  struct SecondaryFile {
    File file;
    String path;
    Array<HashItem> items;  // each marked secondary
    int64_t length = 0;
    int64_t tableEnd = 0;
    int32_t verifyNames = 0;
  };
  // Slots whose records changed in one step, at most four.
  struct ChangedSlots {
    int32_t slots[4];
    int32_t count = 0;
    void Add(int32_t slot);
  };

  int CreatePrimary(Text path, int32_t maximumItems);
  int OpenPrimary(Text path, int writable, int64_t baseOffset, int64_t size);
  // Opens the secondary file; its items enter the key table in LoadSecondaryKeys.
  int OpenSecondary(Text path, int64_t baseOffset, int64_t size);
  // A fresh key table for the primary's slots, holding the secondary's items.
  void ResetKeys(int32_t primarySlots);
  void LoadSecondaryKeys();
  void LoadPrimaryRecord(int32_t slot);
  // Whether path names the secondary file itself (never to be written).
  bool IsSecondaryFile(Text path);

  HashItem& ItemOf(const KeyEntry& entry) {
    return entry.secondary ? mSecondary->items[entry.slot] : mItems[entry.slot];
  }
  File& FileOf(const KeyEntry& entry) { return entry.secondary ? mSecondary->file : mFile; }
  int64_t LengthOf(const KeyEntry& entry) const { return entry.secondary ? mSecondary->length : mFileLength; }
  bool VerifiesNamesOf(const KeyEntry& entry) const {
    return entry.secondary ? mSecondary->verifyNames != 0 : mVerifyNames != 0;
  }
  // Whether deleting the primary item of key must hide a secondary item.
  bool NeedsTombstone(const Key128& key) const;
  int WriteTombstone(Text canonical, const Key128& key, const Digest& info);

  KeyTable::Entry* FindItem(Text canonical, const Key128& key);
  // Finds the item and, in verify mode, checks its name first (deleting it
  // when the name does not match its key).
  KeyTable::Entry* FindVerified(Text canonical, const Key128& key);
  int LoadName(KeyTable::Entry* entry);
  int WriteItem(Text canonical, const Key128& key, const void* data, uint32_t length, const Digest& info,
                uint32_t magic);
  // Deletes the item of entry (canonical is its name). A primary item
  // replaced by a new write (replacing) needs no tombstone: the new item
  // hides the secondary one.
  int DeleteEntry(Text canonical, KeyTable::Entry* entry, bool replacing);

  void InsertFree(int32_t slot, ChangedSlots& changed);
  // Takes every free chunk that overlaps a chunk some record holds off the free list.
  void DropFreeOverItems();
  int TruncateTail(ChangedSlots& changed, int64_t* newLength);
  int32_t Allocate(uint32_t bytes);
  int32_t FindEmptySlot();
  // Whether a chunk of bytes can be allocated once the item in slot is deleted.
  bool FitsAfterDeleting(int32_t slot, uint32_t bytes) const;
  int WriteRecord(int32_t slot);
  int WriteChanged(const ChangedSlots& changed);
  int WriteAt(int64_t position, const void* data, uint32_t bytes);
  // Passes ok on, remembering a failed write: from then on the archive takes
  // no more writes until it is opened again.
  int NoteWrite(int ok);
  int ReadAt(int64_t position, void* data, uint32_t bytes) { return ReadFrom(mFile, position, data, bytes); }
  static int ReadFrom(File& file, int64_t position, void* data, uint32_t bytes);
  int64_t RecordPosition(int32_t slot) const;
  bool IsWritable() const { return mLoaded && !mReadOnly && !mWriteFailed; }

  Array<HashItem> mItems;
  Array<int32_t> mFreeItems;  // slots, ordered by chunk offset
  // Buckets sized from the slot count: with the engine's default of 397 a
  // full table of 65536 items would walk chains of hundreds of entries.
  std::unique_ptr<KeyTable> mKeys;
  int32_t mCursor = 0;
  int32_t mVerifyNames = 0;
  int32_t mLoaded = 0;
  int32_t mClosedCleanly = 1;
  int32_t mDamagedItems = 0;
  int32_t mWriteFailed = 0;
  int64_t mFileLength = 0;
  std::unique_ptr<SecondaryFile> mSecondary;
  SlotTable mSecondaryKeys;  // every item of the secondary file, by key
  SlotTable mTombstones;     // the primary's tombstones, by key (two-file archives)
};

}  // namespace Nivra
