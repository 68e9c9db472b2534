// Reading the info server's answer: a member whose display text holds a long
// run of unit escapes, decoded with getMemberText (the user-interface thread
// does this while the launcher runs). A 1 MB member should take milliseconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Net/Json.h"

namespace {

// A document with one member of about bytes bytes: unit escapes of CJK
// characters between plain letters, as a translated caption is sent.
std::string EscapedDocument(size_t bytes) {
  std::string text = "{\"caption\":\"";
  for (int i = 0; text.size() < bytes; ++i) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", 0x4e00 + i % 0x5000);
    text += escape;
    text += 'x';
  }
  return text + "\"}";
}

void BM_MemberTextWithUnitEscapes(benchmark::State& state) {
  std::string document = EscapedDocument(size_t(state.range(0)));
  Nivra::JsonNode* root = Nivra::newJsonNode(Nivra::_JSON_OBJECT);
  if (Nivra::parseJson(&root, document.c_str()) != Nivra::_JSON_OK) state.SkipWithError("parse failed");
  for (auto _ : state) {
    Nivra::String text = Nivra::getMemberText(root, u"caption", true);
    benchmark::DoNotOptimize(text.Buffer());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  Nivra::freeJson(&root);
}
BENCHMARK(BM_MemberTextWithUnitEscapes)->Arg(1 << 20)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParseDocumentWithLongMember(benchmark::State& state) {
  std::string document = EscapedDocument(size_t(state.range(0)));
  for (auto _ : state) {
    Nivra::JsonNode* root = Nivra::newJsonNode(Nivra::_JSON_OBJECT);
    benchmark::DoNotOptimize(Nivra::parseJson(&root, document.c_str()));
    Nivra::freeJson(&root);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseDocumentWithLongMember)->Arg(1 << 20)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
