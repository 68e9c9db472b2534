// The engine's compressed buffers against the libraries used directly, on the
// same real data: Zip against zlib's compress2/uncompress at the same level
// (64 MiB), 7z against xz's liblzma raw LZMA1 with the same settings (16 MiB:
// LZMA at level 9 manages about a megabyte a second here). Counters: ratio is
// input / output of the compressor.
#include <benchmark/benchmark.h>
#include <lzma.h>
#include <zlib.h>

#include "BenchData.h"
#include "BenchMain.h"
#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"

namespace {

using NivraBench::Bytes;

constexpr size_t kZipSize = 64u << 20;
constexpr size_t k7zSize = 16u << 20;

void Report(benchmark::State& state, size_t plain, size_t packed) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain));
  state.counters["ratio"] = double(plain) / double(packed);
}

Bytes EnginePacked(const Bytes& plain, int use7z) {
  Nivra::MemoryBuffer buffer;
  buffer.Assign(plain.data(), int32_t(plain.size()), 1);
  Nivra::CompressBuffer(buffer, use7z);
  return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

void EngineCompress(benchmark::State& state, int use7z, size_t size) {
  const Bytes& plain = NivraBench::RealData(size);
  size_t packed = 0;
  for (auto _ : state) {
    Nivra::MemoryBuffer buffer;
    buffer.Assign(plain.data(), int32_t(plain.size()), 0);  // a reference: no copy timed
    if (!Nivra::CompressBuffer(buffer, use7z)) state.SkipWithError("CompressBuffer failed");
    packed = size_t(buffer.Size());
  }
  Report(state, plain.size(), packed);
}

void EngineDecompress(benchmark::State& state, int use7z, size_t size) {
  const Bytes& plain = NivraBench::RealData(size);
  const Bytes packed = EnginePacked(plain, use7z);
  for (auto _ : state) {
    Nivra::MemoryBuffer buffer;
    buffer.Assign(packed.data(), int32_t(packed.size()), 0);
    if (!Nivra::DecompressBuffer(buffer) || size_t(buffer.Size()) != plain.size())
      state.SkipWithError("DecompressBuffer failed");
  }
  Report(state, plain.size(), packed.size());
}

void BM_ZipCompressBuffer(benchmark::State& state) { EngineCompress(state, 0, kZipSize); }
void BM_ZipDecompressBuffer(benchmark::State& state) { EngineDecompress(state, 0, kZipSize); }
void BM_7zCompressBuffer(benchmark::State& state) { EngineCompress(state, 1, k7zSize); }
void BM_7zDecompressBuffer(benchmark::State& state) { EngineDecompress(state, 1, k7zSize); }

void BM_ZlibCompress2(benchmark::State& state) {
  const Bytes& plain = NivraBench::RealData(kZipSize);
  Bytes out(compressBound(uLong(plain.size())));
  uLongf length = 0;
  for (auto _ : state) {
    length = out.size();
    if (compress2(out.data(), &length, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
      state.SkipWithError("compress2 failed");
  }
  Report(state, plain.size(), length);
}

void BM_ZlibUncompress(benchmark::State& state) {
  const Bytes& plain = NivraBench::RealData(kZipSize);
  Bytes packed(compressBound(uLong(plain.size())));
  uLongf packedLength = packed.size();
  compress2(packed.data(), &packedLength, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION);
  for (auto _ : state) {
    // A fresh output buffer each time, as DecompressBuffer allocates one.
    Bytes out(plain.size());
    uLongf length = out.size();
    if (uncompress(out.data(), &length, packed.data(), packedLength) != Z_OK) state.SkipWithError("uncompress failed");
  }
  Report(state, plain.size(), packedLength);
}

// Level 9, 16 MiB dictionary, lc 3, lp 0, pb 2, 32 fast bytes, binary tree
// with four hash bytes and depth 32: the engine encoder's settings.
struct Lzma1Filters {
  lzma_options_lzma options{};
  lzma_filter filters[2];
  Lzma1Filters() {
    lzma_lzma_preset(&options, 9);
    options.dict_size = 1u << 24;
    options.lc = 3;
    options.lp = 0;
    options.pb = 2;
    options.nice_len = 32;
    options.mode = LZMA_MODE_NORMAL;
    options.mf = LZMA_MF_BT4;
    options.depth = 0;
    filters[0] = {LZMA_FILTER_LZMA1, &options};
    filters[1] = {LZMA_VLI_UNKNOWN, nullptr};
  }
};

Bytes LiblzmaPacked(const Bytes& plain) {
  Lzma1Filters lzma;
  Bytes out(plain.size() + plain.size() / 3 + 128);
  size_t length = 0;
  lzma_raw_buffer_encode(lzma.filters, nullptr, plain.data(), plain.size(), out.data(), &length, out.size());
  out.resize(length);
  return out;
}

void BM_LiblzmaRawEncode(benchmark::State& state) {
  const Bytes& plain = NivraBench::RealData(k7zSize);
  Lzma1Filters lzma;
  Bytes out(plain.size() + plain.size() / 3 + 128);
  size_t length = 0;
  for (auto _ : state) {
    length = 0;
    if (lzma_raw_buffer_encode(lzma.filters, nullptr, plain.data(), plain.size(), out.data(), &length,
                               out.size()) != LZMA_OK)
      state.SkipWithError("lzma_raw_buffer_encode failed");
  }
  Report(state, plain.size(), length);
}

void BM_LiblzmaRawDecode(benchmark::State& state) {
  const Bytes& plain = NivraBench::RealData(k7zSize);
  const Bytes packed = LiblzmaPacked(plain);
  Lzma1Filters lzma;
  for (auto _ : state) {
    Bytes out(plain.size());
    size_t inPosition = 0, outPosition = 0;
    lzma_ret result = lzma_raw_buffer_decode(lzma.filters, nullptr, packed.data(), &inPosition, packed.size(),
                                             out.data(), &outPosition, out.size());
    if ((result != LZMA_OK && result != LZMA_STREAM_END) || outPosition != plain.size())
      state.SkipWithError("lzma_raw_buffer_decode failed");
  }
  Report(state, plain.size(), packed.size());
}

BENCHMARK(BM_ZipCompressBuffer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ZipDecompressBuffer)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_7zCompressBuffer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LiblzmaRawEncode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_7zDecompressBuffer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LiblzmaRawDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
