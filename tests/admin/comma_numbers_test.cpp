// Numeric fields a comma-decimal C locale wrote ("     80,00"): every reader of ours takes the
// number meant, check reports each such field, reindex rewrites it in dBase form and leaves
// blanks, asterisks (which check counts) and other text alone; python3-dbfread then reads the
// same numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "admin_run.h"
#include "dbf/dbf_test_support.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;

// "FIELD":VALUE in a dump line, VALUE whole.
bool HasValue(const std::string& line, const std::string& field, const std::string& value) {
  const std::string pair = "\"" + field + "\":" + value;
  const size_t at = line.find(pair);
  return at != std::string::npos && (line[at + pair.size()] == ',' || line[at + pair.size()] == '}');
}

struct Case {
  const char* field;
  const char* raw;       // the field's bytes as found
  const char* dumped;    // the dump's value, nullptr when not asserted
  const char* finding;   // what check says of it, nullptr for nothing
  const char* repaired;  // the bytes after reindex
};

// W10 is N(10,2), W8 N(8,2), W7 N(7,1): one record per case, the other fields blank.
const Case kCases[] = {
    {"W10", "     80,00", "80", "has a comma for its decimal point", "     80.00"},
    {"W8", "   62,84", "62.84", "has a comma for its decimal point", "   62.84"},
    {"W7", " 1250,5", "1250.5", "has a comma for its decimal point", " 1250.5"},
    {"W8", "  -3,50 ", "-3.5", "has a comma for its decimal point", "   -3.50"},
    {"W10", "          ", "null", nullptr, "          "},
    {"W10", "**********", "null", nullptr, "**********"},  // another program's mark, counted apart
    {"W8", "  12abc ", nullptr, "is not a number", "  12abc "},
    {"W7", "   12.5", "12.5", nullptr, "   12.5"},
};

class CommaNumbers : public ::testing::Test {
 protected:
  std::filesystem::path Table() const { return dir_ / "poids.dbf"; }
  admin_test::Run Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
    return Admin(args, dir_.path(), env);
  }

  void WriteCases() {
    dbf::DbfFieldDefs defs;
    defs.Add("NOM", 'C', 10);
    defs.Add("W10", 'N', 10, 2);
    defs.Add("W8", 'N', 8, 2);
    defs.Add("W7", 'N', 7, 1);
    auto table = dbf_test::CreateTable(Table(), defs);
    for (const Case& c : kCases) {
      std::vector<uint8_t> record = dbf_test::NewRecord(*table);
      const dbf::DbfFieldDef& def = table->FieldDefs()[table->FieldIndex(c.field)];
      ASSERT_EQ(std::string(c.raw).size(), static_cast<size_t>(def.Size())) << c.raw;
      std::copy(c.raw, c.raw + def.Size(), record.begin() + def.Offset());
      table->AppendRecord(record.data());
    }
    table->Close();
  }

  // Field `field` of every record, raw.
  std::vector<std::string> Bytes(const std::filesystem::path& path, const std::string& field) const {
    dbf::DbfFile table(path);
    table.SetMode(dbf::pmReadOnly);
    table.Open();
    std::vector<std::string> out;
    std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
    for (int32_t n = 1; n <= table.RecordCount(); ++n) {
      EXPECT_TRUE(table.ReadRecord(n, record.data()));
      out.emplace_back(table.FieldBytes(table.FieldIndex(field), record.data()));
    }
    return out;
  }

  testing_support::TempDir dir_;
};

