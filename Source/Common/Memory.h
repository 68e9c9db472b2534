#pragma once
// The engine allocator and reference-counted memory blocks.
#include <cstddef>
#include <cstdint>

namespace Nivra {

// Largest single request the allocator accepts.
constexpr size_t kMaxAllocation = 0x7FFFFFFE;

// Engine allocation from the process heap. 0 bytes or more than kMaxAllocation
// give null without a report; an exhausted heap logs "[KL] Out of memory",
// reports the assertion "pointer != _null" and gives null.
void* Alloc(size_t bytes);
void Free(void* pointer);

// Reference-counted block: 8-byte header (magic 0x4642544E, count) before the
// payload; callers hold the payload address only.
constexpr uint32_t kBlockMagic = 0x4642544E;
void* CreateBlock(size_t bytes);
void* CreateBlockCopy(const void* data, size_t bytes);
void* AddRefBlock(void* payload);
// Returns 1 when the block was freed (or payload is null), else 0.
int ReleaseBlock(void* payload);

// Engine random generator (state in EngineCore::randomSeed): 0..32767.
uint32_t Random();
// A value between a and b inclusive, bounds in either order.
uint32_t RandomRange(uint32_t a, uint32_t b);

}  // namespace Nivra
