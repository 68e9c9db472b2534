#pragma once
// The hash archive file layout (all numbers little-endian):
//
//   header at the base offset
//     0   4   file token 0x00485350 ("PSH\0")
//     4   4   format number 1
//     8   4   version
//     12  24  clean-close mark: the token and 20 zero bytes after a proper
//             close, all zeros while the file is open for writing
//     36  4   slot count, 64 to 65536
//     40  72 x count  item records, each scrambled (below)
//   chunks: "USE\0", chunk length, 0, name bytes, the canonical name as UTF-16
//           with every byte XOR-ed with the item's name mask, then the data
//           (scrambled under a password, see DataScramble.h)
//
// Record scrambling: every byte of the record at table offset slot x 72 is
// XOR-ed with (sum of the four bytes of that offset + kRecordMaskConstant)
// & 0xFF.
#include <cstdint>

#include "Common/Digest.h"

namespace Nivra {

constexpr uint32_t kHashFileToken = 0x00485350;
constexpr uint32_t kHashFormatNumber = 1;
constexpr uint32_t _CHUNK_USE_CODE = 0x00455355;  // "USE\0"
constexpr uint32_t kChunkDeletedCode = 0x004C4544;  // "DEL\0", a tombstone
constexpr uint32_t kChunkNeverUsedCode = 0x00544F4E;  // "NOT\0"
constexpr int32_t kHashHeaderSize = 40;
constexpr int32_t kHashReservedOffset = 12;
constexpr int32_t kHashReservedSize = 24;
constexpr int32_t kHashRecordSize = 72;
constexpr int32_t kChunkHeaderSize = 16;
constexpr int32_t kMinHashItems = 64;
constexpr int32_t kMaxHashItems = 65536;
constexpr uint32_t kMaxStoredNameBytes = 1024;

// The format's own 8-bit constant of the record mask, chosen once (0xA7).
// Every archive ever written depends on it, so it never changes.
constexpr uint8_t kRecordMaskConstant = 0xA7;

// An item record as held in memory (plain, not scrambled).
struct HashItem {
  uint32_t magic = 0;
  uint32_t chunkOffset = 0;
  uint32_t chunkLength = 0;
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  uint32_t compressed = 0;
  uint32_t nameOffset = 0;
  uint32_t nameBytes = 0;
  uint32_t nameMask = 0;
  uint32_t key[3] = {0, 0, 0};
  uint32_t secondary = 0;
  uint32_t reserved = 0;
  Digest info;
};

uint8_t RecordMask(int32_t slot);
// Writes the scrambled 72-byte form of the record of slot.
void EncodeRecord(const HashItem& item, int32_t slot, uint8_t out[kHashRecordSize]);
HashItem DecodeRecord(const uint8_t in[kHashRecordSize], int32_t slot);

inline void PutU32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
  p[2] = uint8_t(value >> 16);
  p[3] = uint8_t(value >> 24);
}
inline uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace Nivra
