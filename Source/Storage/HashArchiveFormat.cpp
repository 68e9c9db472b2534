#include "Storage/HashArchiveFormat.h"

namespace Nivra {

uint8_t RecordMask(int32_t slot) {
  uint32_t offset = uint32_t(slot) * uint32_t(kHashRecordSize);
  uint32_t sum = (offset & 0xFF) + ((offset >> 8) & 0xFF) + ((offset >> 16) & 0xFF) + (offset >> 24);
  return uint8_t(sum + kRecordMaskConstant);
}

void EncodeRecord(const HashItem& item, int32_t slot, uint8_t out[kHashRecordSize]) {
  const uint32_t words[18] = {item.magic,      item.chunkOffset, item.chunkLength, item.dataOffset,
                              item.dataLength, item.compressed,  item.nameOffset,  item.nameBytes,
                              item.nameMask,   item.key[0],      item.key[1],      item.key[2],
                              item.secondary,  item.reserved,    item.info.w0,     item.info.w1,
                              item.info.w2,    item.info.w3};
  uint8_t mask = RecordMask(slot);
  for (int i = 0; i < 18; ++i) PutU32(out + 4 * i, words[i]);
  for (int i = 0; i < kHashRecordSize; ++i) out[i] ^= mask;
}

HashItem DecodeRecord(const uint8_t in[kHashRecordSize], int32_t slot) {
  uint8_t plain[kHashRecordSize];
  uint8_t mask = RecordMask(slot);
  for (int i = 0; i < kHashRecordSize; ++i) plain[i] = in[i] ^ mask;
  uint32_t w[18];
  for (int i = 0; i < 18; ++i) w[i] = GetU32(plain + 4 * i);
  HashItem item;
  item.magic = w[0];
  item.chunkOffset = w[1];
  item.chunkLength = w[2];
  item.dataOffset = w[3];
  item.dataLength = w[4];
  item.compressed = w[5];
  item.nameOffset = w[6];
  item.nameBytes = w[7];
  item.nameMask = w[8];
  item.key[0] = w[9];
  item.key[1] = w[10];
  item.key[2] = w[11];
  item.secondary = w[12];
  item.reserved = w[13];
  item.info.w0 = w[14];
  item.info.w1 = w[15];
  item.info.w2 = w[16];
  item.info.w3 = w[17];
  return item;
}

}  // namespace Nivra
