// Reading every record of a 100,000-member table in record order, decoding a text, a date
// and a number field of each, against one plain pread per record with no decoding; and
// appending 10,000 records to a shared table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "members/member_schema.h"
#include "platform/regional.h"
#include "support/generated_members.h"

namespace {

// A scratch folder and one large member table are set up on first use, then kept for the whole
// process. BM_ReadDecodeTextDateNumber goes through the table class and BM_PlainPreadPerRecord
// through raw file reads, both over the same table from MemberTable(), so their times can be
// compared record for record. BM_AppendToSharedTable has its own table file in the same folder and
// creates it again in each iteration. FillMember() encodes the members for both tables.
constexpr int kMembers = 100000;
constexpr int kAppends = 10000;

const std::filesystem::path& Folder() {
  static const bench_support::ScratchFolder folder("tatamix_bench_");
  return folder.path();
}

// The values derive from `i` alone, so each run builds the same records. For i = 61 the birth date
// is 6 February 1951 (1950 + 1, 1 + 1, 1 + 5), the height 181 and the weight 46.1. Days stop at
// 28, so the date is valid in each month.
void FillMember(dbf::DbfFile& table, std::vector<uint8_t>& record, int i) {
  table.InitRecord(record.data());
  auto set = [&](const char* field, dbf::FieldType type, dbf::FieldValue v) {
    table.SetFieldValue(table.FieldIndex(field), type, record.data(), &v);
  };
  set("NOM", dbf::ftString, "MEMBRE" + std::to_string(i));
  set("PRENOM", dbf::ftString, std::string("Camille"));
  set("NAISSANCE", dbf::ftDate, dbf::DateTimeToDays(platform::EncodeDate(1950 + i % 60, 1 + i % 12, 1 + i % 28)));
  set("TAILLE", dbf::ftSmallint, int32_t{120 + i % 70});
  set("POIDS", dbf::ftFloat, 40.0 + (i % 500) / 10.0);
  set("VILLE", dbf::ftString, std::string("BEAUVAIS"));
  set("TOTAL", dbf::ftFloat, 150.0);
  set("CATEGORIE", dbf::ftString, std::string("Séniors"));
}

const std::filesystem::path& MemberTable() {
  // The static initialiser runs once, and the table handle goes out of scope when the lambda
  // returns, before a benchmark opens the path in another mode.
  static const std::filesystem::path path = [] {
    auto p = Folder() / "Tatamix.dbf";
    auto table = bench_support::CreateMemberTable(p, dbf::pmExclusiveOpen);
    std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
    for (int i = 0; i < kMembers; ++i) {
      FillMember(*table, record, i);
      table->AppendRecord(record.data());
    }
    return p;
  }();
  return path;
}

void BM_ReadDecodeTextDateNumber(benchmark::State& state) {
  dbf::DbfFile table(MemberTable());
  table.SetMode(dbf::pmReadWriteOpen);  // shared, as the program opens it
  table.Open();
  const int nom = table.FieldIndex("NOM"), birth = table.FieldIndex("NAISSANCE"), weight = table.FieldIndex("POIDS");
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  dbf::FieldValue text, date, number;
  for (auto _ : state) {
    const int32_t count = table.RecordCount();
    int64_t sum = 0;
    // Record numbers run from 1 to `count` here, while the pread loop counts from 0.
    for (int32_t n = 1; n <= count; ++n) {
      table.ReadRecord(n, record.data());
      table.GetFieldValue(nom, dbf::ftString, &text, record.data());
      table.GetFieldValue(birth, dbf::ftDate, &date, record.data());
      table.GetFieldValue(weight, dbf::ftFloat, &number, record.data());
      // Adding a part of each decoded value to the sum keeps all three decodes in use; the weight
      // loses its fraction, 46.1 adding 46.
      sum += static_cast<int64_t>(std::get<std::string>(text).size()) + std::get<int32_t>(date) +
             static_cast<int64_t>(std::get<double>(number));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
  state.counters["record_size"] = table.RecordSize();
}

void BM_PlainPreadPerRecord(benchmark::State& state) {
  // The table is opened only to learn where the records start and how long each one is, outside
  // the timed loop.
  dbf::DbfFile probe(MemberTable());
  probe.SetMode(dbf::pmReadOnly);
  probe.Open();
  const int64_t headerSize = probe.HeaderSize(), recordSize = probe.RecordSize();
  probe.Close();
  int fd = ::open(MemberTable().c_str(), O_RDONLY);
  std::vector<char> record(static_cast<size_t>(recordSize));
  for (auto _ : state) {
    int64_t sum = 0;
    for (int64_t n = 0; n < kMembers; ++n)
      sum += ::pread(fd, record.data(), record.size(), headerSize + n * recordSize);
    benchmark::DoNotOptimize(sum);
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_AppendToSharedTable(benchmark::State& state) {
  const auto path = Folder() / "Append.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    auto table = bench_support::CreateMemberTable(path, dbf::pmReadWriteOpen);
    std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
    // One record is encoded before the clock starts and appended again and again, so the timed
    // loop holds no field encoding.
    FillMember(*table, record, 7);
    state.ResumeTiming();
    for (int i = 0; i < kAppends; ++i) table->AppendRecord(record.data());
    state.PauseTiming();
    // The handle is released while the clock is stopped, and before the next iteration creates a
    // table at the same path.
    table.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAppends);
}

}  // namespace

BENCHMARK(BM_ReadDecodeTextDateNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPreadPerRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendToSharedTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
