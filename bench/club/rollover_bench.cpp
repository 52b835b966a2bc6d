// The re-registration of 10,000 members (every field filled, one in ten left out), from the
// journal to the last member record; the target is under 2 s. And what the club's season
// window reads when it opens on 10,000 members with 10 seasons of history (100,000 rows): every
// row, every member's facts and the counts of each season; the target is under 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "club/rollover.h"
#include "club/season_register.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "support/generated_members.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMembers = 10000;
constexpr int kFirstSeason = 2016;


// Into season `to`, the members whose number is `residue` modulo `step` left out.
club::RolloverRequest Request(int to, int step, int residue) {
  club::RolloverRequest request;
  request.to = to;
  request.date = std::to_string(to) + "0905";
  for (int32_t recNo = residue; recNo <= kMembers; recNo += step) request.drop.push_back(recNo);
  return request;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) fs::copy_file(entry.path(), to / entry.path().filename());
}

void BM_Rollover(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_rollover_bench");
  static const bool made = [] {
    fs::create_directories(scratch.path() / "base");
    bench_support::WriteFilledMembers(scratch.path() / "base", kMembers);
    bench_support::PutEveryoneIn(scratch.path() / "base", kFirstSeason);
    return true;
  }();
  (void)made;
  for (auto _ : state) {
    state.PauseTiming();
    CopyFolder(scratch.path() / "base", scratch.path() / "run");
    state.ResumeTiming();
    club::RolloverPlan plan = club::RunRollover(scratch.path() / "run", Request(kFirstSeason + 1, 10, 10));
    if (plan.Count(club::Role::kRenew) != kMembers - kMembers / 10) state.SkipWithError("not every member renewed");
  }
  state.counters["members"] = kMembers;
}
BENCHMARK(BM_Rollover)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SeasonWindowData(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_season_window_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    bench_support::PutEveryoneIn(scratch.path(), kFirstSeason - 9);
    for (int to = kFirstSeason - 8; to <= kFirstSeason; ++to) club::RunRollover(scratch.path(), Request(to, 50, to % 50));
    return true;
  }();
  (void)made;
  size_t rows = 0;
  for (auto _ : state) {
    club::MemberTable members(scratch.path(), false);
    std::vector<club::MemberFacts> facts = members.ReadAll();
    club::SeasonRegister reg(scratch.path(), false, false);
    std::vector<club::SeasonRow> all = reg.Rows(true);
    std::vector<club::LinkProblem> problems = club::CheckLinks(all, facts);
    std::vector<club::SeasonSummary> summaries = club::Summaries(all);
    rows = all.size();
    benchmark::DoNotOptimize(summaries);
    benchmark::DoNotOptimize(problems);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SeasonWindowData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
