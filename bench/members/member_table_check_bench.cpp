// The check the program makes when it opens the member table (fields, tag NOM's definition,
// the tree, one key per record) on 10,000 members; the target is under 50 ms.
#include <benchmark/benchmark.h>

#include "dbf/dataset/dbf_dataset.h"
#include "members/member_table_check.h"
#include "members/member_views.h"
#include "support/member_table.h"

namespace {

constexpr int kMembers = 10000;

struct Folder {
  bench_support::ScratchFolder scratch{"tatamix_check_bench"};
  Folder() { bench_support::WriteMembers(scratch.path() / members::kMemberTableFile, kMembers); }
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

void BM_CheckAtOpen(benchmark::State& state) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, TheFolder().scratch.path());
  view.Open();
  for (auto _ : state) {
    members::TableVerdict verdict = members::VerifyMemberTable(*view.GetDbfFile());
    if (verdict.state != members::TableState::kSound) state.SkipWithError(verdict.Summary().c_str());
    benchmark::DoNotOptimize(verdict);
  }
  state.counters["members"] = kMembers;
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_CheckAtOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
