// Index work on a member-sized table: 100,000 records with a 100-character NOM in code
// page 850 under the French language driver, so keys compare in the French locale.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/index/index_cursor.h"
#include "dbf/index/index_keys.h"
#include "dbf/index/table_indexes.h"

namespace {

using namespace dbf;

constexpr int kMembers = 100000;

std::string RandomName(std::mt19937& rng) {
  static const char* stems[] = {"MARTIN", "BERNARD", "DUBOIS", "THOMAS", "ROBERT", "RICHARD", "PETIT", "DURAND",
                                "LEROY", "MOREAU", "SIMON", "LAURENT", "LEFEBVRE", "MICHEL", "GARCIA", "DAVID"};
  std::string name = stems[rng() % 16];
  int extra = static_cast<int>(rng() % 6);
  for (int i = 0; i < extra; ++i) name += static_cast<char>('A' + rng() % 26);
  return name;
}

// A table folder built once per run and removed at exit.
struct MemberTable {
  std::filesystem::path dir;
  std::vector<std::string> names;

  MemberTable() {
    std::string folder = (std::filesystem::temp_directory_path() / "tatamix_index_bench.XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    dir = folder;
    DbfFieldDefs defs;
    defs.Add("NOM", 'C', 100);
    defs.Add("PRENOM", 'C', 100);
    defs.Add("VILLE", 'C', 50);
    {
      DbfFile create(dir / "Tatamix.dbf");
      create.SetMode(pmExclusiveCreate);
      create.SetDbfVersion(dvBase4);
      create.Open();
      create.CreateStructure(defs, 512);
      create.Close();
    }
    DbfFile table(dir / "Tatamix.dbf");
    table.SetMode(pmExclusiveOpen);
    table.Open();
    std::mt19937 rng(42);
    std::vector<uint8_t> r(static_cast<size_t>(table.RecordSize()));
    for (int i = 0; i < kMembers; ++i) {
      table.InitRecord(r.data());
      names.push_back(RandomName(rng));
      FieldValue n{names.back()}, p{std::string("JEAN")};
      table.SetFieldValue(0, ftString, r.data(), &n);
      table.SetFieldValue(1, ftString, r.data(), &p);
      table.AppendRecord(r.data());
    }
    table.Close();
  }
  ~MemberTable() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static MemberTable& Get() {
    static MemberTable table;
    return table;
  }
};

// Opens the table with its production index, which holds tag NOM (built on first use,
// so that every benchmark opens the table in the mode it asks for).
struct OpenTable {
  std::unique_ptr<DbfFile> table;
  IndexFile* nom = nullptr;

  explicit OpenTable(PagedFileMode mode) {
    MemberTable& m = MemberTable::Get();
    if (!std::filesystem::exists(m.dir / "Tatamix.mdx")) BuildNom(m);
    table = std::make_unique<DbfFile>(m.dir / "Tatamix.dbf");
    TableIndexes::Attach(*table);
    table->SetMode(mode);
    table->Open();
    nom = TableIndexes::Of(*table)->Production();
    nom->SelectTagByName("NOM");
  }

