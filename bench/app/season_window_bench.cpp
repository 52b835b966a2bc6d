// " Saisons du club" on 10,000 members with 10 seasons of history (about 93,000 rows): from
// the menu's command to the window shown with every season's counts; the target is under
// 100 ms. The members behind a number are listed when their group is opened.
#include <QApplication>
#include <QTreeWidget>
#include <chrono>

#include "app/season_windows.h"
#include "club/rollover.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "support/gui_bench_main.h"
#include "support/generated_members.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMembers = 10000;


void ClubSeasonsOpens(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_season_window_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    bench_support::PutEveryoneIn(scratch.path(), 2007);
    for (int to = 2008; to <= 2016; ++to) {
      club::RolloverRequest request;
      request.to = to;
      for (int32_t recNo = to % 50; recNo <= kMembers; recNo += 50) request.drop.push_back(recNo);
      club::RunRollover(scratch.path(), request);
    }
    return true;
  }();
  (void)made;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app::ClubSeasonsWindow window(scratch.path(), {});
    window.show();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    if (window.findChild<QTreeWidget*>("ListeSaisons")->topLevelItemCount() != 10)
      state.SkipWithError("not 10 seasons");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["members"] = kMembers;
}
BENCHMARK(ClubSeasonsOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunWindowBenchmarks(argc, argv); }
