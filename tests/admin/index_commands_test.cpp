// tatamix-admin and the member table's index: init makes Tatamix.mdx with tag NOM, dump
// walks a tag or record order and filters as the program does, check finds damage in the
// table, the memo file and the index, reindex repairs the index.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The value of "NAME":"..." in a dump line (plain texts only).
std::string Text(const std::string& line, const std::string& name) {
  // The opening quote of the value is part of the search, so a field that is null gives an empty
  // string, just like one that is absent.
  std::string key = "\"" + name + "\":\"";
  size_t at = line.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  // Stops at the first quote and does not undo escapes, which is why this suits plain texts only.
  return line.substr(at, line.find('"', at) - at);
}
// Relies on _recno being the first key of the line. stoi stops at the comma after the digits, so a
// line that begins with {"_recno":41, gives 41.
int RecNo(const std::string& line) { return std::stoi(line.substr(std::string("{\"_recno\":").size())); }

// Each test has a temporary folder of its own and chooses how many demo members to start with. The
// table and its index are reached both through the commands and as raw files, so a test can damage
// bytes and see what the commands say.
class IndexCommands : public ::testing::Test {
 protected:
  std::string Data() const { return (dir_ / "data").string(); }
  std::filesystem::path Folder() const { return dir_ / "data"; }
  std::filesystem::path Table() const { return Folder() / "Tatamix.dbf"; }
  std::filesystem::path Mdx() const { return Folder() / "Tatamix.mdx"; }
  void Init(int members) {
    auto run = Admin({"init", "--data", Data(), "--demo", std::to_string(members)}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  admin_test::Run Run(const std::vector<std::string>& args) const { return Admin(args, dir_.path()); }
  testing_support::TempDir dir_;
};

TEST_F(IndexCommands, InitMakesTagNomAndTheMemberTableDumpsInSurnameOrder) {
  Init(40);
  ASSERT_TRUE(std::filesystem::exists(Mdx()));
  auto check = Run({"check", "--data", Data()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  ASSERT_EQ(Lines(check.out).size(), 1u);
  // rfind with position 0 is a test for the beginning of the text, so whatever follows the key
  // count is left open. There must be as many keys as records.
  EXPECT_EQ(check.out.rfind("OK Tatamix.dbf: 40 records, Tatamix.dbt, 1 index files, 1 tags, 40 keys", 0), 0u)
      << check.out;

  // The first two dumps must agree, as surname order is the default with --data, and the tag's
  // name is accepted in lower case.
  auto byName = Lines(Run({"dump", "--data", Data()}).out);
  auto byTag = Lines(Run({"dump", "--data", Data(), "--order", "nom"}).out);
  auto byRecord = Lines(Run({"dump", "--data", Data(), "--record-order"}).out);
  auto table = Lines(Run({"dump", "--table", Table().string()}).out);
  ASSERT_EQ(byName.size(), 40u);
  EXPECT_EQ(byName, byTag);
  EXPECT_EQ(byRecord, table);  // a table named by its file walks in record order
  // Makes sure the demo members are not in surname order already, since otherwise the order checks
  // below would hold without any index.
  EXPECT_NE(byName, byRecord);
  std::set<int> seen;
  for (size_t i = 0; i < byRecord.size(); ++i) EXPECT_EQ(RecNo(byRecord[i]), static_cast<int>(i) + 1);
  for (const auto& line : byName) seen.insert(RecNo(line));
  // 40 lines with 40 different record numbers mean the walk through the index meets every record
  // exactly once.
  EXPECT_EQ(seen.size(), 40u);
  // Surnames in plain capitals compare the same in every collation.
  std::string previous;
  for (const auto& line : byName) {
    std::string nom = Text(line, "NOM");
    // Names with an accent, a blank or a hyphen are passed over, because their place depends on
    // the collation and a comparison of bytes could disagree with it.
    if (nom.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
    EXPECT_LE(previous, nom);
    previous = nom;
  }

  // A member added by name takes its place at the top; the index stays sound.
  auto add = Run({"add", "--data", Data(), "NOM=AAABBB"});
  ASSERT_EQ(add.status, 0) << add.err;
  auto after = Lines(Run({"dump", "--data", Data()}).out);
  ASSERT_EQ(after.size(), 41u);
  EXPECT_EQ(Text(after[0], "NOM"), "AAABBB");
  // The new record is the last in the file, number 41, and still the first by name, so its place
  // comes from the index.
  EXPECT_EQ(RecNo(after[0]), 41);
  EXPECT_EQ(Run({"check", "--data", Data()}).status, 0);

  // init refuses a folder that already holds the index, even alone.
  std::filesystem::create_directories(dir_ / "other");
  // A single byte is enough here: the name alone makes init refuse, whatever the file contains.
  // The refusal must also come before a table is created.
  WriteAll(dir_ / "other" / "Tatamix.mdx", "x");
  auto again = Run({"init", "--data", (dir_ / "other").string()});
  EXPECT_EQ(again.status, 3);
  EXPECT_NE(again.err.find("Tatamix.mdx already exists"), std::string::npos) << again.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other" / "Tatamix.dbf"));
}

TEST_F(IndexCommands, DumpFiltersAsTheProgramsFilterCommands) {
  Init(30);
  // Makes sure of at least one match for the filters, and stores NATION with two trailing blanks
  // that the comparison has to ignore.
  ASSERT_EQ(Run({"add", "--data", Data(), "NOM=DUPONT", "NATION=Française  ", "SEXE=Féminin"}).status, 0);
  auto all = Lines(Run({"dump", "--data", Data()}).out);
  // The predicate picks the expected lines out of the unfiltered dump, so the filter is checked
  // against a second way of choosing and the order is compared as well.
  struct Case {
    std::string filter;
    std::function<bool(const std::string&)> keep;
  };
  const std::vector<Case> cases = {
      // Field values are compared without their trailing blanks.
      {"NATION ='Française'", [](const std::string& l) { return Text(l, "NATION").rfind("Française", 0) == 0; }},
      {"SEXE='Féminin'", [](const std::string& l) { return Text(l, "SEXE") == "Féminin"; }},
      {"NOM ='DUPONT' AND SEXE ='Féminin'",
       [](const std::string& l) { return Text(l, "NOM") == "DUPONT" && Text(l, "SEXE") == "Féminin"; }},
      {"SEXE='féminin'", [](const std::string&) { return false; }},  // case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    auto run = Run({"dump", "--data", Data(), "--filter", c.filter});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected;
    for (const auto& line : all)
      if (c.keep(line)) expected.push_back(line);
    EXPECT_EQ(Lines(run.out), expected);  // in surname order too
  }
  // Without this the first case could pass with nothing on either side.
  EXPECT_FALSE(Lines(Run({"dump", "--data", Data(), "--filter", "NATION ='Française'"}).out).empty());
}

TEST_F(IndexCommands, DumpRefusesBadOrdersAndFilters) {
  Init(3);
  // Bad usage exits 2, a missing table 3.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"dump", "--data", Data(), "--order", "PRENOM"}, 2},
      {{"dump", "--data", Data(), "--order"}, 2},
      {{"dump", "--data", Data(), "--order", "NOM", "--record-order"}, 2},
      {{"dump", "--table", Table().string(), "--order", "NOM", "--order", "NOM"}, 2},
      {{"dump", "--data", Data(), "--filter", "NOM ="}, 2},
      {{"dump", "--data", Data(), "--filter", "INCONNU ='A'"}, 2},
      {{"dump", "--data", Data(), "--filter", "NOM <> 'A'"}, 2},
      {{"dump", "--data", Data(), "--filter"}, 2},
      {{"check", "--data", Data(), "extra"}, 2},
      {{"check", "--table", (dir_ / "none.dbf").string()}, 3},
      {{"check", "--data", Data(), "--table", Table().string()}, 2},
      {{"reindex", "--table", (dir_ / "none.dbf").string()}, 3},
      {{"reindex", "--data", Data(), "--deleted"}, 2},
  };
  // The files as they were before the refused commands. They are compared after the loop to show
  // that not one of them, reindex included, changed the table or the index.
  const std::string before = ReadAll(Table());
  const std::string indexBefore = ReadAll(Mdx());
  for (const auto& [args, status] : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    auto run = Run(args);
    EXPECT_EQ(run.status, status);
    // A refusal leaves standard output empty, so a caller reading it never gets half a result, and
    // says why in one line on standard error.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("tatamix-admin: ", 0), 0u);
  }
  EXPECT_EQ(ReadAll(Table()), before);
  EXPECT_EQ(ReadAll(Mdx()), indexBefore);
}

TEST_F(IndexCommands, CheckFindsADamagedKeyAndReindexRepairsIt) {
  Init(30);
  auto first = Lines(Run({"dump", "--data", Data()}).out);
  std::string nom;
  for (const auto& line : first) {
    nom = Text(line, "NOM");
    // Stops at a surname in plain capitals, whose bytes are the same in the dump and in the index.
    // An accented letter could be encoded differently in the two.
    if (nom.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) break;
  }
  ASSERT_FALSE(nom.empty());
  std::string index = ReadAll(Mdx());
  // Keys are padded with blanks, so the two blanks keep the search from stopping at a longer name
  // that begins the same way.
  size_t at = index.find(nom + "  ");
  ASSERT_NE(at, std::string::npos);
  index[at] = 'z';  // the key no longer matches its record, nor its place
  WriteAll(Mdx(), index);

  auto check = Run({"check", "--data", Data()});
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  ASSERT_FALSE(check.out.empty());
  // Every complaint must be about the index, since the table itself was not touched.
  for (const auto& line : Lines(check.out)) EXPECT_EQ(line.rfind("Tatamix.mdx: ", 0), 0u) << line;

  auto reindex = Run({"reindex", "--data", Data()});
  ASSERT_EQ(reindex.status, 0) << reindex.err;
  EXPECT_NE(reindex.out.find("\"tags\":[\"NOM\"],\"keys\":30}]}"), std::string::npos) << reindex.out;
  EXPECT_EQ(Run({"check", "--data", Data()}).status, 0);
  // The dump equals the one from before the damage, line for line, so both the keys and their
  // order are back.
  EXPECT_EQ(Lines(Run({"dump", "--data", Data()}).out), first);

  // A missing index is made again by reindex; check reports it missing first.
  std::filesystem::remove(Mdx());
  // The table still expects its index, so a missing file counts as damage with status 1, not as a
  // table without one.
  auto missing = Run({"check", "--data", Data()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("Tatamix.mdx is missing"), std::string::npos) << missing.out;
  ASSERT_EQ(Run({"reindex", "--data", Data()}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(Mdx()));
  EXPECT_EQ(Run({"check", "--data", Data()}).status, 0);
}

TEST_F(IndexCommands, CheckFindsDamageInTheTableAndTheMemoFile) {
  Init(5);
  const std::string table = ReadAll(Table());
  // A dBASE header keeps its sizes as two bytes, low byte first: 0x61 and 0x03 give 0x0361, or
  // 865. The casts keep bytes above 127 from turning negative.
  const int headerSize = static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
  const int recordSize = static_cast<unsigned char>(table[10]) | static_cast<unsigned char>(table[11]) << 8;
  // Offset of CONTACTS in the record, from the descriptors.
  int contacts = 1;
  // Field descriptors are 32 bytes each, begin at offset 32 and end at a carriage return. The sum
  // starts at 1 because every record opens with its deletion flag.
  for (int d = 32; table[d] != '\r'; d += 32) {
    if (table.compare(d, 8, "CONTACTS") == 0) break;
    // Byte 16 is the field's length. For a character field byte 17 is the high part, so 44 and 1
    // mean 44 + 256 = 300; for other types it holds the decimals and must not be added.
    contacts += static_cast<unsigned char>(table[d + 16]) + (table[d + 11] == 'C' ? 256 * table[d + 17] : 0);
  }
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string expected;
  };
  // Offsets count records from 0: headerSize + recordSize is the flag of record 2, and 2 *
  // recordSize lands in record 3. The X written there is the 0x58 of the message. Byte 4 is the
  // low byte of the record count, so 9 contradicts the five records present.
  const std::vector<Case> cases = {
      {"flag", [&](std::string& t) { t[headerSize + recordSize] = 'X'; }, "Tatamix.dbf: record 2 has deletion flag 0x58"},
      {"memo", [&](std::string& t) { t.replace(headerSize + contacts, 10, "0000099999"); },
       "Tatamix.dbf: record 1 field CONTACTS: memo block 99999 beyond the end of Tatamix.dbt"},
      {"memo text", [&](std::string& t) { t.replace(headerSize + 2 * recordSize + contacts, 10, "00000x0001"); },
       "Tatamix.dbf: record 3 field CONTACTS: memo reference is not a block number"},
      {"count", [&](std::string& t) { t[4] = 9; }, "Tatamix.dbf: header says 9 records, the file holds 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a new copy of the intact table, so one fault never shows up in the report
    // of another.
    std::string damaged = table;
    c.damage(damaged);
    WriteAll(Table(), damaged);
    auto check = Run({"check", "--table", Table().string()});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_NE(check.out.find(c.expected), std::string::npos) << check.out;
    EXPECT_EQ(ReadAll(Table()), damaged);  // check changes nothing
  }
  WriteAll(Table(), table);
  // The intact table passes again, so the failures above came from the damage alone.
  EXPECT_EQ(Run({"check", "--table", Table().string()}).status, 0);
}

TEST_F(IndexCommands, ReindexOnATableWithoutIndexChangesNoRecord) {
  Init(4);
  std::filesystem::copy_file(Table(), dir_ / "plain.dbf");
  // The memo file goes along under the same base name, because a dBASE table finds its memo by
  // that name.
  std::filesystem::copy_file(Folder() / "Tatamix.dbt", dir_ / "plain.dbt");
  std::string bytes = ReadAll(dir_ / "plain.dbf");
  bytes[28] = 0;  // no production index
  WriteAll(dir_ / "plain.dbf", bytes);
  auto run = Run({"reindex", "--table", (dir_ / "plain.dbf").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"records\":4,\"numbers_rewritten\":0,\"indexes\":[]}"), std::string::npos) << run.out;
  // A table whose header claims no index gets none, whereas the missing Tatamix.mdx of the member
  // table is made again.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "plain.mdx"));
  auto check = Run({"check", "--table", (dir_ / "plain.dbf").string()});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.out.find("0 index files"), std::string::npos) << check.out;
}

}  // namespace
