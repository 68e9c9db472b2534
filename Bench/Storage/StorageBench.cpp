// Hash archive figures, side by side with their yardsticks:
//  - opening a 65536-slot archive;
//  - looking up names in an archive of 50 000 items against
//    std::unordered_map<std::u16string, int> lookups of the same names;
//  - writing 10 000 resources of 1 to 64 KiB;
//  - merging a 200 MiB pack into an installed archive against cp of the same file;
//  - rewriting resources into free chunks (the file must not grow).
// Files go to $TMPDIR (or /tmp). Every figure is the median of five
// repetitions (the "_median" rows); the machine is shared, so single rounds
// wander.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Common/Utf8Text.h"
#include "Storage//DataStream.h"
#include "Storage/ExtractionPaths.h"
#include "Storage/HashArchive.h"
#include "Storage/ResourceManager.h"

namespace {

using namespace Nivra;

int Quiet(Text, void*, int) { return 1; }

// Five repetitions, reported as their mean, median and spread.
void MedianOfFive(benchmark::internal::Benchmark* benchmark) {
  benchmark->Repetitions(5)->ReportAggregatesOnly(true);
}

std::string TempPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/nivra-bench-" + std::to_string(getpid()) + "-" + name;
}

String Engine(const std::string& path) { return FromUtf8(path); }

std::vector<String> ResourceNames(int count) {
  std::vector<String> names;
  names.reserve(size_t(count));
  for (int i = 0; i < count; ++i) names.push_back(Format(u"data\\models\\unit%d\\texture_%x.dds", i / 50, i * 2654435761u));
  return names;
}

std::string Payload(size_t bytes, uint32_t seed) {
  std::string out(bytes, 0);
  for (char& ch : out) {
    seed = seed * 1103515245u + 12345u;
    ch = char(seed >> 16);
  }
  return out;
}

void BM_OpenArchive65536Slots(benchmark::State& state) {
  gEngineCore->messageSink = gEngineCore->errorSink = Quiet;
  const std::string path = TempPath("open.fod");
  StorageContext context;
  {
    HashArchive archive(context, u"");
    archive.Create(Engine(path), 65536);
    for (int i = 0; i < 1000; ++i) archive.WriteResource(Format(u"r%d", i), "x", 1, Digest{});
  }
  for (auto _ : state) {
    HashArchive archive(context, u"");
    benchmark::DoNotOptimize(archive.Open(Engine(path), 0, 0, 0));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenArchive65536Slots)->Unit(benchmark::kMillisecond)->Apply(MedianOfFive);

constexpr int kLookupItems = 50000;

void BM_LookupHashArchive(benchmark::State& state) {
  gEngineCore->messageSink = gEngineCore->errorSink = Quiet;
  static const std::vector<String> names = ResourceNames(kLookupItems);
  const std::string path = TempPath("lookup.fod");
  StorageContext context;
  HashArchive archive(context, u"");
  archive.Create(Engine(path), 65536);
  for (const String& name : names) archive.WriteResource(name, "x", 1, Digest{});
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(archive.HasResource(names[i]));
    i = (i + 7919) % names.size();
  }
  state.SetItemsProcessed(state.iterations());
  archive.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_LookupHashArchive)->Iterations(1000000)->Apply(MedianOfFive);

void BM_LookupUnorderedMap(benchmark::State& state) {
  static const std::vector<String> names = ResourceNames(kLookupItems);
  std::unordered_map<std::u16string, int> map;
  for (const String& name : names) map.emplace(std::u16string(name.Buffer()), 1);
  std::vector<std::u16string> keys;
  for (const String& name : names) keys.emplace_back(name.Buffer());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(keys[i]));
    i = (i + 7919) % keys.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupUnorderedMap)->Iterations(1000000)->Apply(MedianOfFive);

