// The import of 10,000 members from a UTF-8 CSV (read, checked against the table, written
// under its journal); the target is under 3 s. And the postal code list as the member window
// asks it: the communes of a code and the codes of a town, with the shipped file's size.
#include <benchmark/benchmark.h>

#include <fstream>

#include "club/member_import.h"
#include "club/postal_codes.h"
#include "club/sheet_reading.h"
#include "support/generated_members.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRows = 10000;

void BM_ImportTenThousandRows(benchmark::State& state) {
  static bench_support::ScratchFolder scratch("tatamix_import_bench");
  const fs::path csv = scratch.path() / "adherents.csv";
  {
    std::ofstream out(csv);
    out << "Nom;Prénom;Date de naissance;Adresse;Code postal;Ville;Téléphone;E-mail;Sexe\n";
    for (int i = 0; i < kRows; ++i)
      out << "MEMBRE" << i << ";Élodie;" << 1 + i % 28 << "/0" << 1 + i % 9 << "/" << 1950 + i % 60 << ";"
          << i << " rue des Écoles;45200;MONTARGIS;06" << 10000000 + i << ";membre" << i << "@exemple.fr;Féminin\n";
  }
  int created = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(scratch.path() / "data");
    fs::create_directories(scratch.path() / "data");
    bench_support::WriteMembers(scratch.path() / "data" / "Tatamix.dbf", 0);
    state.ResumeTiming();
    const club::SheetData sheet = club::ReadSheetFile(csv);
    std::vector<std::string> fields;
    for (const std::string& h : sheet.rows.front()) fields.push_back(club::GuessField(h));
    club::ImportPlan plan = club::PlanImport(scratch.path() / "data", sheet, fields, club::DuplicateChoice::kSkip);
    club::RunImport(scratch.path() / "data", plan);
    created = plan.Count(club::RowOutcome::kCreated);
  }
  if (created != kRows) state.SkipWithError("not every row was created");
  state.counters["rows"] = created;
}
BENCHMARK(BM_ImportTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PostalCodeLookups(benchmark::State& state) {
  std::string why;
  const club::PostalCodes* list = club::PostalCodes::Shipped(&why);
  if (!list) {
    state.SkipWithError(why.c_str());
    return;
  }
  const char* codes[] = {"45200", "20000", "97400", "01000", "75011", "13008"};
  const char* towns[] = {"MONTARGIS", "Ajaccio", "saint denis", "BOURG-EN-BRESSE", "PARIS", "Marseille"};
  size_t found = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < std::size(codes); ++i) {
      found += list->TownsOf(codes[i]).size();
      found += list->CodesOf(towns[i]).size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * std::size(codes)));
  state.counters["file_KB"] = static_cast<double>(fs::file_size(club::PostalCodes::ShippedFile())) / 1024.0;
  state.counters["codes"] = static_cast<double>(list->CodeCount());
}
BENCHMARK(BM_PostalCodeLookups);

// Loading the list, as the first lookup of a session does.
void BM_PostalCodeLoad(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(club::PostalCodes::Load(club::PostalCodes::ShippedFile()).CodeCount());
}
BENCHMARK(BM_PostalCodeLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
