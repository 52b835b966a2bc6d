// Other programs' readers and writers of the same formats: Debian's python3-dbfread reads
// what tatamix-admin writes, tatamix-admin reads a dBase III table python3-dbf wrote, and
// the index_dump of Debian's libdbd-xbase-perl walks our production index.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "admin_run.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
using admin_test::RunProgram;

// Compares our dump with dbfread's reading of the table, field by field. dbfread quirks:
// dBase IV memos come back 8 bytes too long (blanks), binary memos are cut at the first
// 0x1F byte, blank text comes back as "".
const char* kCompareWithDbfread = R"PY(
import datetime, json, sys
from dbfread import DBF
table, dump = sys.argv[1], sys.argv[2]
ours = [json.loads(line) for line in open(dump, encoding='utf-8')]
theirs = list(DBF(table, encoding='cp850', load=True, char_decode_errors='strict'))
problems = []
if len(ours) != len(theirs):
    problems.append('record count %d vs %d' % (len(ours), len(theirs)))
for mine, their in zip(ours, theirs):
    if set(their) != set(k for k in mine if not k.startswith('_')):
        problems.append('fields differ in record %d' % mine['_recno'])
    for name, value in their.items():
        have = mine.get(name)
        if name == 'IMAGEKAR':
            if (have is None) != (value is None) or (value is not None and value[:2] != b'\xff\xd8'):
                problems.append('%d %s: photo %r vs %r' % (mine['_recno'], name, have, value[:8] if value else value))
            continue
        if name in ('CONTACTS', 'RESULTATS') and value is not None:
            if have is None or value != have + ' ' * 8:
                problems.append('%d %s: %r vs %r' % (mine['_recno'], name, have, value))
            continue
        if isinstance(value, datetime.date):
            value = value.isoformat()
        if value == '':
            value = None
        same = (abs(have - value) < 1e-9) if isinstance(value, float) and have is not None else have == value
        if not same:
            problems.append('%d %s: %r vs %r' % (mine['_recno'], name, have, value))
print('\n'.join(problems) if problems else 'same')
sys.exit(1 if problems else 0)
)PY";

const char* kWriteDbaseThree = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], 'NOM C(20); AGE N(3,0); POIDS N(6,2); NE D; ACTIF L; NOTES M',
              dbf_type='db3', codepage='cp1252')
t.open(mode=dbf.READ_WRITE)
t.append(('Dupré', 42, 72.5, dbf.Date(1980, 5, 17), True, 'Une note'))
t.append(('Effacé', 7, -1.25, dbf.Date(2001, 1, 2), False, 'y' * 511))
t.append(('Ève', None, None, None, None, 'x' * 510))
t.append(('Long', 100, 999.99, dbf.Date(1999, 12, 31), True, 'Ligne\r\n' * 300))
dbf.delete(t[1])
t.close()
)PY";

class Interop : public ::testing::Test {
 protected:
  std::filesystem::path Script(const char* name, const char* text) {
    auto path = dir_ / name;
    std::ofstream(path) << text;
    return path;
  }
  testing_support::TempDir dir_;
};

TEST_F(Interop, DbfreadReadsTheMemberTableFieldByField) {
  if (!admin_test::PythonHas("dbfread")) GTEST_SKIP() << "/usr/bin/python3 has no dbfread";
  const std::string data = (dir_ / "data").string();
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "25"}, dir_.path()).status, 0);
  auto add = Admin({"add", "--data", data, "NOM=LEFÈVRE-ÇAÏD", "PRENOM=Åsa Noël", "NATION=Française  ",
                    "CONTACTS=Grand-mère : Hélène, né à Besançon", "RESULTATS=" + std::string(1100, 'r'),
                    "TAILLE=1", "ACTUEL=-3,5"},
                   dir_.path());
  ASSERT_EQ(add.status, 0) << add.err;
  auto dump = Admin({"dump", "--data", data, "--record-order"}, dir_.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  ASSERT_EQ(Lines(dump.out).size(), 26u);
  std::ofstream(dir_ / "dump.jsonl", std::ios::binary) << dump.out;
  auto compare = RunProgram("/usr/bin/python3",
                            {Script("compare.py", kCompareWithDbfread).string(), (dir_ / "data" / "Tatamix.dbf").string(),
                             (dir_ / "dump.jsonl").string()},
                            dir_ / "python.err");
  EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
  EXPECT_EQ(compare.out, "same\n");
}