void BM_Write10000Resources(benchmark::State& state) {
  gEngineCore->messageSink = gEngineCore->errorSink = Quiet;
  const std::string path = TempPath("write.fod");
  const std::string data = Payload(64 * 1024, 1);
  StorageContext context;
  int64_t bytes = 0;
  for (auto _ : state) {
    HashArchive archive(context, u"");
    archive.Create(Engine(path), 16384);
    uint32_t seed = 7;
    for (int i = 0; i < 10000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int32_t length = 1024 + int32_t((seed >> 8) % (63 * 1024 + 1));
      archive.WriteResource(Format(u"res\\%d.bin", i), data.data(), length, Digest{});
      bytes += length;
    }
  }
  state.SetBytesProcessed(bytes);
  std::filesystem::remove(path);
}
BENCHMARK(BM_Write10000Resources)->Unit(benchmark::kMillisecond)->Iterations(2)->Apply(MedianOfFive);

// The 200 MiB pack: 800 resources of 256 KiB.
const std::string& PackPath() {
  static const std::string path = [] {
    gEngineCore->messageSink = gEngineCore->errorSink = Quiet;
    const std::string p = TempPath("pack.fod");
    StorageContext context;
    HashArchive archive(context, u"");
    archive.Create(Engine(p), 1024);
    for (int i = 0; i < 800; ++i) {
      const std::string data = Payload(256 * 1024, uint32_t(i));
      archive.WriteResource(Format(u"pack\\%d.dat", i), data.data(), int32_t(data.size()), Digest{});
    }
    return p;
  }();
  // The 200 MiB file goes when the program ends.
  static const struct Remover {
    ~Remover() { std::filesystem::remove(path); }
  } remover;
  return path;
}

struct MergeState {
  ResourceManager* manager;
  IDataArchive* pack;
  IDataArchive* installed;
};

void MergeOne(Text name, void* context, void*) {
  MergeState& m = *static_cast<MergeState*>(context);
  IDataStream* stream = m.pack->OpenStream(name);
  if (stream == nullptr) return;
  MemoryBuffer bytes;
  if (stream->ReadAll(bytes, 1)) m.installed->WriteResource(name, bytes.Data(), bytes.Size(), stream->GetInfo());
  m.manager->ReleaseStream(stream);
}

void BM_MergePack200MiB(benchmark::State& state) {
  const std::string pack = PackPath();
  const std::string installed = TempPath("installed.fod");
  for (auto _ : state) {
    state.PauseTiming();
    {
      StorageContext context;
      HashArchive fresh(context, u"");
      fresh.Create(Engine(installed), 1024);
    }
    state.ResumeTiming();
    ResourceManager* manager = GetResourceManager();
    MergeState m{manager, manager->OpenHashArchive(u"", Engine(pack), 0, 0, 0),
                 manager->OpenHashArchive(u"", Engine(installed), 1, 0, 0)};
    m.pack->Enumerate(MergeOne, &m, nullptr);
    manager->CloseArchive(m.pack);
    manager->CloseArchive(m.installed);
    delete manager;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(pack)));
  std::filesystem::remove(installed);
}
BENCHMARK(BM_MergePack200MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Apply(MedianOfFive);

void BM_CopyPackWithCp(benchmark::State& state) {
  const std::string pack = PackPath();
  const std::string copy = TempPath("copy.fod");
  const std::string command = "cp '" + pack + "' '" + copy + "'";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(copy);
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(pack)));
  std::filesystem::remove(copy);
}
BENCHMARK(BM_CopyPackWithCp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Apply(MedianOfFive);

void BM_RewriteIntoFreeChunks(benchmark::State& state) {
  gEngineCore->messageSink = gEngineCore->errorSink = Quiet;
  const std::string path = TempPath("reuse.fod");
  StorageContext context;
  HashArchive archive(context, u"");
  archive.Create(Engine(path), 4096);
  const std::string data = Payload(4096, 3);
  for (int i = 0; i < 1000; ++i) archive.WriteResource(Format(u"r%d", i), data.data(), 4096, Digest{});
  const int64_t before = archive.GetFileLength();
  int i = 0;
  for (auto _ : state) {
    // Same name and size: the old chunk is freed and reused exactly.
    archive.WriteResource(Format(u"r%d", i % 999), data.data(), 4096, Digest{});
    ++i;
  }
  state.counters["file_growth_bytes"] = double(archive.GetFileLength() - before);
  archive.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_RewriteIntoFreeChunks)->Apply(MedianOfFive);

}  // namespace

BENCHMARK_MAIN();
