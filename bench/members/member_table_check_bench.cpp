// The check the program makes when it opens the member table (fields, tag NOM's definition,
// the tree, one key per record) on 10,000 members; the target is under 50 ms.
#include <benchmark/benchmark.h>

#include <random>

#include "dbf/dataset/dbf_dataset.h"
#include "members/member_table_check.h"
#include "members/member_views.h"
#include "support/member_table.h"

namespace {

constexpr int kMembers = 10000;

struct Folder {
  bench_support::ScratchFolder scratch{"tatamix_check_bench"};
  Folder() {
    const auto path = scratch.path() / members::kMemberTableFile;
    auto table = bench_support::CreateMemberTable(path, dbf::pmExclusiveOpen);
    std::mt19937 rng(7);
    std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
    const int nom = table->FieldIndex("NOM"), prenom = table->FieldIndex("PRENOM");
    for (int i = 0; i < kMembers; ++i) {
      table->InitRecord(record.data());
      std::string name = "MEMBRE";
      for (int k = 0; k < 6; ++k) name += static_cast<char>('A' + rng() % 26);
      dbf::FieldValue n{name}, p{std::string("CLAUDE")};
      table->SetFieldValue(nom, dbf::ftString, record.data(), &n);
      table->SetFieldValue(prenom, dbf::ftString, record.data(), &p);
      table->AppendRecord(record.data());
    }
    table->Close();
    members::RebuildMemberIndex(path);
  }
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