// python3-dbf stores an unset logical as dBase's unknown, ?: it reads as null, not false.
TEST_F(Interop, DumpReadsADbaseThreeTableWrittenByPythonDbf) {
  if (!admin_test::PythonHas("dbf")) GTEST_SKIP() << "/usr/bin/python3 has no dbf";
  const auto table = dir_ / "db3.dbf";
  auto write = RunProgram("/usr/bin/python3", {Script("write.py", kWriteDbaseThree).string(), table.string()},
                          dir_ / "python.err");
  ASSERT_EQ(write.status, 0) << write.err;
  auto dump = Admin({"dump", "--table", table.string(), "--deleted"}, dir_.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "Ligne\\r\\n";
  const std::vector<std::string> expected = {
      R"({"_recno":1,"_deleted":false,"NOM":"Dupré","AGE":42,"POIDS":72.5,"NE":"1980-05-17","ACTIF":true,"NOTES":"Une note"})",
      R"({"_recno":2,"_deleted":true,"NOM":"Effacé","AGE":7,"POIDS":-1.25,"NE":"2001-01-02","ACTIF":false,"NOTES":")" +
          std::string(511, 'y') + "\"}",
      R"({"_recno":3,"_deleted":false,"NOM":"Ève","AGE":null,"POIDS":null,"NE":null,"ACTIF":null,"NOTES":")" +
          std::string(510, 'x') + "\"}",
      R"({"_recno":4,"_deleted":false,"NOM":"Long","AGE":100,"POIDS":999.99,"NE":"1999-12-31","ACTIF":true,"NOTES":")" +
          lines + "\"}",
  };
  EXPECT_EQ(Lines(dump.out), expected);
  auto live = Admin({"dump", "--table", table.string()}, dir_.path());
  EXPECT_EQ(Lines(live.out).size(), 3u);
  // Its terminated memos are sound, though a language driver makes it open at level 4.
  auto check = Admin({"check", "--table", table.string()}, dir_.path());
  EXPECT_EQ(check.status, 0) << check.out;
}

// Record numbers and surnames (code page 850, as the keys hold them) of a dump, in its order.
std::vector<std::pair<int, std::string>> DumpedNames(const std::string& dump) {
  static const std::regex fields(R"re("_recno":(\d+),.*?"NOM":"([^"]*)")re");
  std::vector<std::pair<int, std::string>> names;
  for (const std::string& line : Lines(dump)) {
    std::smatch m;
    if (std::regex_search(line, m, fields)) names.emplace_back(std::stoi(m[1]), platform::FromUtf8(850, m[2].str()));
  }
  return names;
}

// index_dump prints one entry a line: the key as stored, blanks, the record number.
std::vector<std::pair<int, std::string>> IndexDumpEntries(const std::string& out) {
  std::vector<std::pair<int, std::string>> entries;
  for (const std::string& line : Lines(out)) {
    size_t cut = line.find_last_of(' ');
    if (cut == std::string::npos) continue;
    std::string key = line.substr(0, cut);
    key.erase(key.find_last_not_of(' ') + 1);
    entries.emplace_back(std::stoi(line.substr(cut + 1)), key);
  }
  return entries;
}

// A dBase IV reader finds tag NOM in Tatamix.mdx and walks it in our order, with our keys
// and record numbers, after a bulk build and after keys inserted one by one (splits). Only
// the walk is compared: the reader's own searches compare bytes, not the French collation.
TEST_F(Interop, AnOutsideReaderWalksTagNomAsWeDo) {
  if (!std::filesystem::exists("/usr/bin/index_dump")) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  const std::string data = (dir_ / "data").string();
  const auto index = (dir_ / "data" / "Tatamix.mdx").string();
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "150"}, dir_.path()).status, 0);
  auto compare = [&](const std::string& when) {
    auto dump = Admin({"dump", "--data", data, "--order", "NOM"}, dir_.path());
    ASSERT_EQ(dump.status, 0) << dump.err;
    auto theirs = RunProgram("/usr/bin/index_dump", {index, "NOM"}, dir_ / "perl.err");
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    auto ours = DumpedNames(dump.out);
    EXPECT_EQ(IndexDumpEntries(theirs.out), ours) << when;
    EXPECT_GT(ours.size(), 100u);
  };
  compare("after the bulk build");
  for (const char* name : {"ÉCOLE", "ECOLE", "École", "ZOLA", "AARON", "DUPONT", "DUPONT", "DUPONT", "Dupont", "DU",
                           "MÜLLER", "MULLER", "CÔTÉ", "COTE", "COTÉ", "CÔTE", "L'HERMITE", "LE BRUN", "LEBRUN"})
    ASSERT_EQ(Admin({"add", "--data", data, std::string("NOM=") + name}, dir_.path()).status, 0) << name;
  compare("after single insertions");
}

