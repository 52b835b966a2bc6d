// The backup of the member table against `cp` of the same three files, in the same run, on
// one generated table of 100,000 members (every field filled but the memos, about 190 MB
// of records) with its index. Each runs five times, in turn, after one cp that warms the
// page cache; the backup's time includes flushing its copies to the disk, which cp does not
// do, so `cp` followed by `sync` of its copies is printed beside it. Prints the medians and
// the ratio with the target (the backup within 1.5x cp) and exits 3 when it is missed.
// Run: build/bench/bench/members/backup_bench [--members N] [--runs R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_backup.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "support/generated_members.h"

namespace {

namespace fs = std::filesystem;

void Fill(dbf::DbfFile& table, std::vector<uint8_t>& record, const char* field, const std::string& text) {
  dbf::FieldValue v = platform::Utf8ToAnsi(text);
  table.SetFieldValue(table.FieldIndex(field), dbf::ftString, record.data(), &v);
}

void Generate(const fs::path& folder, int count) {
  auto table = bench_support::CreateMemberTable(folder / members::kMemberTableFile, dbf::pmExclusiveOpen);
  std::mt19937 rng(20070901u);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  for (int i = 0; i < count; ++i) {
    table->InitRecord(record.data());
    Fill(*table, record, "NOM", "MEMBRE " + std::to_string(rng() % 100000));
    Fill(*table, record, "PRENOM", "Léa");
    Fill(*table, record, "ADRESSE", std::to_string(rng() % 140) + " rue des Lilas");
    Fill(*table, record, "VILLE", "BEAUVAIS");
    Fill(*table, record, "MAIL", "membre" + std::to_string(i) + "@exemple.fr");
    Fill(*table, record, "CATEGORIE", "Pupilles");
    Fill(*table, record, "CEINTURES", "Vertes bleues");
    table->AppendRecord(record.data());
  }
  dbf::TableIndexes::Attach(*table).OpenIndex(members::kMemberIndexTag, members::kMemberIndexTag, dbf::ixExpression, false);
  table->Close();
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "backup_bench: failed: %s\n", command.c_str());
    std::exit(2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int count = 100000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--members") == 0) count = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  bench_support::ScratchFolder scratch("tatamix_backup_bench_");
  const fs::path data = scratch.path() / "data", byBackup = scratch.path() / "backup", byCp = scratch.path() / "cp";
  for (const fs::path& f : {data, byBackup, byCp}) fs::create_directories(f);
  Generate(data, count);
  const std::string files = "'" + (data / "Tatamix.dbf").string() + "' '" + (data / "Tatamix.dbt").string() +
                            "' '" + (data / "Tatamix.mdx").string() + "'";
  const std::string cp = "cp " + files + " '" + byCp.string() + "/'";
  const std::string synced = "sync '" + byCp.string() + "/Tatamix.dbf' '" + byCp.string() + "/Tatamix.dbt' '" +
                             byCp.string() + "/Tatamix.mdx'";
  double megabytes = 0;
  for (const char* name : {"Tatamix.dbf", "Tatamix.dbt", "Tatamix.mdx"})
    megabytes += static_cast<double>(fs::file_size(data / name)) / 1e6;
  Shell(cp);  // warms the page cache

  std::vector<double> backup, copy, copySync;
  for (int run = 0; run < runs; ++run) {
    backup.push_back(Seconds([&] { members::BackUpMemberTable(data, byBackup); }));
    copy.push_back(Seconds([&] { Shell(cp); }));
    copySync.push_back(Seconds([&] {
      Shell(cp);
      Shell(synced);
    }));
  }
  const double b = Median(backup), c = Median(copy), cs = Median(copySync);
  std::printf("member table backup, %d members, %.0f MB in three files, median of %d runs\n", count, megabytes, runs);
  std::printf("  backup      %8.3f s\n", b);
  std::printf("  cp          %8.3f s\n", c);
  std::printf("  cp + sync   %8.3f s\n", cs);
  const double ratio = b / c;
  const bool met = ratio <= 1.5;
  std::printf("  backup / cp = %.2f (target <= 1.5): %s;  backup / (cp + sync) = %.2f\n", ratio, met ? "met" : "MISSED",
              b / cs);
  return met ? 0 : 3;
}
