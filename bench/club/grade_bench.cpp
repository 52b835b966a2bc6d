// What the exam window reads when it opens on 10,000 members with 50,000 grade rows: every
// record, every grade row, and each member's next grade with the rules unmet on the exam
// date; the target is under 200 ms.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "club/grade_eligibility.h"
#include "support/generated_members.h"

namespace {

constexpr int kMembers = 10000;
constexpr int kGradesEach = 5;

void BM_ExamWindowData(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_grade_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    club::MemberTable members(scratch.path(), false);
    const std::vector<club::MemberFacts> facts = members.ReadAll();
    club::GradeRegister reg(scratch.path(), true, true);
    for (int32_t recNo = 1; recNo <= kMembers; ++recNo)
      for (int i = 0; i < kGradesEach; ++i) {
        club::GradeRow row;
        row.member = recNo;
        row.fingerprint = facts[recNo].fingerprint;
        row.grade = (recNo + i) % club::kGradeCount;
        row.obtained = std::to_string(2015 + i) + "0615";
        row.exam = "Examen du club";
        reg.Append(row);
      }
    return true;
  }();
  (void)made;
  size_t eligible = 0;
  for (auto _ : state) {
    std::string error;
    const club::GradeRules rules = club::LoadRules(scratch.path(), &error);
    const club::ClubFacts facts = club::ReadClubFacts(scratch.path());
    const std::vector<club::MemberEligibility> list = club::EvaluateClub(facts, rules, "20270615");
    if (list.size() != kMembers) state.SkipWithError("a member is missing");
    eligible = static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const auto& m) { return m.result.eligible; }));
    benchmark::DoNotOptimize(list);
  }
  state.counters["members"] = kMembers;
  state.counters["grade_rows"] = kMembers * kGradesEach;
  state.counters["eligible"] = static_cast<double>(eligible);
}
BENCHMARK(BM_ExamWindowData)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