// Perl XBase appends and edits a member without touching Tatamix.mdx: dump says so on
// standard error and still lists every member in surname order, the new one found by name;
// check reports the index behind the records and reindex brings it in step.
TEST_F(Interop, DumpListsMembersThatPerlXbaseAddedOrChangedBehindTheIndex) {
  if (std::system("perl -MXBase -e 1 2>/dev/null") != 0) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  const std::string data = (dir_ / "data").string();
  const auto table = dir_ / "data" / "Tatamix.dbf";
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "30"}, dir_.path()).status, 0);
  const auto script = dir_ / "change.pl";
  std::ofstream(script) << "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
                           "$t->set_record_hash($t->last_record + 1, NOM => 'AAAPERL', PRENOM => 'Jean') or die;\n"
                           "$t->update_record_hash(0, NOM => 'ZZZEDIT') or die; $t->close;\n";
  auto perl = RunProgram("perl", {script.string(), table.string()}, dir_ / "perl.err");
  ASSERT_EQ(perl.status, 0) << perl.err;

  auto dump = Admin({"dump", "--data", data}, dir_.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.err.find("the index does not follow the records (Tatamix.mdx: Tag NOM: the entry of record 1 holds "
                          "another key than the record; Tatamix.mdx: Tag NOM: record 31 has no entry)"),
            std::string::npos)
      << dump.err;
  auto names = DumpedNames(dump.out);
  ASSERT_EQ(names.size(), 31u);
  EXPECT_EQ(names.front(), std::make_pair(31, std::string("AAAPERL")));
  EXPECT_EQ(names.back(), std::make_pair(1, std::string("ZZZEDIT")));
  auto found = Admin({"dump", "--data", data, "--filter", "NOM='AAAPERL'"}, dir_.path());
  ASSERT_EQ(Lines(found.out).size(), 1u) << found.err;
  EXPECT_NE(found.out.find("\"PRENOM\":\"Jean\""), std::string::npos);

  EXPECT_EQ(Admin({"check", "--data", data}, dir_.path()).status, 1);
  ASSERT_EQ(Admin({"reindex", "--data", data}, dir_.path()).status, 0);
  auto after = Admin({"dump", "--data", data}, dir_.path());
  EXPECT_EQ(after.err, "");
  EXPECT_EQ(DumpedNames(after.out), names);
}

bool HasGdal() { return std::system("ogrinfo --version >/dev/null 2>&1") == 0; }

// The dump's lines without the record numbers, which a pack renumbers.
std::vector<std::string> WithoutRecordNumbers(const std::string& dump) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(dump)) lines.push_back(std::regex_replace(line, std::regex(R"("_recno":\d+,)"), ""));
  return lines;
}

