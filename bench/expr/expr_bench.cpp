// The expression layer on 100,000 member record images held in memory (the table file only
// supplies the field definitions):
//   Filter/<case>   CATEGORIE ='Pupilles' as the program's filter (raw strings off), with
//                   and without case
//   HotFilter       as Filter over 64 images only, each in the cache as a record just read is
//   RawFilter       the same text with the parser's defaults (raw strings on)
//   Key/<expr>      index keys: NOM (simple field), UPPER(NOM), DTOS(NAISSANCE)
// Each reports evaluations per second and the heap allocations per evaluation once warmed
// up (operator new and malloc are counted); a non-zero count fails the benchmark.
// Run: build/bench/expr/expr_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/expr/dbf_parser.h"
#include "members/member_schema.h"
#include "support/allocation_counter.h"
#include "support/generated_members.h"

namespace {

constexpr int kMembers = 100000;

struct Images {
  Images() : file(bench_support::CreateMemberTable(folder.path() / members::kMemberTableFile, dbf::pmReadOnly)) {
    size = static_cast<size_t>(file->RecordSize());
    data.resize(size * kMembers);
    const char* categories[] = {"Pupilles", "Benjamins", "Minimes", "Cadets", "pupilles", "Juniors", "Seniors"};
    const char* names[] = {"DUPONT", "MARTIN", "PETIT", "DURAND", "LEROY", "MOREAU"};
    int nom = file->FieldIndex("NOM"), categorie = file->FieldIndex("CATEGORIE");
    int naissance = file->FieldIndex("NAISSANCE");
    for (int i = 0; i < kMembers; ++i) {
      uint8_t* r = Record(i);
      file->InitRecord(r);
      dbf::FieldValue v = std::string(names[i % 6]) + " " + std::to_string(i);
      file->SetFieldValue(nom, dbf::ftString, r, &v);
      v = std::string(categories[i % 7]);
      file->SetFieldValue(categorie, dbf::ftString, r, &v);
      v = dbf::DateTimeToDays(30000 + i % 9000);
      file->SetFieldValue(naissance, dbf::ftDate, r, &v);
    }
  }
  uint8_t* Record(int i) { return data.data() + size * static_cast<size_t>(i); }

  bench_support::ScratchFolder folder{"tatamix_expr_bench_"};  // outlives the table
  std::unique_ptr<dbf::DbfFile> file;
  size_t size = 0;
  std::vector<uint8_t> data;
};

Images& TheImages() {
  static Images images;
  return images;
}

// Runs `pass` over every image per iteration after one warm-up pass; reports allocations.
template <typename Pass>
void Measure(benchmark::State& state, dbf::DbfParser& parser, Pass pass) {
  Images& im = TheImages();
  long warm = pass(parser, im);  // buffers reach their working size here
  long before = bench_support::AllocationCount();
  long sink = 0;
  for (auto _ : state) {
    sink += pass(parser, im);
  }
  long count = bench_support::AllocationCount() - before;
  benchmark::DoNotOptimize(sink);
  double evaluations = static_cast<double>(state.iterations()) * kMembers;
  state.SetItemsProcessed(static_cast<int64_t>(evaluations));
  state.counters["accepted"] = static_cast<double>(warm);
  state.counters["allocs/eval"] = static_cast<double>(count) / evaluations;
  if (count != 0) state.SkipWithError("heap allocations while evaluating");
}

long FilterPass(dbf::DbfParser& parser, Images& im) {
  long accepted = 0;
  for (int i = 0; i < kMembers; ++i) accepted += parser.Accepts(im.Record(i));
  return accepted;
}

// The same number of evaluations over the first 64 images only: the record is in the cache,
// as a record the dataset has just read is.
long HotFilterPass(dbf::DbfParser& parser, Images& im) {
  long accepted = 0;
  for (int i = 0; i < kMembers; ++i) accepted += parser.Accepts(im.Record(i & 63));
  return accepted;
}

long KeyPass(dbf::DbfParser& parser, Images& im) {
  long sum = 0;
  for (int i = 0; i < kMembers; ++i) sum += static_cast<unsigned char>(parser.EvaluateRecord(im.Record(i))[0]);
  return sum;
}

void Filter(benchmark::State& state) {
  Images& im = TheImages();
  dbf::DbfParser parser(im.file.get());
  parser.SetRawStrings(false);
  parser.SetIgnoreCase(state.range(0) != 0);
  parser.Prepare("CATEGORIE ='Pupilles'");
  Measure(state, parser, FilterPass);
}
BENCHMARK(Filter)->ArgName("ignoreCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void HotFilter(benchmark::State& state) {
  dbf::DbfParser parser(TheImages().file.get());
  parser.SetRawStrings(false);
  parser.SetIgnoreCase(state.range(0) != 0);
  parser.Prepare("CATEGORIE ='Pupilles'");
  Measure(state, parser, HotFilterPass);
}
BENCHMARK(HotFilter)->ArgName("ignoreCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void RawFilter(benchmark::State& state) {
  dbf::DbfParser parser(TheImages().file.get());
  parser.Prepare("CATEGORIE ='Pupilles'");
  Measure(state, parser, FilterPass);
}
BENCHMARK(RawFilter)->Unit(benchmark::kMillisecond);

void Key(benchmark::State& state) {
  const char* expressions[] = {"NOM", "UPPER(NOM)", "DTOS(NAISSANCE)"};
  dbf::DbfParser parser(TheImages().file.get());
  parser.Prepare(expressions[state.range(0)]);
  state.SetLabel(expressions[state.range(0)]);
  Measure(state, parser, KeyPass);
}
BENCHMARK(Key)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
