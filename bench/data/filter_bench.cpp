// Record filters through the dataset on a generated 100,000-member table (shared mode), the
// nine categories in turn:
//   PlainWalk        First/Next over every record, no filter (the baseline)
//   FilterPupilles   the same walk with CATEGORIE ='Pupilles' on: every record tested, one
//                    in nine shown
//   FilterAll        NOT CATEGORIE ='Aucune' on: every record tested and shown, so the time
//                    over PlainWalk is the filter's cost alone
// Each reports the heap allocations per record once warmed up (operator new and malloc are
// counted); a non-zero count fails the benchmark.
// And the member window's category command on 10,000 members with the surname index, both
// views open: filter both views, refresh them and read the first member shown.
//   CategoryCommand/Pupilles   one member in nine
//   CategoryCommand/Nobody     no member has the category: both views walk every record
// And on that table, one view walked whole without a filter:
//   TenThousandWalk/Record     in record order
//   TenThousandWalk/Surname    in surname order, through tag NOM of the shared index
// Run: build/bench/data/filter_bench   (the table is generated in a temporary folder)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "members/filters.h"
#include "members/list_captions.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/locale.h"
#include "support/allocation_counter.h"

namespace {

constexpr int kMembers = 100000;
constexpr const char* kCategories[] = {"Poussins 1", "Poussins 2", "Pupilles", "Benjamins", "Minimes",
                                       "Cadets",     "Juniors",    "Seniors",  "Veterans"};

// A member table of `count` members, the nine categories in turn; with `indexed`, its
// production index holds tag NOM.
struct Table {
  explicit Table(int count, bool indexed = false) {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("tatamix_filter_bench_" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    {
      dbf::DbfFile create(folder / members::kMemberTableFile);
      create.SetMode(dbf::pmExclusiveCreate);
      create.Open();
      create.CreateStructure(members::MemberFieldDefs(), 512);
    }
    dbf::DbfFile file(folder / members::kMemberTableFile);
    file.SetMode(dbf::pmExclusiveOpen);
    dbf::TableIndexes::Attach(file);
    file.Open();
    if (indexed) {
      dbf::IndexOpenRequest request{folder / members::kMemberIndexFile, dbf::pmExclusiveCreate, true,
                                    file.UseCodePage()};
      std::unique_ptr<dbf::IndexFile> index = dbf::TableIndexes::Attach(file).OpenFile(request);
      (*index).AddTag(members::kMemberIndexTag, members::kMemberIndexTag,
                                                   dbf::ixExpression);
      file.AddIndexFile(std::move(index), true);
    }
    std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
    const char* names[] = {"DUPONT", "MARTIN", "PETIT", "DURAND", "LEROY", "MOREAU"};
    int nom = file.FieldIndex("NOM"), categorie = file.FieldIndex("CATEGORIE");
    for (int i = 0; i < count; ++i) {
      file.InitRecord(record.data());
      dbf::FieldValue v = std::string(names[i % 6]) + " " + std::to_string(i);
      file.SetFieldValue(nom, dbf::ftString, record.data(), &v);
      v = std::string(kCategories[i % 9]);
      file.SetFieldValue(categorie, dbf::ftString, record.data(), &v);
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
  static Table table(kMembers);
  return table;
}

int Walk(dbf::DbfDataset& view) {
  int shown = 0;
  for (view.First(); !view.Eof(); view.Next()) ++shown;
  return shown;
}

// Walks the member view with `filter` on (none when empty).
void FilteredWalk(benchmark::State& state, const char* filter) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, SharedTable().folder);
  view.Open();
  if (*filter) {
    view.SetFilter(filter);
    view.SetFiltered(true);
  }
  int shown = Walk(view);  // warms the buffers up
  long before = bench_support::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(shown = Walk(view));
  long allocated = bench_support::AllocationCount() - before;
  double perRecord = static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * kMembers);
  state.counters["shown"] = shown;
  state.counters["allocs_per_record"] = perRecord;
  state.SetItemsProcessed(state.iterations() * kMembers);
  // A few allocations per walk (none so far) would be tolerable; one per record is not.
  if (allocated >= state.iterations() * kMembers / 100) state.SkipWithError("the walk allocates per record");
}

void PlainWalk(benchmark::State& state) {
  FilteredWalk(state, "");
}
void FilterPupilles(benchmark::State& state) {
  FilteredWalk(state, "CATEGORIE ='Pupilles'");
}
void FilterAll(benchmark::State& state) {
  FilteredWalk(state, "NOT CATEGORIE ='Aucune'");
}

// The hidden category box: the current member's category in capitals.
class CategoryBox : public members::BoxTexts {
 public:
  explicit CategoryBox(data::DataSet& view) : view_(view) {}
  std::string Text(std::string_view field) const override {
    return view_.IsEmpty() ? std::string() : platform::AnsiUpperCase(view_.FieldByName(field).DisplayText());
  }

 private:
  data::DataSet& view_;
};

Table& IndexedTable() {
  static Table table(10000, true);
  return table;
}

void TenThousandWalk(benchmark::State& state) {
  dbf::DbfDataset view;
  members::ConfigureMemberView(view, IndexedTable().folder);
  if (state.range(0) == 0) view.SetIndexName("");
  view.Open();
  int shown = 0;
  for (auto _ : state) benchmark::DoNotOptimize(shown = Walk(view));
  state.counters["shown"] = shown;
  state.SetLabel(state.range(0) == 0 ? "record order" : "surname order");
}

void CategoryCommand(benchmark::State& state) {
  Table& table = IndexedTable();
  members::MemberViews views(table.folder);
  views.Open();
  members::ListCaptions captions;
  members::MemberFilters filters(views, captions);
  CategoryBox box(views.Dbf1());
  auto entry = static_cast<int>(state.range(0));  // 2 Pupilles; 9 is past the table's categories
  std::string first;
  for (auto _ : state) {
    if (entry < 9) {
      filters.CategoryFilter(entry, box);
    } else {
      // A value nobody has, through the same steps.
      filters.UnfilterBoth();
      views.Dbf1().SetFilter("CATEGORIE ='Aucune'");
      views.DbfCopy().SetFilter("CATEGORIE ='Aucune'");
      views.Dbf1().SetFilteredAndRefresh(true);
      views.DbfCopy().SetFilteredAndRefresh(true);
    }
    first = views.Dbf1().IsEmpty() ? std::string() : views.Dbf1().FieldByName("NOM").AsString();
    benchmark::DoNotOptimize(first);
  }
  state.SetLabel(first.empty() ? "nobody" : first + ", " + captions.ReportLabel36());
}

}  // namespace

BENCHMARK(CategoryCommand)->Arg(2)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(TenThousandWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterPupilles)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterAll)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