TEST_F(CommaNumbers, EachFieldIsReadCheckedAndRewrittenAsItsCaseSays) {
  WriteCases();
  const auto dump = Run({"dump", "--table", Table().string(), "--record-order"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto records = Lines(dump.out);
  ASSERT_EQ(records.size(), std::size(kCases));
  const auto check = Run({"check", "--table", Table().string()});
  EXPECT_EQ(check.status, 1);
  const auto findings = Lines(check.out);
  size_t expected = 0;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(std::string(c.field) + " \"" + c.raw + "\"");
    if (c.dumped) {
      EXPECT_TRUE(HasValue(records[i], c.field, c.dumped)) << records[i];
    }
    const std::string place = "poids.dbf: record " + std::to_string(i + 1) + " field " + c.field + ": \"" + c.raw + "\" ";
    const bool reported = check.out.find(place + (c.finding ? c.finding : "")) != std::string::npos;
    EXPECT_EQ(reported, c.finding != nullptr) << check.out;
    if (c.finding) ++expected;
  }
  EXPECT_EQ(findings.size(), expected) << check.out;  // one line per field, nothing else

  const auto reindex = Run({"reindex", "--table", Table().string()});
  ASSERT_EQ(reindex.status, 0) << reindex.err;
  EXPECT_NE(reindex.out.find("\"numbers_rewritten\":4,"), std::string::npos) << reindex.out;
  std::map<std::string, std::vector<std::string>> after;
  for (const char* field : {"W10", "W8", "W7"}) after[field] = Bytes(Table(), field);
  for (size_t i = 0; i < std::size(kCases); ++i) EXPECT_EQ(after[kCases[i].field][i], kCases[i].repaired) << kCases[i].raw;
  const auto dumpAfter = Run({"dump", "--table", Table().string(), "--record-order"});
  EXPECT_EQ(dumpAfter.out, dump.out);  // the numbers read the same before and after
  // What reindex leaves is what it cannot know: the text, and the asterisks check counts.
  const auto checkAfter = Run({"check", "--table", Table().string(), "--json"});
  EXPECT_NE(checkAfter.out.find("\"asterisk_fields\":1,"), std::string::npos) << checkAfter.out;
  EXPECT_NE(checkAfter.out.find("\"problems\":[\"poids.dbf: record 7 field W8: \\\"  12abc \\\" is not a number\"]"),
            std::string::npos)
      << checkAfter.out;
}

// A write that fails part-way leaves each record either rewritten or as it was; the next
// reindex finishes the work.
TEST_F(CommaNumbers, AFailedRewriteKeepsTheRecordAndTheNextReindexEndsTheWork) {
  WriteCases();
  const std::string before = dbf_test::ReadAll(Table());
  const auto failed = Run({"reindex", "--table", Table().string()}, {"TATAMIX_FAULT=at=2,action=fail,file=poids.dbf"});
  EXPECT_EQ(failed.status, 3) << failed.out;  // a failure, not a usage error
  EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
  std::vector<std::string> w8 = Bytes(Table(), "W8");
  EXPECT_EQ(Bytes(Table(), "W10")[0], "     80.00");  // the first record was done
  EXPECT_EQ(w8[1], "   62,84");                       // the second is as it was
  const auto retry = Run({"reindex", "--table", Table().string()});
  ASSERT_EQ(retry.status, 0) << retry.err;
  EXPECT_NE(retry.out.find("\"numbers_rewritten\":3,"), std::string::npos) << retry.out;
  EXPECT_EQ(Bytes(Table(), "W8")[1], "   62.84");
  EXPECT_EQ(dbf_test::ReadAll(Table()).size(), before.size());
}

// The member table as a French desktop left it: its weights and fees come back, its index
// stays sound, and an outside reader that refused the comma reads them.
TEST_F(CommaNumbers, TheMemberTableGetsItsNumbersBackAndItsIndexStaysSound) {
  const std::string data = (dir_ / "data").string();
  ASSERT_EQ(Run({"init", "--data", data, "--demo", "5"}).status, 0);
  const std::filesystem::path table = dir_ / "data" / "Tatamix.dbf";
  std::string bytes = dbf_test::ReadAll(table);
  {
    dbf::DbfFile file(table);
    file.SetMode(dbf::pmReadOnly);
    file.Open();
    auto at = [&](int32_t recNo, const char* field) {
      return static_cast<size_t>(file.HeaderSize() + (recNo - 1) * file.RecordSize() +
                                 file.FieldDefs()[file.FieldIndex(field)].Offset());
    };
    bytes.replace(at(2, "ACTUEL"), 10, "     80,00");
    bytes.replace(at(4, "COTENFANT"), 10, "     62,84");
  }
  dbf_test::WriteAll(table, bytes);
  const auto check = Run({"check", "--data", data});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(Lines(check.out),
            (std::vector<std::string>{
                R"(Tatamix.dbf: record 2 field ACTUEL: "     80,00" has a comma for its decimal point (tatamix-admin reindex rewrites it))",
                R"(Tatamix.dbf: record 4 field COTENFANT: "     62,84" has a comma for its decimal point (tatamix-admin reindex rewrites it))"}));
  const auto dump = Run({"dump", "--data", data, "--record-order"});
  ASSERT_EQ(Lines(dump.out).size(), 5u);
  EXPECT_NE(Lines(dump.out)[1].find("\"ACTUEL\":80,"), std::string::npos) << Lines(dump.out)[1];
  EXPECT_NE(Lines(dump.out)[3].find("\"COTENFANT\":62.84,"), std::string::npos) << Lines(dump.out)[3];

  const auto reindex = Run({"reindex", "--data", data});
  ASSERT_EQ(reindex.status, 0) << reindex.err;
  EXPECT_NE(reindex.out.find("\"numbers_rewritten\":2,"), std::string::npos) << reindex.out;
  EXPECT_EQ(Run({"check", "--data", data}).status, 0);
  EXPECT_EQ(Run({"dump", "--data", data, "--record-order"}).out, dump.out);
  if (!admin_test::PythonHas("dbfread")) GTEST_SKIP() << "/usr/bin/python3 has no dbfread";
  const auto theirs = admin_test::RunProgram(
      "/usr/bin/python3",
      {"-c", "import sys\nfrom dbfread import DBF\nr = list(DBF(sys.argv[1], encoding='cp850'))\nprint(r[1]['ACTUEL'], r[3]['COTENFANT'])",
       table.string()},
      dir_ / "python.err");
  EXPECT_EQ(theirs.status, 0) << theirs.err;
  EXPECT_EQ(theirs.out, "80.0 62.84\n");
}

}  // namespace
