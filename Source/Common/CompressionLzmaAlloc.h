#pragma once
// The LZMA SDK's headers and the allocator handed to its encoder and decoder
// (the engine heap).
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

namespace Nivra {

extern ISzAlloc gCompressionLzmaAlloc;

}  // namespace Nivra
