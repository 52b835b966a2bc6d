// Exporting 100,000 members of the export view to CSV, TXT and XLS (and the other
// targets), with the program's settings. The source makes each member as it is read, so
// what the run holds in memory is the exporter's own: `peak_rss_MB` stays flat while
// `output_MB` grows with the file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "export/dataset_export.h"
#include "export/program_settings.h"
#include "export/record_source.h"

namespace {

using namespace dataexport;

// Members are computed from a row number instead of being stored, and passed through the exporter
// in one target format per benchmark. GeneratedMembers answers the exporter's questions about the
// current row: First() and Next() move `row_`, and the value methods derive each field from it, so
// repeated runs see the same data. ExportMembers() joins that source to a configured
// DataSetExport, runs it once per iteration and then reports the size, memory and row counters
// before removing the output.
class GeneratedMembers final : public RecordSource {
 public:
  explicit GeneratedMembers(int count) : count_(count) {}
  bool Active() const override { return true; }
  int FieldCount() const override { return 7; }
  SourceField FieldAt(int i) const override {
    static const SourceField kFields[] = {
        {"NOM", "", FieldKind::ftString, 100, true},      {"PRENOM", "", FieldKind::ftString, 100, true},
        {"NAISSANCE", "", FieldKind::ftDate, 0, true},    {"SAISON", "", FieldKind::ftString, 10, true},
        {"CATEGORIE", "", FieldKind::ftString, 245, true}, {"ACTUEL", "", FieldKind::ftFloat, 0, true},
        {"CEINTURES", "", FieldKind::ftString, 245, true}};
    return kFields[i];
  }
  void First() override { row_ = 0; }
  void Next() override {
    // The row stops at `count_`, so further calls after the end leave Eof() true.
    if (row_ < count_) ++row_;
  }
  bool Eof() const override { return row_ >= count_; }
  // PRENOM is null on rows 0, 10, 20 and so on; no other field is ever null.
  bool IsNull(int i) const override { return i == 1 && row_ % 10 == 0; }
  std::string AsString(int i) const override {
    // The accented letter is written as a single byte, not as UTF-8. The letter after the escape
    // must not be a hex digit, or it would become part of it.
    static const char* kCategories[] = {"Poussins 1", "Pupilles", "Benjamins", "Minimes", "Cadets", "S\xE9niors"};
    static const char* kBelts[] = {"Blanches", "Jaunes oranges", "Vertes", "Bleues", "Marrons", "Noires"};
    switch (i) {
      case 0: return "MEMBRE" + std::to_string(row_);
      case 1: return "Pr\xE9nom" + std::to_string(row_ % 97);
      case 3: return "2024";
      case 4: return kCategories[row_ % 6];
      default: return kBelts[row_ % 6];
    }
  }
  // Only the date (field 2) is told apart; any other index gets the weight. Row 59 gives the date
  // 04/12/2009. Even rows carry a decimal comma: row 61 gives "41" and row 62 "42,5".
  std::string DisplayText(int i) const override {
    if (i == 2) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", 1 + row_ % 28, 1 + row_ % 12, 1950 + row_ % 60);
      return buf;
    }
    return row_ % 2 ? std::to_string(40 + row_ % 60) : std::to_string(40 + row_ % 60) + ",5";
  }
  bool AsBoolean(int) const override { return false; }
  void MarkPosition() override {}
  void ReturnToMark() override {}

 private:
  int count_;
  int row_ = 0;
};

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux gives ru_maxrss in kilobytes. It is the highest value since the process started, so a
  // benchmark's figure also covers those run before it.
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void ExportMembers(benchmark::State& state, ExportType type) {
  GeneratedMembers members(static_cast<int>(state.range(0)));
  DataSetExport e;
  ApplyProgramSettings(e);
  // The exporter holds a plain pointer to the source, so `members` is declared first and outlives
  // it.
  e.DataSet = &members;
  e.ExportType = type;
  std::filesystem::path file = std::filesystem::temp_directory_path() / "tatamix_export_bench.out";
  e.FileName = file.string();
  ExportOutcome outcome;
  for (auto _ : state) {
    outcome = e.Execute();
    if (!outcome.succeeded) state.SkipWithError(outcome.message.c_str());
  }
  // The size is read from the path the run reports in its outcome, and the same path is removed
  // below.
  state.counters["output_MB"] = static_cast<double>(std::filesystem::file_size(outcome.output)) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakRssMB();
  state.counters["rows"] = static_cast<double>(outcome.exportedRows);
  std::filesystem::remove(outcome.output);
}

void BM_ExportCsv(benchmark::State& s) { ExportMembers(s, ExportType::xtCSV); }
void BM_ExportTxt(benchmark::State& s) { ExportMembers(s, ExportType::xtTXT); }
void BM_ExportXls(benchmark::State& s) { ExportMembers(s, ExportType::xtExcel); }
void BM_ExportHtml(benchmark::State& s) { ExportMembers(s, ExportType::xtHTML); }
void BM_ExportRtf(benchmark::State& s) { ExportMembers(s, ExportType::xtRTF); }

BENCHMARK(BM_ExportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTxt)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXls)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportRtf)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
