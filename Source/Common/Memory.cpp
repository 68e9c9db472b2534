#include "Common/Memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Common/Assert.h"
#include "Common/EngineCore.h"
#include "Common/Log.h"

namespace Nivra {

void* Alloc(size_t bytes) {
  if (bytes == 0 || bytes > kMaxAllocation) return nullptr;
  void* pointer = std::malloc(bytes);
  if (pointer == nullptr) {
    LogError(u"[KL] Out of memory");
    NIVRA_CHECK(pointer != nullptr, "pointer != _null");
  }
  return pointer;
}

void Free(void* pointer) { std::free(pointer); }

namespace {
constexpr size_t kBlockHeader = 8;

uint32_t* HeaderOf(void* payload) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(payload) - kBlockHeader); }

bool HeaderIsSound(uint32_t* header) {
  bool magic = NIVRA_CHECK(header[0] == kBlockMagic, "( (_dword*) realbuffer )[0] == 0x4642544E");
  bool count = NIVRA_CHECK(header[1] >= 1, "( (_dword*) realbuffer )[1] >= 1");
  return magic && count;
}
}  // namespace

void* CreateBlock(size_t bytes) {
  if (bytes == 0 || bytes > kMaxAllocation) return nullptr;
  uint8_t* raw = new (std::nothrow) uint8_t[bytes + kBlockHeader];
  if (raw == nullptr) return nullptr;
  uint32_t* header = reinterpret_cast<uint32_t*>(raw);
  header[0] = kBlockMagic;
  header[1] = 1;
  return raw + kBlockHeader;
}

void* CreateBlockCopy(const void* data, size_t bytes) {
  void* payload = CreateBlock(bytes);
  if (payload != nullptr && data != nullptr) std::memcpy(payload, data, bytes);
  return payload;
}

void* AddRefBlock(void* payload) {
  if (payload == nullptr) return nullptr;
  uint32_t* header = HeaderOf(payload);
  if (HeaderIsSound(header)) header[1]++;
  return payload;
}

int ReleaseBlock(void* payload) {
  if (payload == nullptr) return 1;
  uint32_t* header = HeaderOf(payload);
  // A damaged header is reported and the block left alone: freeing memory we
  // cannot vouch for would corrupt the heap.
  if (!HeaderIsSound(header)) return 0;
  if (--header[1] != 0) return 0;
  header[0] = 0;
  delete[] reinterpret_cast<uint8_t*>(header);
  return 1;
}

uint32_t Random() {
  gEngineCore->randomSeed = gEngineCore->randomSeed * 214013u + 2531011u;
  return (gEngineCore->randomSeed >> 16) & 0x7FFF;
}

uint32_t RandomRange(uint32_t a, uint32_t b) {
  if (a > b) {
    uint32_t t = a;
    a = b;
    b = t;
  }
  if (a == b) return a;
  uint32_t span = b - a + 1;
  // The whole 32-bit range has no span that fits in 32 bits: every value is
  // in it, so three draws of 15 bits make one.
  if (span == 0) return (Random() << 30) ^ (Random() << 15) ^ Random();
  return a + Random() % span;
}

}  // namespace Nivra
