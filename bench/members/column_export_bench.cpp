// The XLSX export of the columns a secretary picks (every exportable field) for 100,000
// members, written whole; the targets are under 5 s and under 100 MB of memory, reported as
// the process's peak resident size.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "dbf/dataset/dbf_dataset.h"
#include "members/column_export.h"
#include "members/member_views.h"
#include "support/generated_members.h"

namespace {

constexpr int kMembers = 100000;

void BM_XlsxOfEveryColumn(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_column_export_bench");
  static const bool made = [] {
    bench_support::WriteFilledMembers(scratch.path(), kMembers);
    return true;
  }();
  (void)made;
  std::vector<std::string> columns;
  for (std::string_view f : members::ExportableFields()) columns.emplace_back(f);
  int64_t rows = 0;
  for (auto _ : state) {
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, scratch.path());
    view.SetReadOnly(true);
    view.Open();
    rows = members::ExportColumns(view, columns, exports::SheetFormat::kXlsx, scratch.path() / "membres.xlsx").rows;
    view.Close();
  }
  if (rows != kMembers) state.SkipWithError("not every member was written");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(scratch.path() / "membres.xlsx")) / 1e6;
}
BENCHMARK(BM_XlsxOfEveryColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
