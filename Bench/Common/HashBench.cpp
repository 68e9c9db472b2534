// Hash<String, int> lookups against std::unordered_map<std::u16string, int>
// over the same keys: 50 000 resource-like names, each looked up once per
// iteration.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "BenchMain.h"
#include "Common/Hash.h"
#include "Common/String.h"
#include "Common/StringFormatter.h"

namespace {

constexpr int kNames = 50000;

const std::vector<Nivra::String>& Names() {
  static const std::vector<Nivra::String> names = [] {
    std::vector<Nivra::String> list;
    list.reserve(kNames);
    for (int i = 0; i < kNames; ++i)
      list.push_back(Nivra::Format(u"data\\models\\unit%d\\texture_%x.dds", i / 50, i * 2654435761u));
    return list;
  }();
  return names;
}

void BM_HashFind(benchmark::State& state) {
  Nivra::Hash<Nivra::String, int> hash(int32_t(state.range(0)));
  const auto& names = Names();
  for (int i = 0; i < kNames; ++i) hash.Insert(names[i], i);
  for (auto _ : state) {
    long sum = 0;
    for (const Nivra::String& name : names) sum += *hash.FindValue(name);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
// The default 397 buckets, and a table sized for the key count.
BENCHMARK(BM_HashFind)->Arg(397)->Arg(65521);

void BM_UnorderedMapFind(benchmark::State& state) {
  std::unordered_map<std::u16string, int> map;
  std::vector<std::u16string> keys;
  for (const Nivra::String& name : Names()) keys.emplace_back(name.Buffer(), size_t(name.Length()));
  for (int i = 0; i < kNames; ++i) map.emplace(keys[i], i);
  for (auto _ : state) {
    long sum = 0;
    for (const std::u16string& key : keys) sum += map.find(key)->second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace

NIVRA_BENCHMARK_MAIN_MEDIANS()
