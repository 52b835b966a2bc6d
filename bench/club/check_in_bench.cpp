// One check-in at the door, as the check-in window makes it (the desk kept open): a card's
// code read, the member's record read, the presences of that member and day sought through
// the index and the presence appended; 10,000 members and 200,000 presences already there;
// the target is under 50 ms. A surname typed instead reads every member: timed too.
#include <benchmark/benchmark.h>

#include "club/check_in.h"
#include "club/class_register.h"
#include "club/member_code.h"
#include "club/presence_register.h"
#include "support/generated_members.h"

namespace {

constexpr int kMembers = 10000;
constexpr int kPresences = 200000;

struct Club {
  bench_support::ScratchFolder scratch{"tatamix_check_in_bench"};
  std::vector<std::string> codes;
  Club() {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    club::MemberTable members(scratch.path(), false);
    const std::vector<club::MemberFacts> facts = members.ReadAll();
    club::ClassRegister classes(scratch.path(), true, true);
    club::ClassRow adults{0, "Adultes", 1, "19:00", 90, {}};
    classes.Add(adults);
    // Twenty presences per member, on twenty Mondays of 2026.
    club::PresenceRegister reg(scratch.path(), true, true);
    club::CompanionTable& table = reg.Table();
    const club::LinkColumns link = club::LinkColumns::Of(table);
    std::vector<uint8_t> record = table.NewRecord();
    for (int i = 0; i < kPresences; ++i) {
      const int32_t recNo = i % kMembers + 1;
      const int week = i / kMembers;
      table.File().InitRecord(record.data());
      link.Set(table, record.data(), recNo, facts[recNo].fingerprint);
      table.SetText(record.data(), table.Field("COURS"), "Adultes");
      const int day = 5 + 7 * week;  // Mondays from 5 January 2026
      const int month = day <= 31 ? 1 : day <= 59 ? 2 : day <= 90 ? 3 : day <= 120 ? 4 : 5;
      const int first[] = {0, 0, 31, 59, 90, 120};
      const int dom = day - first[month];
      table.SetDate(record.data(), table.Field("JOUR"),
                    "20260" + std::to_string(month) + (dom < 10 ? "0" : "") + std::to_string(dom));
      table.Append(record);
    }
    for (int32_t recNo = 1; recNo <= kMembers; ++recNo)
      codes.push_back(club::CardCode(recNo, facts[recNo].season, facts[recNo].fingerprint));
  }
};

Club& TheClub() {
  static Club club;
  return club;
}

void BM_CheckInByCard(benchmark::State& state) {
  Club& club = TheClub();
  club::CheckInDesk desk(club.scratch.path());
  size_t next = 0;
  int ticked = 0;
  for (auto _ : state) {
    const club::CheckInResult r =
        desk.CheckIn("Adultes", club.codes[next++ % club.codes.size()], "20270104", "19:00", 2026);
    ticked += r.Ticked();
  }
  if (ticked != static_cast<int>(state.iterations())) state.SkipWithError("a card was refused");
  state.counters["members"] = kMembers;
  state.counters["presences"] = kPresences;
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_CheckInByCard)->Unit(benchmark::kMillisecond);

void BM_CheckInBySurname(benchmark::State& state) {
  Club& club = TheClub();
  club::CheckInDesk desk(club.scratch.path());
  for (auto _ : state) {
    const club::CheckInResult r = desk.CheckIn("Adultes", "PERSONNE", "20270104", "19:00", 2026);
    benchmark::DoNotOptimize(r);
  }
  state.counters["members"] = kMembers;
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_CheckInBySurname)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
