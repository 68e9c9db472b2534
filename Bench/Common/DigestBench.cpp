// DigestOnce against OpenSSL's MD5 on the same 64 MiB.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "BenchData.h"
#include "BenchMain.h"
#include "Common/Digest.h"

namespace {

const NivraBench::Bytes& Input() {
  static const NivraBench::Bytes data = NivraBench::RandomData(64u << 20);
  return data;
}

void BM_DigestOnce(benchmark::State& state) {
  const auto& data = Input();
  for (auto _ : state) benchmark::DoNotOptimize(Nivra::DigestOnce(data.data(), data.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_OpenSslMd5(benchmark::State& state) {
  const auto& data = Input();
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    EVP_Digest(data.data(), data.size(), sum, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(BM_DigestOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenSslMd5)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
