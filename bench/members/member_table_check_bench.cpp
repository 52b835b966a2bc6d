// The check the program makes when it opens the member table (fields, tag NOM's definition,
// the tree, one key per record) on 10,000 members; the target is under 50 ms. The same on
// 100,000 members, as tatamix-admin makes it before a dump in surname order, times the
// check's own cost per record (the table is in the page cache after the first run).
#include <benchmark/benchmark.h>

#include <string>

#include "dbf/dataset/dbf_dataset.h"
#include "members/member_table_check.h"
#include "members/member_views.h"
#include "support/generated_members.h"

namespace {

constexpr int kMembers = 10000;

struct Folder {
  bench_support::ScratchFolder scratch;
  Folder(const std::string& name, int count) : scratch(name) {
    bench_support::WriteMembers(scratch.path() / members::kMemberTableFile, count);
  }
};

// Checks the table of `folder` (`count` members) as the program does when it opens it.
void CheckMembers(benchmark::State& state, const Folder& folder, int count) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, folder.scratch.path());
  view.Open();
  for (auto _ : state) {
    members::TableVerdict verdict = members::VerifyMemberTable(*view.GetDbfFile());
    if (verdict.state != members::TableState::kSound) state.SkipWithError(verdict.Summary().c_str());
    benchmark::DoNotOptimize(verdict);
  }
  state.counters["members"] = count;
}

void BM_CheckAtOpen(benchmark::State& state) {
  static Folder folder("tatamix_check_bench", kMembers);
  CheckMembers(state, folder, kMembers);
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_CheckAtOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CheckOfALargeTable(benchmark::State& state) {
  constexpr int kLarge = 100000;
  static Folder folder("tatamix_check_bench_large", kLarge);
  CheckMembers(state, folder, kLarge);
}
BENCHMARK(BM_CheckOfALargeTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
