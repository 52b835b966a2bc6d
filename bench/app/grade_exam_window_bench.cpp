// " Passages de grade" on 10,000 members with 50,000 grade rows: from the menu's command to the
// window shown with every member's next grade and the lines of the rules unmet; the target is
// under 200 ms. One pass over each table; the members' records are read in batches, never one
// by one.
#include <QApplication>
#include <QPrinter>
#include <QTreeWidget>
#include <chrono>

#include "app/grade_windows.h"
#include "club/grade_register.h"
#include "support/generated_members.h"
#include "support/gui_bench_main.h"
#include "ui/scripted_dialogs.h"

namespace {

constexpr int kMembers = 10000;
constexpr int kGradesEach = 5;

void GradeExamOpens(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_grade_exam_window_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    bench_support::PutEveryoneIn(scratch.path(), 2026);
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
  ui::ScriptedDialogs dialogs;
  QPrinter printer;
  int lines = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app::GradeExamWindow window({scratch.path(), dialogs, printer, "20270615"}, {});
    window.show();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    auto* list = window.findChild<QTreeWidget*>("ListeCandidats");
    if (list->topLevelItemCount() != kMembers) state.SkipWithError("a member is missing");
    lines = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) lines += list->topLevelItem(i)->childCount();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["members"] = kMembers;
  state.counters["grade_rows"] = kMembers * kGradesEach;
  state.counters["unmet_lines"] = lines;
}
BENCHMARK(GradeExamOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::RunWindowBenchmarks(argc, argv);
}