  static void BuildNom(MemberTable& m) {
    DbfFile table(m.dir / "Tatamix.dbf");
    TableIndexes::Attach(table);
    table.SetMode(pmExclusiveOpen);
    table.Open();
    IndexOpenRequest request{m.dir / "Tatamix.mdx", pmExclusiveCreate, true, table.UseCodePage()};
    std::unique_ptr<IndexFile> opened = TableIndexes::Attach(table).OpenFile(request);
    auto* nom = opened.get();
    nom->AddTag("NOM", "NOM", ixExpression);
    table.AddIndexFile(std::move(opened), true);
    table.RebuildIndex(nom, "NOM");
    table.Close();
  }
};

void BM_RebuildNom(benchmark::State& state) {
  OpenTable t(pmExclusiveOpen);
  for (auto _ : state) t.table->RebuildIndex(t.nom, "NOM");
  state.counters["keys/s"] = benchmark::Counter(static_cast<double>(kMembers) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RebuildNom)->Unit(benchmark::kMillisecond)->Iterations(3);

// Both walks fetch as the dataset does on a shared table: the record count is asked
// (a file-size query) before each record is read.
void BM_WalkRecordOrder(benchmark::State& state) {
  OpenTable t(pmReadWriteOpen);
  std::vector<uint8_t> r(static_cast<size_t>(t.table->RecordSize()));
  for (auto _ : state) {
    for (int32_t n = 1; n <= t.table->RecordCount(); ++n) t.table->ReadRecord(n, r.data());
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_WalkRecordOrder)->Unit(benchmark::kMillisecond);

void BM_WalkIndexOrder(benchmark::State& state) {
  OpenTable t(pmReadWriteOpen);
  std::vector<uint8_t> r(static_cast<size_t>(t.table->RecordSize()));
  IndexCursor cursor(*t.nom);
  for (auto _ : state) {
    int64_t count = 0;
    cursor.First();
    while (cursor.Next()) {
      if (cursor.RecNo() > t.table->RecordCount()) break;
      t.table->ReadRecord(cursor.RecNo(), r.data());
      ++count;
    }
    if (count < kMembers) state.SkipWithError("walk too short");
  }
}
BENCHMARK(BM_WalkIndexOrder)->Unit(benchmark::kMillisecond);

// One comparison of two stored 100-byte NOM keys (code page 850, French order), as the
// index check and a search make by the thousand. /0: names that differ in a letter, which
// the bytes decide; /1: names that differ only in case and accents, which go to ICU.
void BM_CompareNameKeys(benchmark::State& state) {
  KeyCollation collation(0x040C, 850);
  auto key = [](std::string name) {
    name.resize(kMaxKeyLength, ' ');
    return name;
  };
  const bool decided = state.range(0) == 0;
  const std::string a = key(decided ? "LEFEBVRE" : "Lef\x82vre"), b = key(decided ? "LEFEVRE" : "LEFEVRE");
  const auto* pa = reinterpret_cast<const uint8_t*>(a.data());
  const auto* pb = reinterpret_cast<const uint8_t*>(b.data());
  for (int warm = 0; warm < 10000; ++warm) benchmark::DoNotOptimize(collation.CompareStored(pa, pb, kMaxKeyLength));
  for (auto _ : state) {
    benchmark::DoNotOptimize(pa);
    benchmark::DoNotOptimize(collation.CompareStored(pa, pb, kMaxKeyLength));
  }
}
BENCHMARK(BM_CompareNameKeys)->ArgName("icu")->Arg(0)->Arg(1);

// The record reads of BM_WalkIndexOrder alone, in the same order collected beforehand:
// what the index walk costs with a cursor that costs nothing.
void BM_WalkIndexOrderReadsOnly(benchmark::State& state) {
  OpenTable t(pmReadWriteOpen);
  std::vector<uint8_t> r(static_cast<size_t>(t.table->RecordSize()));
  std::vector<int32_t> order;
  IndexCursor cursor(*t.nom);
  cursor.First();
  while (cursor.Next()) order.push_back(cursor.RecNo());
  if (order.size() < static_cast<size_t>(kMembers)) state.SkipWithError("walk too short");
  for (auto _ : state) {
    for (int32_t n : order) {
      if (n > t.table->RecordCount()) break;
      t.table->ReadRecord(n, r.data());
    }
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_WalkIndexOrderReadsOnly)->Unit(benchmark::kMillisecond);

// The index path of a partial-key locate: search the blank-padded prefix (mode 1), read
// the record found and compare its name's beginning.
void BM_PartialKeySearch(benchmark::State& state) {
  OpenTable t(pmReadWriteOpen);
  IndexCursor cursor(*t.nom);
  std::mt19937 rng(7);
  const auto& names = MemberTable::Get().names;
  std::vector<std::string> prefixes;
  for (int i = 0; i < 10000; ++i) {
    const std::string& n = names[rng() % names.size()];
    prefixes.push_back(n.substr(0, 3 + rng() % (n.size() - 2)));
  }
  std::vector<uint8_t> r(static_cast<size_t>(t.table->RecordSize()));
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const std::string& prefix = prefixes[i++ % prefixes.size()];
    if (cursor.SearchKey(cursor.KeyFromValue(prefix), 1)) {
      t.table->ReadRecord(cursor.RecNo(), r.data());
      found += std::memcmp(r.data() + 1, prefix.data(), prefix.size()) == 0;
    }
  }
  if (found == 0) state.SkipWithError("nothing found");
}
BENCHMARK(BM_PartialKeySearch)->Unit(benchmark::kMicrosecond)->Iterations(10000);

// Appends 10,000 members through the table opened shared.
void AppendMembers(unsigned seed) {
  std::mt19937 rng(seed);
  OpenTable t(pmReadWriteOpen);
  std::vector<uint8_t> r(static_cast<size_t>(t.table->RecordSize()));
  for (int i = 0; i < 10000; ++i) {
    t.table->InitRecord(r.data());
    FieldValue n{RandomName(rng)};
    t.table->SetFieldValue(0, ftString, r.data(), &n);
    t.table->AppendRecord(r.data());
  }
}

// Appends through the table in shared mode, by one holder or by `holders` processes at
// once (each appending 10,000): record lock, header lock, the tree lock of tag NOM and
// key insertion written through, header count, record write.
void BM_SharedAppends(benchmark::State& state) {
  const int holders = static_cast<int>(state.range(0));
  MemberTable::Get();
  { OpenTable built(pmReadWriteOpen); }  // the index is built before the clock runs
  unsigned seed = 11;
  for (auto _ : state) {
    std::vector<pid_t> others;
    for (int h = 1; h < holders; ++h) {
      ++seed;
      pid_t pid = fork();
      if (pid == 0) {
        AppendMembers(seed);
        _exit(0);
      }
      others.push_back(pid);
    }
    AppendMembers(++seed);
    for (pid_t pid : others) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("an appending process failed");
    }
  }
  state.counters["appends/s"] =
      benchmark::Counter(10000.0 * holders * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time: the other holders' work is not the measuring process's CPU time.
BENCHMARK(BM_SharedAppends)->ArgName("holders")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Key insertion alone, shared: what the index adds to each append.
void BM_SharedKeyInserts(benchmark::State& state) {
  OpenTable t(pmReadWriteOpen);
  std::mt19937 rng(13);
  std::vector<uint8_t> r(static_cast<size_t>(t.table->RecordSize()));
  int32_t base = t.table->RecordCount() + 1000000;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < 10000; ++i) {
      t.table->InitRecord(r.data());
      FieldValue n{RandomName(rng)};
      t.table->SetFieldValue(0, ftString, r.data(), &n);
      records.push_back(r);
    }
    state.ResumeTiming();
    for (const auto& rec : records) t.nom->InsertKey(base++, rec.data());
  }
  state.counters["keys/s"] = benchmark::Counter(10000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SharedKeyInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
