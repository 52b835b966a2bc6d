// The DBF dataset on a generated 100,000-member table (shared mode):
//   EngineRead     every record read by the table file, three fields decoded (the baseline)
//   DatasetWalk    First/Next over every record in record order, reading NOM, NAISSANCE and ACTUEL
//   DatasetWalkByName  the same in the order of the tag NOM (the member views' order)
//   EditPost       Edit, change one field, Post, on 1,000 records. A post journals the record's
//                  old bytes first (a record spans several sectors) and syncs the journal, its
//                  folder and the table before removing it: measured on this project's build
//                  machine (2027-01), 0.61 ms a post against 0.03 ms without the journal, the
//                  three syncs making nearly all of it
//   AppendPost     Append a member with a memo note, Post: memo value, record, key of tag
//                  NOM and count, each written through as a shared table must
// Run: build/bench/data/dataset_bench   (the table is generated in a temporary folder)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "members/member_schema.h"
#include "members/member_views.h"

namespace {

constexpr int kMembers = 100000;

struct Table {
  Table() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("tatamix_bench_" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    dbf::DbfFile file(folder / members::kMemberTableFile);
    file.SetMode(dbf::pmExclusiveCreate);
    file.Open();
    file.CreateStructure(members::MemberFieldDefs(), 512);
    std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
    const char* names[] = {"DUPONT", "MARTIN", "PETIT", "DURAND", "LEROY", "MOREAU"};
    int nom = file.FieldIndex("NOM"), naissance = file.FieldIndex("NAISSANCE"), actuel = file.FieldIndex("ACTUEL");
    for (int i = 0; i < kMembers; ++i) {
      file.InitRecord(record.data());
      dbf::FieldValue v = std::string(names[i % 6]) + " " + std::to_string(i);
      file.SetFieldValue(nom, dbf::ftString, record.data(), &v);
      v = dbf::DateTimeToDays(30000 + i % 9000);
      file.SetFieldValue(naissance, dbf::ftDate, record.data(), &v);
      v = 40.0 + (i % 600) / 10.0;
      file.SetFieldValue(actuel, dbf::ftFloat, record.data(), &v);
      file.AppendRecord(record.data());
    }
    file.Close();
  }
  ~Table() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
};

Table& SharedTable() {
  static Table table;
  return table;
}

void EngineRead(benchmark::State& state) {
  dbf::DbfFile file(SharedTable().folder / members::kMemberTableFile);
  file.SetMode(dbf::pmReadWriteOpen);
  file.Open();
  std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
  int nom = file.FieldIndex("NOM"), naissance = file.FieldIndex("NAISSANCE"), actuel = file.FieldIndex("ACTUEL");
  for (auto _ : state) {
    size_t seen = 0;
    int32_t count = file.RecordCount();
    for (int32_t r = 1; r <= count; ++r) {
      file.ReadRecord(r, record.data());
      if (dbf::DbfFile::IsDeleted(record.data())) continue;
      dbf::FieldValue a, b, c;
      file.GetFieldValue(nom, dbf::ftString, &a, record.data());
      file.GetFieldValue(naissance, dbf::ftDate, &b, record.data());
      file.GetFieldValue(actuel, dbf::ftFloat, &c, record.data());
      seen += std::get<std::string>(a).size();
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
}

// A member view in record order (`byName` false) or in the order of its tag NOM.
void Walk(benchmark::State& state, bool byName) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, SharedTable().folder);
  if (!byName) view.SetIndexName("");
  view.Open();
  data::Field& nom = view.FieldByName("NOM");
  data::Field& naissance = view.FieldByName("NAISSANCE");
  data::Field& actuel = view.FieldByName("ACTUEL");
  for (auto _ : state) {
    size_t seen = 0;
    for (view.First(); !view.Eof(); view.Next()) {
      seen += nom.AsString().size();
      benchmark::DoNotOptimize(naissance.AsDateTime());
      benchmark::DoNotOptimize(actuel.AsFloat());
    }
    benchmark::DoNotOptimize(seen);
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
  state.counters["translation"] = static_cast<int>(view.TranslationMode());
}

void DatasetWalk(benchmark::State& state) { Walk(state, false); }
void DatasetWalkByName(benchmark::State& state) { Walk(state, true); }

void EditPost(benchmark::State& state) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, SharedTable().folder);
  view.Open();
  data::Field& phone = view.FieldByName("PHONE");
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (n % 1000 == 0)
      view.First();
    else
      view.Next();
    state.ResumeTiming();
    view.Edit();
    phone.SetAsString(std::to_string(600000000 + n));
    view.Post();
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

void AppendPost(benchmark::State& state) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, SharedTable().folder);
  view.Open();
  data::Field& nom = view.FieldByName("NOM");
  data::Field& prenom = view.FieldByName("PRENOM");
  data::Field& contacts = view.FieldByName("CONTACTS");
  int n = 0;
  for (auto _ : state) {
    view.Append();
    nom.SetAsString("NOUVEAU" + std::to_string(n % 977));
    prenom.SetAsString("Jean");
    contacts.SetAsString("Prevenir en cas d'accident : 0102030405");
    view.Post();
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(EngineRead)->Unit(benchmark::kMillisecond);
BENCHMARK(DatasetWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(DatasetWalkByName)->Unit(benchmark::kMillisecond);
BENCHMARK(EditPost)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendPost)->Iterations(5000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