// GDAL's SQL dialect packs the table on a DELETE: version byte 0x03, production index flag 0,
// memos kept. check must say so, and reindex must give back a table every command opens.
TEST_F(Interop, ATableGdalPackedIsReportedAndReindexGivesItBackToEveryCommand) {
  if (!HasGdal()) GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
  const std::string data = (dir_ / "data").string();
  const auto table = dir_ / "data" / "Tatamix.dbf";
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "28"}, dir_.path()).status, 0);
  std::vector<std::string> kept = WithoutRecordNumbers(Admin({"dump", "--data", data}, dir_.path()).out);
  ASSERT_EQ(kept.size(), 28u);
  std::erase_if(kept, [](const std::string& line) { return line.find("\"NOM\":\"BAUDRIER\"") != std::string::npos; });
  ASSERT_EQ(kept.size(), 27u);
  auto gdal = RunProgram("ogrinfo", {"-q", "-dialect", "SQLite", table.string(), "-sql",
                                     "DELETE FROM Tatamix WHERE NOM='BAUDRIER'"},
                         dir_ / "gdal.err");
  ASSERT_EQ(gdal.status, 0) << gdal.err;

  EXPECT_NE(Admin({"info", table.string()}, dir_.path()).out.find("\"version_byte\":\"0x03\""), std::string::npos);
  auto check = Admin({"check", "--data", data}, dir_.path());
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "Tatamix.dbf: production index flag not set, so Tatamix.mdx is not its index (tatamix-admin "
                       "reindex sets it again)\n");
  EXPECT_NE(Admin({"dump", "--data", data}, dir_.path()).status, 0);

  ASSERT_EQ(Admin({"reindex", "--data", data}, dir_.path()).status, 0);
  EXPECT_NE(Admin({"info", table.string()}, dir_.path()).out.find("\"version_byte\":\"0x8B\""), std::string::npos);
  check = Admin({"check", "--data", data}, dir_.path());
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "OK Tatamix.dbf: 27 records, Tatamix.dbt, 1 index files, 1 tags, 27 keys\n");
  auto dump = Admin({"dump", "--data", data}, dir_.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(WithoutRecordNumbers(dump.out), kept);  // the memos and photos with them
  auto exported = Admin({"export", "xls", "--data", data, "--out", (dir_ / "list.xls").string()}, dir_.path());
  EXPECT_EQ(exported.status, 0) << exported.err;
}

// ogr2ogr -append fills the numeric fields it has no value for with asterisks: they read as
// empty, and check counts them.
TEST_F(Interop, NumericFieldsAnotherProgramFilledWithAsterisksReadAsEmpty) {
  if (!HasGdal()) GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
  const std::string data = (dir_ / "data").string();
  const auto table = dir_ / "data" / "Tatamix.dbf";
  ASSERT_EQ(Admin({"init", "--data", data, "--demo", "2"}, dir_.path()).status, 0);
  std::ofstream(dir_ / "new.csv") << "NOM,PRENOM\nAPPEND,Jean\n";
  auto gdal = RunProgram("ogr2ogr", {"-append", "-f", "ESRI Shapefile", table.string(), (dir_ / "new.csv").string(),
                                     "-nln", "Tatamix"},
                         dir_ / "gdal.err");
  ASSERT_EQ(gdal.status, 0) << gdal.err;
  ASSERT_EQ(Admin({"reindex", "--data", data}, dir_.path()).status, 0);
  auto dump = Admin({"dump", "--data", data, "--filter", "NOM='APPEND'"}, dir_.path());
  ASSERT_EQ(Lines(dump.out).size(), 1u) << dump.err;
  for (const char* field : {"TAILLE", "POIDS", "COTENFANT", "TOTAL", "NUMERO"})
    EXPECT_NE(dump.out.find(std::string("\"") + field + "\":null"), std::string::npos) << field << ": " << dump.out;
  auto check = Admin({"check", "--data", data}, dir_.path());
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find(", 1 index files, 1 tags, 3 keys, "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(" numeric fields filled with * (read as empty)\n"), std::string::npos) << check.out;
}

}  // namespace
