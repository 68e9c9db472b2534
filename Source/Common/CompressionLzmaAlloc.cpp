#include "Common/CompressionLzmaAlloc.h"

#include "Common/Memory.h"

namespace Nivra {

namespace {
void* LzmaAlloc(void*, size_t size) { return Alloc(size); }
void LzmaFree(void*, void* address) { Free(address); }
}  // namespace

ISzAlloc gCompressionLzmaAlloc = {LzmaAlloc, LzmaFree};

}  // namespace Nivra
