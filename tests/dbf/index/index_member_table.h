// A member table on disk with tag NOM for the multi-process and crash tests: members carry
// a surname (NOM, repeating so that equal keys meet) and an id that names them, and
// MemberProblems says what is wrong after a run: a member missing or repeated in record
// order, a record walked other than once in surname order, or a finding of the index check.
#pragma once

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbf/dbf_test_support.h"
#include "dbf/index/index_cursor.h"
#include "dbf/index/table_indexes.h"

namespace index_test {

constexpr int kNomField = 0, kIdField = 1;

inline std::string Trimmed(std::string_view bytes) {
  std::string s(bytes);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

inline std::string RandomName(std::mt19937& rng) {
  static const char* stems[] = {"MARTIN", "BERNARD", "DUBOIS", "THOMAS", "ROBERT", "PETIT", "DURAND", "LEROY"};
  std::string name = stems[rng() % 8];
  for (int i = static_cast<int>(rng() % 3); i > 0; --i) name += static_cast<char>('A' + rng() % 26);
  return name;
}

inline std::unique_ptr<dbf::DbfFile> OpenWithNom(const std::filesystem::path& path, dbf::PagedFileMode mode) {
  auto table = std::make_unique<dbf::DbfFile>(path);
  table->SetMode(mode);
  dbf::TableIndexes::Attach(*table);
  table->Open();
  return table;
}

inline dbf::IndexFile& Nom(dbf::DbfFile& table) {
  auto* nom = dbf::TableIndexes::Of(table)->Production();
  if (nom == nullptr || !nom->SelectTagByName("NOM")) throw std::runtime_error("the table has no tag NOM");
  return *nom;
}

inline int32_t AppendMember(dbf::DbfFile& table, const std::string& nom, const std::string& id) {
  std::vector<uint8_t> record = dbf_test::NewRecord(table);
  dbf::FieldValue n{nom}, i{id};
  table.SetFieldValue(kNomField, dbf::ftString, record.data(), &n);
  table.SetFieldValue(kIdField, dbf::ftString, record.data(), &i);
  return table.AppendRecord(record.data());
}

// Creates the table at `path` with tag NOM and `count` members, ids I0, I1, ...
inline void CreateMemberTable(const std::filesystem::path& path, int count, unsigned seed = 1) {
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 100);
  defs.Add("ID", 'C', 12);
  auto table = dbf_test::CreateTable(path, defs, dbf::dvBase4, dbf::pmExclusiveOpen);
  dbf::TableIndexes::Attach(*table);
  dbf::IndexOpenRequest request{std::filesystem::path(path).replace_extension(".mdx"), dbf::pmExclusiveCreate, true,
                                table->UseCodePage()};
  std::unique_ptr<dbf::IndexFile> opened = dbf::TableIndexes::Attach(*table).OpenFile(request);
  (*opened).AddTag("NOM", "NOM", dbf::ixExpression);
  table->AddIndexFile(std::move(opened), true);
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) AppendMember(*table, RandomName(rng), "I" + std::to_string(i));
  table->Close();
}

inline std::set<std::string> InitialIds(int count) {
  std::set<std::string> ids;
  for (int i = 0; i < count; ++i) ids.insert("I" + std::to_string(i));
  return ids;
}

// What is wrong with the table: every id of `expected` must be there once, `optional`
// ones at most once, no other; every record walked once in the order of tag NOM; the
// index check clean.
inline std::vector<std::string> MemberProblems(dbf::DbfFile& table, const std::set<std::string>& expected,
                                               const std::set<std::string>& optional = {}) {
  std::vector<std::string> problems;
  dbf::IndexFile& nom = Nom(table);
  std::vector<uint8_t> record = dbf_test::NewRecord(table);
  std::map<std::string, int> inRecordOrder;
  std::vector<std::string> names(static_cast<size_t>(table.RecordCount()) + 1);
  for (int32_t n = 1; n <= table.RecordCount(); ++n) {
    if (!table.ReadRecord(n, record.data()) || record[0] != ' ') {
      problems.push_back("record " + std::to_string(n) + " is not a live record (flag " + std::to_string(record[0]) +
                         ")");
      continue;
    }
    ++inRecordOrder[Trimmed(table.FieldBytes(kIdField, record.data()))];
    names[static_cast<size_t>(n)] = Trimmed(table.FieldBytes(kNomField, record.data()));
  }
  for (const auto& [id, count] : inRecordOrder) {
    bool wanted = expected.count(id) != 0, allowed = wanted || optional.count(id) != 0;
    if (!allowed || count > 1) problems.push_back("member " + id + " is in the file " + std::to_string(count) + " times");
  }
  for (const std::string& id : expected)
    if (inRecordOrder.count(id) == 0) problems.push_back("member " + id + " is missing from the file");

  std::map<int32_t, int> inNomOrder;
  dbf::IndexCursor cursor(nom);
  cursor.First();
  while (cursor.Next()) ++inNomOrder[cursor.RecNo()];
  for (int32_t n = 1; n < static_cast<int32_t>(names.size()); ++n)
    if (inNomOrder[n] != 1)
      problems.push_back("record " + std::to_string(n) + " (" + names[static_cast<size_t>(n)] + ") is walked " +
                         std::to_string(inNomOrder[n]) + " times in surname order");
  for (const std::string& problem : nom.Check().problems) problems.push_back(problem);
  return problems;
}

// The first problems, one per line, for a failure message.
inline std::string Listed(const std::vector<std::string>& problems) {
  std::string text = std::to_string(problems.size()) + " problems:";
  for (size_t i = 0; i < problems.size() && i < 20; ++i) text += "\n  " + problems[i];
  return text;
}

}  // namespace index_test
