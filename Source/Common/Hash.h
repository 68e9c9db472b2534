#pragma once
// Hash<K, V>: a chained hash table whose entries also form a list in insertion
// order. Each bucket's chain is kept ordered by ascending hash, entries of equal
// hash in insertion order, so a lookup stops as soon as it passes the key's
// hash. Insert never checks for an existing key: equal keys are all kept and
// Find returns the first one inserted. The buckets are allocated at the first
// insertion.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Common/Assert.h"
#include "Common/String.h"
#include "Common/TextHelpers.h"

namespace Nivra {

constexpr int32_t kDefaultHashBuckets = 397;

// A 128-bit key (the item key of the hash archives): hashed by its first word,
// equal only when all four words are.
struct Key128 {
  uint32_t words[4] = {0, 0, 0, 0};

  bool operator==(const Key128& other) const {
    return std::memcmp(words, other.words, sizeof(words)) == 0;
  }
};

// Hash and equality of a key type; specialise it for other key types.
template <typename K, typename Enable = void>
struct HashTraits;

template <>
struct HashTraits<String> {
  static uint32_t Hash(const String& key) { return StringHash(key.Buffer()); }
  static bool Equal(const String& a, const String& b) { return a.Compare(b.Buffer(), 1) == 0; }
};

template <>
struct HashTraits<Key128> {
  static uint32_t Hash(const Key128& key) { return key.words[0]; }
  static bool Equal(const Key128& a, const Key128& b) { return a == b; }
};

template <typename K>
struct HashTraits<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>> {
  static uint32_t Hash(K key) {
    uint64_t bits = uint64_t(key);
    return uint32_t(bits ^ (bits >> 32));
  }
  static bool Equal(K a, K b) { return a == b; }
};

template <typename K>
struct HashTraits<K*> {
  // Allocations are aligned, so the low bits carry no information.
  static uint32_t Hash(const K* key) {
    uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(key)) >> 3;
    return uint32_t(bits ^ (bits >> 32));
  }
  static bool Equal(const K* a, const K* b) { return a == b; }
};

template <typename K, typename V>
struct HashEntry {
  K key;
  V value;
  HashEntry* listPrev = nullptr;
  HashEntry* listNext = nullptr;
  HashEntry* chainPrev = nullptr;
  HashEntry* chainNext = nullptr;
  uint32_t hash = 0;

  HashEntry* Next() const { return listNext; }
};

template <typename K, typename V, typename Traits = HashTraits<K>>
class Hash {
 public:
  using Entry = HashEntry<K, V>;

  // A divisor of 0 or below is reported and replaced by the default.
  explicit Hash(int32_t divisor = kDefaultHashBuckets) {
    mDivisor = NIVRA_CHECK(divisor > 0, "divisor > 0") ? divisor : kDefaultHashBuckets;
  }
  Hash(const Hash& other) : mDivisor(other.mDivisor) { CopyEntries(other); }
  Hash& operator=(const Hash& other) {
    if (this != &other) {
      Clear();
      CopyEntries(other);
    }
    return *this;
  }
  ~Hash() {
    Clear();
    delete[] mBuckets;
  }

  int32_t Count() const { return mCount; }
  int32_t Divisor() const { return mDivisor; }
  Entry* Head() const { return mHead; }
  Entry* Tail() const { return mTail; }

  // Adds an entry after every chain entry whose hash is not greater, and at
  // the tail of the insertion list.
  Entry* Insert(const K& key, const V& value) {
    if (mBuckets == nullptr) mBuckets = new Entry*[mDivisor]();
    Entry* entry = new Entry{key, value};
    entry->hash = Traits::Hash(key);

    Entry** bucket = &mBuckets[entry->hash % uint32_t(mDivisor)];
    Entry* before = nullptr;
    for (Entry* at = *bucket; at != nullptr && at->hash <= entry->hash; at = at->chainNext) before = at;
    entry->chainPrev = before;
    entry->chainNext = before ? before->chainNext : *bucket;
    if (entry->chainNext) entry->chainNext->chainPrev = entry;
    if (before) before->chainNext = entry; else *bucket = entry;

    entry->listPrev = mTail;
    if (mTail) mTail->listNext = entry; else mHead = entry;
    mTail = entry;
    ++mCount;
    return entry;
  }

  // The first inserted entry with an equal key, or null.
  Entry* Find(const K& key) const {
    if (mBuckets == nullptr) return nullptr;
    uint32_t hash = Traits::Hash(key);
    Entry* at = mBuckets[hash % uint32_t(mDivisor)];
    while (at != nullptr && at->hash < hash) at = at->chainNext;
    for (; at != nullptr && at->hash == hash; at = at->chainNext)
      if (Traits::Equal(at->key, key)) return at;
    return nullptr;
  }

  // The value of Find, or null.
  V* FindValue(const K& key) const {
    Entry* entry = Find(key);
    return entry ? &entry->value : nullptr;
  }

  // Removes the entry Find gives; 1 when one was removed.
  int Remove(const K& key) {
    Entry* entry = Find(key);
    if (entry == nullptr) return 0;
    RemoveEntry(entry);
    return 1;
  }

  // Unlinks and frees an entry of this table. To remove entries while walking
  // the list, take entry->Next() before removing.
  void RemoveEntry(Entry* entry) {
    if (!NIVRA_CHECK(entry != nullptr, "entry != _null")) return;
    if (!NIVRA_CHECK(mBuckets != nullptr, "mBuckets != _null")) return;
    Entry** bucket = &mBuckets[entry->hash % uint32_t(mDivisor)];
    if (entry->chainPrev) entry->chainPrev->chainNext = entry->chainNext; else *bucket = entry->chainNext;
    if (entry->chainNext) entry->chainNext->chainPrev = entry->chainPrev;
    if (entry->listPrev) entry->listPrev->listNext = entry->listNext; else mHead = entry->listNext;
    if (entry->listNext) entry->listNext->listPrev = entry->listPrev; else mTail = entry->listPrev;
    delete entry;
    --mCount;
  }

  // Frees every entry; the buckets stay allocated and empty.
  void Clear() {
    for (Entry* entry = mHead; entry != nullptr;) {
      Entry* next = entry->listNext;
      delete entry;
      entry = next;
    }
    mHead = mTail = nullptr;
    mCount = 0;
    if (mBuckets) std::memset(mBuckets, 0, sizeof(Entry*) * size_t(mDivisor));
  }

  // Range-for over the entries in insertion order.
  class Iterator {
   public:
    explicit Iterator(Entry* entry) : mEntry(entry) {}
    Entry& operator*() const { return *mEntry; }
    Entry* operator->() const { return mEntry; }
    Iterator& operator++() {
      mEntry = mEntry->listNext;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return mEntry != other.mEntry; }

   private:
    Entry* mEntry;
  };
  Iterator begin() const { return Iterator(mHead); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  void CopyEntries(const Hash& other) {
    // Re-inserting in list order rebuilds the same chains (hash order, then
    // insertion order).
    for (Entry* entry = other.mHead; entry != nullptr; entry = entry->listNext)
      Insert(entry->key, entry->value);
  }

  Entry* mHead = nullptr;
  Entry* mTail = nullptr;
  int32_t mCount = 0;
  int32_t mDivisor = kDefaultHashBuckets;
  Entry** mBuckets = nullptr;
};

}  // namespace Nivra
