// The club's figures on 10,000 members with 10 seasons of history (about 93,000 register
// rows): " Statistiques" from the menu's command to the window shown with every chart and
// table (target under 300 ms), and the annual report from the command to its PDF written
// (target under 3 s).
#include <QApplication>
#include <QTabWidget>
#include <chrono>

#include "app/statistics_window.h"
#include "club/rollover.h"
#include "club_reports/annual_report.h"
#include "pages/render/page_painter.h"
#include "support/generated_members.h"
#include "support/gui_bench_main.h"
#include "ui/scripted_dialogs.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMembers = 10000;

// Builds the club on the first call and returns the same folder afterwards, so both benchmarks
// share one data set. Each calls it before its loop, which keeps the generation out of the
// measured times.
const fs::path& Club() {
  static bench_support::ScratchFolder scratch("tatamix_statistics_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    bench_support::PutEveryoneIn(scratch.path(), 2007);
    for (int to = 2008; to <= 2016; ++to) {
      club::RolloverRequest request;
      request.to = to;
      // The first number dropped moves with the year, so no member is named in two requests: 2008
      // % 50 = 8 drops 8, 58, ... 9958, two hundred in all, and 2009 starts at 9. Over these years
      // the remainder runs from 8 to 16, so the list never begins at 0.
      for (int32_t recNo = to % 50; recNo <= kMembers; recNo += 50) request.drop.push_back(recNo);
      club::RunRollover(scratch.path(), request);
    }
    return true;
  }();
  (void)made;
  return scratch.path();
}

void StatisticsWindowOpens(benchmark::State& state) {
  const fs::path& folder = Club();
  ui::ScriptedDialogs dialogs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app::StatisticsWindow window(folder, dialogs, "", {});
    window.show();
    // show() leaves the painting to the event loop; without this pass the clock could stop before
    // the window was drawn.
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    if (window.findChild<QTabWidget*>("Onglets")->count() != 10 || window.Figures().seasons.back().members == 0)
      state.SkipWithError("the figures are not all there");
    // With manual time only this span counts: the check above and the window's destruction stay
    // out of it.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["members"] = kMembers;
}
BENCHMARK(StatisticsWindowOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void AnnualReportToPdf(benchmark::State& state) {
  const fs::path& folder = Club();
  const QString pdf = QString::fromStdString((folder / "annual.pdf").string());
  int pages = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<pages::Document> report = club_reports::LayAnnualReport(folder, {});
    // Timed together with the layout; each pass writes to the same path.
    pages = pages::WritePdf(*report, pdf);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["pages"] = pages;
}
BENCHMARK(AnnualReportToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench_support::RunWindowBenchmarks(argc, argv); }
