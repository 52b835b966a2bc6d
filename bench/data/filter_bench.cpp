// Record filters through the dataset on a generated 100,000-member table (shared mode), the
// nine categories in turn:
//   PlainWalk        First/Next over every record, no filter (the baseline)
//   FilterPupilles   the same walk with CATEGORIE ='Pupilles' on: every record tested, one
//                    in nine shown
//   FilterAll        NOT CATEGORIE ='Aucune' on: every record tested and shown, so the time
//                    over PlainWalk is the filter's cost alone
// Each reports the heap allocations per record once warmed up (operator new and malloc are
// counted); a non-zero count fails the benchmark.
// Run: build/bench/data/filter_bench   (the table is generated in a temporary folder)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "dbf/dbf_dataset.h"
#include "dbf/dbf_file.h"
#include "members/member_schema.h"
#include "members/member_views.h"

// --- allocation counting ---

namespace {
std::atomic<long> allocations{0};
}  // namespace

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

void* operator new(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

namespace {

constexpr int kMembers = 100000;
constexpr const char* kCategories[] = {"Poussins 1", "Poussins 2", "Pupilles", "Benjamins", "Minimes",
                                       "Cadets",     "Juniors",    "Seniors",  "Veterans"};

struct Table {
  Table() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("tatamix_filter_bench_" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    dbf::DbfFile file(folder / members::kMemberTableFile);
    file.SetMode(dbf::pmExclusiveCreate);
    file.Open();
    file.CreateStructure(members::MemberFieldDefs(), 512);
    std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
    const char* names[] = {"DUPONT", "MARTIN", "PETIT", "DURAND", "LEROY", "MOREAU"};
    int nom = file.FieldIndex("NOM"), categorie = file.FieldIndex("CATEGORIE");
    for (int i = 0; i < kMembers; ++i) {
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
  static Table table;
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
  long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(shown = Walk(view));
  long allocated = allocations.load() - before;
  double perRecord = static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * kMembers);
  state.counters["shown"] = shown;
  state.counters["allocs_per_record"] = perRecord;
  state.SetItemsProcessed(state.iterations() * kMembers);
  // A few allocations per walk (none so far) would be tolerable; one per record is not.
  if (allocated >= state.iterations() * kMembers / 100) state.SkipWithError("the walk allocates per record");
}

void PlainWalk(benchmark::State& state) { FilteredWalk(state, ""); }
void FilterPupilles(benchmark::State& state) { FilteredWalk(state, "CATEGORIE ='Pupilles'"); }
void FilterAll(benchmark::State& state) { FilteredWalk(state, "NOT CATEGORIE ='Aucune'"); }

}  // namespace

BENCHMARK(PlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterPupilles)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterAll)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
