#pragma once
// The main of this folder's benchmarks: every benchmark runs 5 repetitions and
// reports their median (with mean, spread and coefficient of variation), not
// one round, because single rounds on the shared build machine move with its
// load. The repetitions of all benchmarks run interleaved in random order, so
// the engine and its competitor meet the same changes of load. Flags given on
// the command line still win (they come after these).
#include <benchmark/benchmark.h>

#include <vector>

#define NIVRA_BENCHMARK_MAIN_MEDIANS()                                                   \
  int main(int argc, char** argv) {                                                      \
    static char repetitions[] = "--benchmark_repetitions=5";                             \
    static char aggregates[] = "--benchmark_report_aggregates_only=true";                \
    static char interleaved[] = "--benchmark_enable_random_interleaving=true";           \
    std::vector<char*> arguments(argv, argv + argc);                                     \
    arguments.insert(arguments.begin() + 1, {repetitions, aggregates, interleaved});     \
    int count = int(arguments.size());                                                   \
    arguments.push_back(nullptr);                                                        \
    benchmark::Initialize(&count, arguments.data());                                     \
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;       \
    benchmark::RunSpecifiedBenchmarks();                                                 \
    benchmark::Shutdown();                                                               \
    return 0;                                                                            \
  }
