// What the town box reads each time it gets the focus: the different towns of 10,000
// members, through a read-only view of its own. The target is under 100 ms, a pause the user
// does not notice on entering the box.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "members/member_schema.h"
#include "members/member_views.h"
#include "support/generated_members.h"

namespace {

void BM_TownsOfTenThousandMembers(benchmark::State& state) {
  constexpr int kMembers = 10000;
  static bench_support::ScratchFolder folder("tatamix_stored_texts_bench");
  // About 500 towns, as a club whose members come from the whole area.
  static const bool written = (bench_support::WriteMembers(folder.path() / members::kMemberTableFile, kMembers,
                                                           [](const bench_support::SetText& set, std::mt19937& rng) {
                                                             set("VILLE", "VILLE " + std::to_string(rng() % 500));
                                                           }),
                               true);
  benchmark::DoNotOptimize(written);
  size_t towns = 0;
  for (auto _ : state) {
    const std::vector<std::string> texts = members::StoredTexts(folder.path(), "VILLE");
    towns = texts.size();
    benchmark::DoNotOptimize(texts.data());
  }
  state.counters["members"] = kMembers;
  state.counters["towns"] = static_cast<double>(towns);
  state.counters["target_ms"] = 100;
}
BENCHMARK(BM_TownsOfTenThousandMembers)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
