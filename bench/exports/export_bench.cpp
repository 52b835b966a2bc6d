// Exporting 100,000 members of the export view to CSV, TXT and the other targets, and the
// most a spreadsheet holds (16,383 members under the captions) to XLS, with the program's
// settings; a spreadsheet export of 16,384 members must fail and keep the earlier file.
// The source makes each member as it is read, so what the run holds in memory is the
// exporter's own: `peak_rss_MB` stays flat while `output_MB` grows with the file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#ifdef TATAMIX_BENCH_TABLE
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "exports/data_set_source.h"
#endif
#include "exports/data_set_export.h"
#include "exports/program_settings.h"
#include "exports/record_source.h"

namespace {

using namespace exports;

// The exporter is timed on rows computed from a row number and, when TATAMIX_BENCH_TABLE is
// defined, on the same kind of rows read back from a real table. GeneratedMembers feeds the
// exporter directly in ExportMembers(), and also fills the table that MemberTable() builds for
// ExportTable(). Both paths configure a DataSetExport and hand it to RunExport(), which times it
// and sets the counters. BM_ExportXlsPastTheLastRow() has its own loop because there a failed run
// is the expected result. main() replaces the library's macro so that the tables can be removed
// after the last benchmark.
class GeneratedMembers final : public RecordSource {
 public:
  explicit GeneratedMembers(int count) : count_(count) {}
  bool Active() const override { return true; }
  int FieldCount() const override { return 7; }
  SourceField FieldAt(int i) const override {
    // The order of this list fixes the field numbers that IsNull(), AsString(), DisplayText() and
    // MemberTable() use, so they must change together.
    static const SourceField kFields[] = {
        {"NOM", "", FieldType::String, 100, true},      {"PRENOM", "", FieldType::String, 100, true},
        {"NAISSANCE", "", FieldType::Date, 0, true},    {"SAISON", "", FieldType::String, 10, true},
        {"CATEGORIE", "", FieldType::String, 245, true}, {"ACTUEL", "", FieldType::Float, 0, true},
        {"CEINTURES", "", FieldType::String, 245, true}};
    return kFields[i];
  }
  void First() override { row_ = 0; }
  void Next() override {
    // Stopping at `count_` keeps Eof() true however often Next() is called after the last row.
    if (row_ < count_) ++row_;
  }
  bool Eof() const override { return row_ >= count_; }
  bool IsNull(int i) const override { return i == 1 && row_ % 10 == 0; }
  std::string AsString(int i) const override {
    static const char* kCategories[] = {"Poussins 1", "Pupilles", "Benjamins", "Minimes", "Cadets", "S\xE9niors"};
    static const char* kBelts[] = {"Blanches", "Jaunes oranges", "Vertes", "Bleues", "Marrons", "Noires"};
    switch (i) {
      case 0: return "MEMBRE" + std::to_string(row_);
      case 1: return "Pr\xE9nom" + std::to_string(row_ % 97);
      case 3: return "2024";
      case 4: return kCategories[row_ % 6];
      // Field 6, the belts, is the one meant here; the date and the weight have their values in
      // DisplayText().
      default: return kBelts[row_ % 6];
    }
  }
  std::string DisplayText(int i) const override {
    if (i == 2) {
      // Ten characters and the terminating zero fit: row 59 gives "04/12/2009", from 1 + 3, 1 + 11
      // and 1950 + 59.
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", 1 + row_ % 28, 1 + row_ % 12, 1950 + row_ % 60);
      return buf;
    }
    // Any field but the date gets the weight: row 61 gives "41" and row 62 "42,5", with a decimal
    // comma.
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
  // The peak belongs to the whole process and never falls, so the order of the benchmarks affects
  // it. Linux reports it in kilobytes.
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Runs the export once per iteration and reports the output's size, the peak memory and the rows.
void RunExport(benchmark::State& state, DataSetExport& e) {
  // The outcome is kept outside the loop, so the counters below describe the last iteration.
  ExportOutcome outcome;
  for (auto _ : state) {
    outcome = e.Execute();
    if (!outcome.succeeded) state.SkipWithError(outcome.message.c_str());
  }
  state.counters["output_MB"] = static_cast<double>(std::filesystem::file_size(outcome.output)) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = PeakRssMB();
  state.counters["rows"] = static_cast<double>(outcome.exportedRows);
  std::filesystem::remove(outcome.output);
}

void ExportMembers(benchmark::State& state, ExportType type) {
  GeneratedMembers members(static_cast<int>(state.range(0)));
  DataSetExport e;
  // The program's settings go in first, so that the source, target and file name set below them
  // are the ones that hold.
  ApplyProgramSettings(e);
  e.DataSet = &members;
  e.ExportType = type;
  std::filesystem::path file = std::filesystem::temp_directory_path() / "tatamix_export_bench.out";
  e.FileName = file.string();
  RunExport(state, e);
}

// One member more than the sheet holds: the run fails, writes nothing and keeps the file
// saved earlier under that name.
void BM_ExportXlsPastTheLastRow(benchmark::State& state) {
  GeneratedMembers members(static_cast<int>(state.range(0)));
  DataSetExport e;
  ApplyProgramSettings(e);
  e.DataSet = &members;
  e.ExportType = ExportType::xtExcel;
  // The folder carries the process id and belongs to this benchmark alone, because the check after
  // the loop counts all its entries.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tatamix_export_bench_full_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path earlier = folder / "Tatamix.XLS";
  std::FILE* f = std::fopen(earlier.c_str(), "wb");
  if (f) std::fputs("saved earlier", f), std::fclose(f);
  // The name asked for differs from the earlier file's only in the case of its extension.
  e.FileName = (folder / "Tatamix.xls").string();
  ExportOutcome outcome;
  for (auto _ : state) {
    outcome = e.Execute();
    if (outcome.succeeded) state.SkipWithError("a sheet past its last row was saved");
  }
  // 13 is the length of "saved earlier". Exactly one entry may remain, so a second spreadsheet or
  // a leftover working file in the folder also fails the check.
  const bool kept = std::filesystem::file_size(earlier) == 13 &&
                    std::distance(std::filesystem::directory_iterator(folder), {}) == 1;
  if (!kept) state.SkipWithError("the failed run touched the folder");
  // Failing is not enough, it must be for the row limit: 16,384 members and the caption row need
  // 16,385 rows. Another failure is reported with its own message.
  if (outcome.message.find("at most 16384 rows") == std::string::npos) state.SkipWithError(outcome.message.c_str());
  state.counters["refused"] = outcome.succeeded ? 0 : 1;
  state.counters["earlier_file_kept"] = kept ? 1 : 0;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

void BM_ExportCsv(benchmark::State& s) { ExportMembers(s, ExportType::xtCSV); }
void BM_ExportTxt(benchmark::State& s) { ExportMembers(s, ExportType::xtTXT); }
void BM_ExportXls(benchmark::State& s) { ExportMembers(s, ExportType::xtExcel); }
void BM_ExportHtml(benchmark::State& s) { ExportMembers(s, ExportType::xtHTML); }
void BM_ExportRtf(benchmark::State& s) { ExportMembers(s, ExportType::xtRTF); }

#ifdef TATAMIX_BENCH_TABLE
// The same through a real dBase IV table and the dataset framework: the engine's reading
// (twice: the count, then the rows) is part of the time. One table per member count.
std::filesystem::path MemberTable(int count) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("tatamix_export_bench_" + std::to_string(::getpid())) / std::to_string(count);
  // The library may call a benchmark function several times while it settles the iteration count,
  // and three benchmarks share this function, so a table already built for this count is used
  // again.
  if (std::filesystem::exists(folder / "Tatamix.dbf")) return folder;
  std::filesystem::create_directories(folder);
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 100);
  defs.Add("PRENOM", 'C', 100);
  defs.Add("NAISSANCE", 'D', 8);
  defs.Add("SAISON", 'C', 10);
  defs.Add("CATEGORIE", 'C', 245);
  defs.Add("ACTUEL", 'N', 6, 2);
  defs.Add("CEINTURES", 'C', 245);
  dbf::DbfFile file(folder / "Tatamix.dbf");
  file.SetMode(dbf::pmExclusiveCreate);
  file.Open();
  file.CreateStructure(defs, 512);
  std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
  GeneratedMembers members(count);
  members.First();
  for (int n = 0; n < count; ++n, members.Next()) {
    file.InitRecord(record.data());
    // Text is copied as raw bytes to the field's place in the record and cut at the field's size;
    // the bytes after a shorter text stay as InitRecord() left them.
    auto put = [&](int field, const std::string& text) {
      const dbf::DbfFieldDef& def = file.FieldDefs()[field];
      std::copy(text.begin(), text.begin() + std::min<long>(static_cast<long>(text.size()), def.Size()),
                record.begin() + def.Offset());
    };
    put(0, members.AsString(0));
    // A null first name is simply not written, so the field keeps its initial content.
    if (!members.IsNull(1)) put(1, members.AsString(1));
    std::string date = members.DisplayText(2);  // dd/MM/yyyy as yyyyMMdd
    // The pieces are taken in the order year, month, day: "04/12/2009" becomes "20091204".
    put(2, date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2));
    put(3, members.AsString(3));
    put(4, members.AsString(4));
    char weight[16];
    // The text fills the field's width of 6 with a decimal point, not the comma of DisplayText().
    // Row 62 gives " 42.50", the same weight as the generated source shows.
    std::snprintf(weight, sizeof weight, "%6.2f", 40.0 + n % 60 + (n % 2 ? 0.0 : 0.5));
    put(5, weight);
    put(6, members.AsString(6));
    file.AppendRecord(record.data());
  }
  file.Close();
  return folder;
}

void ExportTable(benchmark::State& state, ExportType type) {
  std::filesystem::path folder = MemberTable(static_cast<int>(state.range(0)));
  dbf::DbfDataset view;
  view.SetFilePath(folder.string());
  view.SetTableName("Tatamix.dbf");
  view.SetReadOnly(true);
  view.Open();
  // The exporter points to `source`, which is built on `view`, so the three are declared in this
  // order and destroyed in reverse.
  DataSetSource source(view);
  DataSetExport e;
  ApplyProgramSettings(e);
  e.DataSet = &source;
  e.ExportType = type;
  // The output goes beside the table, inside the folder that main() removes at the end.
  e.FileName = (folder / "out").string();
  RunExport(state, e);
}

void BM_TableToCsv(benchmark::State& s) { ExportTable(s, ExportType::xtCSV); }
void BM_TableToTxt(benchmark::State& s) { ExportTable(s, ExportType::xtTXT); }
void BM_TableToXls(benchmark::State& s) { ExportTable(s, ExportType::xtExcel); }

BENCHMARK(BM_TableToCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableToTxt)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableToXls)->Arg(16383)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_ExportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTxt)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXls)->Arg(16383)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXlsPastTheLastRow)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportRtf)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef TATAMIX_BENCH_TABLE
  std::error_code ec;
  // This must be the same path as the parent folder in MemberTable(). It holds one subfolder per
  // member count, and all go together. With the error code passed in, a failed removal does not
  // throw.
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("tatamix_export_bench_" + std::to_string(::getpid())), ec);
#endif
  return 0;
}
