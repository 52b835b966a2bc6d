// tatamix-admin import as a secretary runs it on the files she has: each fixture imported into
// a member table holding one member, the outcome of every row, and every member read back
// with dump. The XLSX and the ODS are made by LibreOffice from a CSV, with typed columns.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;
using testing_support::Installed;
using testing_support::RunProgram;

// An unreadable file gives an empty string here, because the iterators meet the end at once. In
// the kill test an empty report would then make std::stoull throw, so a fault report that was
// never written cannot pass for a count of zero.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A field of a JSON line as written (a string's escapes kept), "null" when null, "" when absent.
std::string Json(const std::string& line, const std::string& key) {
  // The quotes and the colon are part of what is searched, so CODE does not match inside a longer
  // key that ends in CODE. The first occurrence in the line wins.
  const std::string start = "\"" + key + "\":";
  const size_t at = line.find(start);
  if (at == std::string::npos) return "";
  size_t i = at + start.size();
  // A number, true, false or null runs up to the next comma or closing brace: from "created":0}
  // this returns 0. An array or an object would be cut at its first comma, so ask only for plain
  // values.
  if (line[i] != '"') return line.substr(i, line.find_first_of(",}", i) - i);
  std::string value;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    // The backslash is copied and the character after it is taken unseen, so an escaped quote does
    // not end the value. That is why the O'NEIL fixture expects its backslashes in the member
    // text.
    if (line[i] == '\\') value += line[i++];
    value += line[i];
  }
  return value;
}

// The member every fixture's duplicate row repeats.
constexpr const char* kExisting = "NOM=BERNARD";

// Selects how ImportBase::Make obtains the file: kBytes writes the bytes untouched, the other two
// have LibreOffice convert them from CSV.
enum class Maker { kBytes, kCalcXlsx, kCalcOds };

struct Fixture {
  const char* name;
  // Also the source of the test's name, so two fixtures must still differ once their punctuation
  // is turned into underscores.
  const char* file;
  Maker maker;
  std::string bytes;       // the file, or the UTF-8 CSV LibreOffice converts
  const char* facts;       // kind, encoding, delimiter as the summary line gives them
  const char* outcomes;    // every data row's, in order
  std::vector<std::string> members;  // NOM|PRENOM|NAISSANCE|CODE|PHONE of the new records, dump order
  const char* note;        // a note or a why that must be said, "" for none
};

// Shared by the XLSX and ODS fixtures, which therefore expect the same outcomes. The third data
// row repeats the member Init adds. The leading zeros of 01000 and 0612345678 survive the
// conversion only if those columns are loaded as text.
const std::string kTyped =
    "Nom,Prénom,Date de naissance,Code postal,Ville,Téléphone,E-mail\n"
    "DUPONT,Élodie,14/03/2012,01000,BOURG-EN-BRESSE,0612345678,elodie@exemple.fr\n"
    ",,,,,,\n"
    "BERNARD,Luc,02/11/1995,45200,MONTARGIS,0238000000,\n"
    "ZOLA,Émile,01/05/2010,20000,AJACCIO,0495000000,\n";

// Each row of a file needs its entry in the outcomes, while only created rows need one in the
// members. Values are expected as stored, not as typed: in the BOM file 1000 comes back as 01000,
// 612345678 as 0612345678 and 30/06/2001 as 2001-06-30. This list copies kTyped while it is being
// built, so kTyped must stay above it.
const std::vector<Fixture> kFixtures = {
    {"semicolon CSV in Windows-1252", "cp1252.csv", Maker::kBytes,
     "Nom;Pr\xe9nom;Date de naissance;Code postal;Ville;T\xe9l\xe9phone;E-mail\r\n"
     "DUPONT;\xc9lodie;14/03/2012;01000;BOURG-EN-BRESSE;06 12 34 56 78;elodie@exemple.fr\r\n"
     ";;;;;;\r\n"
     "BERNARD;Luc;02/11/1995;45200;MONTARGIS;;\r\n",
     "csv Windows-1252 ;", "created,empty,duplicate-skipped", {"DUPONT|Élodie|2012-03-14|01000|0612345678"},
     "PHONE : « 06 12 34 56 78 » écrit « 0612345678 »"},
    {"comma CSV in UTF-8 with a BOM", "bom.csv", Maker::kBytes,
     "\xEF\xBB\xBFNOM,Pr\xC3\xA9nom,N\xC3\xA9 le,CP,Commune,Portable,Courriel\r\n"
     "L\xC5\x92UVRE,Ga\xC3\xABlle,30/06/2001,1000,LYON,612345678,g@exemple.fr\r\n",
     "csv UTF-8 (BOM) ,", "created", {"LOEUVRE|Gaëlle|2001-06-30|01000|0612345678"}, "NOM : « Œ » devient « OE »"},
    {"quoted values with line breaks", "breaks.csv", Maker::kBytes,
     "Nom,Prénom,Date de naissance,Contacts\n"
     "\"MARTIN\",\"Jean\nPierre\",01/02/2003,\"Maman : 06 00 00 00 00\nPapa : 06 11 11 11 11\"\n"
     "\"O'NEIL, \"\"Junior\"\"\",Sam,,\n",
     "csv UTF-8 ,", "created,created", {"MARTIN|Jean Pierre|2003-02-01|null|null", "O'NEIL, \\\"Junior\\\"|Sam|null|null|null"},
     "PRENOM : retour à la ligne remplacé par un blanc"},
    {"dates in three forms, one not a date", "dates.csv", Maker::kBytes,
     "Nom\tPrénom\tNaissance\n"
     "ALPHA\tA\t14/03/2012\n"
     "BETA\tB\t2012-03-14\n"
     "GAMMA\tC\t14-03-12\n"
     "DELTA\tD\t31/02/2012\n",
     "csv UTF-8 tab", "created,created,created,refused",
     {"ALPHA|A|2012-03-14|null|null", "BETA|B|2012-03-14|null|null", "GAMMA|C|2012-03-14|null|null"},
     "NAISSANCE : « 31/02/2012 » n'est pas une date"},
    {"a text too long and a character the table cannot hold", "long.csv", Maker::kBytes,
     "Nom,Prénom\n" + std::string(120, 'X') + ",Long\nSOURIRE,Zo\xF0\x9F\x98\x80\n",
     "csv UTF-8 ,", "created,refused", {std::string(100, 'X') + "|Long|null|null|null"},
     "NOM : 120 caractères, les 100 premiers gardés"},
    {"an XLSX made by LibreOffice", "calc.xlsx", Maker::kCalcXlsx, kTyped, "xlsx", "created,empty,duplicate-skipped,created",
     {"DUPONT|Élodie|2012-03-14|01000|0612345678", "ZOLA|Émile|2010-05-01|20000|0495000000"}, ""},
    {"an ODS made by LibreOffice", "calc.ods", Maker::kCalcOds, kTyped, "ods", "created,empty,duplicate-skipped,created",
     {"DUPONT|Élodie|2012-03-14|01000|0612345678", "ZOLA|Émile|2010-05-01|20000|0495000000"}, ""},
};

// googletest builds a new object for each test, so each one has its own temporary folder with the
// table in data and the files to import beside it. Init is not run automatically; a test calls it
// first.
class ImportBase : public ::testing::Test {
 protected:
  std::string Data() const { return (dir_ / "data").string(); }
  // Creates the table and its one member through the program itself. A failed ASSERT leaves only
  // this function, not the test that called it. The data folder must not hold a table yet, so a
  // test that calls this twice removes the folder in between.
  void Init() {
    auto run = Admin({"init", "--data", Data()}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // No postal code is given, so CODE reads back as null. The duplicate test relies on that to
    // tell an updated record from an untouched one.
    auto add = Admin({"add", "--data", Data(), kExisting, "PRENOM=Luc", "NAISSANCE=02/11/1995"}, dir_.path());
    ASSERT_EQ(add.status, 0) << add.err;
  }
  // The fixture's file; empty when LibreOffice is needed and missing.
  std::filesystem::path Make(const Fixture& f) {
    // Binary mode keeps line ends, the BOM and Windows-1252 bytes exactly as the fixture spells
    // them. The unnamed stream is closed at the end of its statement, so the file is complete
    // before its path is returned.
    if (f.maker == Maker::kBytes) {
      std::ofstream(dir_ / f.file, std::ios::binary) << f.bytes;
      return dir_ / f.file;
    }
    // The empty path is a signal to the caller, which does the skipping: GTEST_SKIP returns from
    // the function it stands in and would not end the test from here.
    if (!Installed("soffice")) return {};
    // LibreOffice names its output after its input, so typed.csv becomes typed.xlsx or typed.ods.
    // The conversion gets a profile inside the temporary folder, which keeps it apart from the
    // user's own profile and from a LibreOffice already running, and timeout ends it if it hangs
    // for 240 seconds.
    std::ofstream(dir_ / "typed.csv", std::ios::binary) << f.bytes;
    // Columns: dates as DD/MM/YY (4), postal code and telephone as text (2).
    auto run = RunProgram("timeout", {"240", "soffice", "--headless",
                                      "-env:UserInstallation=file://" + (dir_ / "profile").string(),
                                      "--infilter=CSV:44,34,76,1,1/1/2/1/3/4/4/2/5/1/6/2/7/1,1036", "--convert-to",
                                      f.maker == Maker::kCalcXlsx ? "xlsx" : "ods", "--outdir", dir_.path().string(),
                                      (dir_ / "typed.csv").string()},
                          dir_ / "soffice.err");
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void. After a failed conversion the rename below throws if there is no output to move.
    EXPECT_EQ(run.status, 0) << run.err;
    std::filesystem::rename(dir_ / (f.maker == Maker::kCalcXlsx ? "typed.xlsx" : "typed.ods"), dir_ / f.file);
    return dir_ / f.file;
  }
  // Returns the members as NOM|PRENOM|NAISSANCE|CODE|PHONE in record order, which is the order the
  // rows were stored in. An empty vector means that no member other than BERNARD is in the table.
  std::vector<std::string> Members() {
    auto dump = Admin({"dump", "--data", Data(), "--record-order"}, dir_.path());
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::vector<std::string> rows;
    for (const std::string& line : Lines(dump.out)) {
      // Drops every BERNARD, not just the one from Init, so a duplicate that was added would go
      // unseen here. The test of the duplicate choices counts the dump lines itself for that
      // reason.
      if (Json(line, "NOM") == "BERNARD") continue;
      rows.push_back(Json(line, "NOM") + "|" + Json(line, "PRENOM") + "|" + Json(line, "NAISSANCE") + "|" +
                     Json(line, "CODE") + "|" + Json(line, "PHONE"));
    }
    return rows;
  }
  testing_support::TempDir dir_;
};

class ImportCommand : public ImportBase, public ::testing::WithParamInterface<Fixture> {};

// Runs the same file three times: dry, for real, and once more. The dry run has to come first,
// since only on the untouched table does an empty Members() show that it wrote nothing.
TEST_P(ImportCommand, EveryRowHasItsOutcomeAndEveryMemberReadsBack) {
  const Fixture& f = GetParam();
  Init();
  const std::filesystem::path file = Make(f);
  if (file.empty()) GTEST_SKIP() << "LibreOffice (soffice) is needed to make the fixture";
  auto dry = Admin({"import", "--data", Data(), file.string(), "--dry-run"}, dir_.path());
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(Members(), std::vector<std::string>{}) << "a dry run wrote";
  auto run = Admin({"import", "--data", Data(), file.string()}, dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // The output is a summary line, one line for each data row, then a line of totals. Two lines is
  // the least that front() and back() need to be different lines.
  ASSERT_GE(lines.size(), 2u) << run.out;
  const std::string& summary = lines.front();
  std::string facts = Json(summary, "kind");
  // A spreadsheet's summary has no encoding, so its facts stay at the kind alone, as in "xlsx". A
  // CSV gives three words, such as "csv Windows-1252 ;".
  if (!Json(summary, "encoding").empty()) facts += " " + Json(summary, "encoding") + " " + Json(summary, "delimiter");
  EXPECT_EQ(facts, f.facts);
  std::string outcomes;
  // Leaves out the summary at index 0 and the totals at the end. Six lines of output give the four
  // outcomes of a typed spreadsheet: created,empty,duplicate-skipped,created.
  for (size_t i = 1; i + 1 < lines.size(); ++i) outcomes += (outcomes.empty() ? "" : ",") + Json(lines[i], "outcome");
  EXPECT_EQ(outcomes, f.outcomes) << run.out;
  EXPECT_EQ(Members(), f.members);
  if (*f.note) {
    EXPECT_NE(run.out.find(f.note), std::string::npos) << run.out;
  }
  // The same file again: every member is now a duplicate, nothing is added.
  auto again = Admin({"import", "--data", Data(), file.string()}, dir_.path());
  ASSERT_EQ(again.status, 0) << again.err;
  // Json returns text for a number as well, hence the comparison with "0". The totals are on the
  // last line.
  EXPECT_EQ(Json(Lines(again.out).back(), "created"), "0");
  EXPECT_EQ(Members(), f.members);
}

// googletest accepts only letters, digits and underscores in a parameter's name, and wants each
// name once. cp1252.csv becomes cp1252_csv.
INSTANTIATE_TEST_SUITE_P(Fixtures, ImportCommand, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                           std::string name = info.param.file;
                           // The cast matters because isalnum is undefined for negative values,
                           // which a plain char can hold for a byte above 127.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

class ImportChoices : public ImportBase {};

// A duplicate of a member: skipped, the record updated with the file's values, or added.
TEST_F(ImportChoices, ADuplicateIsSkippedUpdatedOrAddedAsAsked) {
  struct Case {
    const char* choice;
    const char* outcome;
    const char* code;  // BERNARD's postal code afterwards
    // Dump lines expected afterwards. The table holds nobody but BERNARD in this test, so this is
    // the whole record count.
    size_t bernards;
  };
  // Skip leaves the one record without a code, update writes 45200 into it, and add stores a
  // second record while the first keeps its null.
  const Case kCases[] = {{"skip", "duplicate-skipped", "null", 1}, {"update", "updated", "45200", 1},
                         {"add", "duplicate-added", "null", 2}};
  for (const Case& c : kCases) {
    // Each choice starts from a new table. Otherwise the record updated or added by one case would
    // be what the next one is compared with.
    std::filesystem::remove_all(dir_ / "data");
    Init();
    // The row differs from the stored member in case and in the way the date is written: bernard,
    // LUC and 1995-11-02 against BERNARD, Luc and 02/11/1995. It must count as a duplicate all the
    // same.
    std::ofstream(dir_ / "dup.csv") << "Nom;Prénom;Naissance;CP\nbernard;LUC;1995-11-02;45200\n";
    auto run = Admin({"import", "--data", Data(), (dir_ / "dup.csv").string(), "--duplicates", c.choice}, dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Json(Lines(run.out)[1], "outcome"), c.outcome) << c.choice;
    auto dump = Admin({"dump", "--data", Data(), "--record-order"}, dir_.path());
    const std::vector<std::string> rows = Lines(dump.out);
    ASSERT_EQ(rows.size(), c.bernards) << c.choice;
    // In record order the first line is the member from Init, even when add has put another record
    // after it.
    EXPECT_EQ(Json(rows.front(), "CODE"), c.code) << c.choice;
  }
}

TEST_F(ImportChoices, MapPutsAColumnWhereTheHeaderDoesNotSay) {
  Init();
  // None of these headers leads to NOM, so without --map the import stops with status 2, the
  // status for bad usage.
  std::ofstream(dir_ / "map.csv") << "Famille,Portable perso,Divers\nDUPONT,0612345678,x\n";
  auto unmapped = Admin({"import", "--data", Data(), (dir_ / "map.csv").string()}, dir_.path());
  EXPECT_EQ(unmapped.status, 2);
  EXPECT_NE(unmapped.err.find("no column goes to NOM"), std::string::npos) << unmapped.err;
  // Shows that a column can be given by its header or by its position, 3 being Divers, and that
  // the field name may be in lower case.
  auto run = Admin({"import", "--data", Data(), (dir_ / "map.csv").string(), "--map", "Famille=NOM", "--map",
                    "Portable perso=phone", "--map", "3=-"},
                   dir_.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Exactly one member is expected, which also shows that the unmapped attempt above stored
  // nothing.
  EXPECT_EQ(Members(), std::vector<std::string>{"DUPONT|null|null|null|0612345678"});
  struct Refusal {
    std::vector<std::string> words;
    const char* message;
  };
  const Refusal kRefusals[] = {
      {{"--map", "Nope=NOM"}, "the file has no column \"Nope\""},
      {{"--map", "Famille=NOM", "--map", "Divers=NOM"}, "two columns go to NOM"},
      {{"--map", "Famille=IMAGEKAR"}, "IMAGEKAR (the photo) cannot be imported"},
      {{"--map", "Famille"}, "--map takes COLUMN=FIELD"},
      {{"--duplicates", "merge"}, "--duplicates takes skip, update or add"},
  };
  // Each message must name the faulty option itself. In the --duplicates case no column goes to
  // NOM either, yet the complaint has to be about merge.
  for (const Refusal& r : kRefusals) {
    std::vector<std::string> args = {"import", "--data", Data(), (dir_ / "map.csv").string()};
    args.insert(args.end(), r.words.begin(), r.words.end());
    auto refused = Admin(args, dir_.path());
    EXPECT_EQ(refused.status, 2) << r.message;
    EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
  }
}

// Files that are not what they claim: a clear error, nothing written.
TEST_F(ImportChoices, DamagedFilesAreRefusedWithoutWritingAnything) {
  Init();
  struct Bad {
    const char* file;
    std::string bytes;
    const char* message;
  };
  // The explicit lengths matter where the bytes hold a NUL: built from a plain literal, the UTF-16
  // sample would end after its N instead of having 6 bytes.
  const Bad kBad[] = {
      {"cut.xlsx", std::string("PK\x03\x04", 4) + "garbage", "not a zip file that can be read"},
      {"old.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(100, '\0'), "old Excel file"},
      {"open.csv", "Nom,Prénom\n\"DUPONT,Jean\n", "never closed"},
      {"utf16.csv", std::string("N\0o\0m\0", 6), "NUL bytes"},
  };
  for (const Bad& b : kBad) {
    std::ofstream(dir_ / b.file, std::ios::binary) << b.bytes;
    auto run = Admin({"import", "--data", Data(), (dir_ / b.file).string()}, dir_.path());
    // Status 3 is for a file that cannot be used, as opposed to 2 for a wrong command line.
    EXPECT_EQ(run.status, 3) << b.file;
    EXPECT_NE(run.err.find(b.message), std::string::npos) << run.err;
  }
  // One look after all the files is enough, because they were all run against the same table.
  EXPECT_EQ(Members(), std::vector<std::string>{});
}

// kill -9 at points spread over an import of 1,000 rows: the table passes check, and the next
// import says which rows the interrupted one had stored, stores the others, and leaves each
// member there once.
TEST_F(ImportChoices, AKilledImportIsReportedRowByRowAndCompletedByTheNext) {
  Init();
  {
    std::ofstream csv(dir_ / "thousand.csv");
    csv << "Nom,Prénom,Date de naissance,Code postal\n";
    // Every surname is different, so no row is a duplicate of another. The day stays between 1 and
    // 28 and is always a real date in March: row 30 gives 1 + 2, the 3rd.
    for (int i = 0; i < 1000; ++i) csv << "NOM" << i << ",P" << i << "," << 1 + i % 28 << "/03/2001,45200\n";
  }
  // A copy of the table before the import, from which every kill starts again. It holds BERNARD,
  // whom Members() leaves out.
  std::filesystem::copy(dir_ / "data", dir_ / "empty", std::filesystem::copy_options::recursive);
  const std::string counted = (dir_ / "count").string();
  // This run completes normally. It is made with a fault setting only to have the write, resize
  // and sync operations counted in the report file, so that the kill points can be placed within
  // them.
  auto full = Admin({"import", "--data", Data(), (dir_ / "thousand.csv").string()}, dir_.path(),
                    {"TATAMIX_FAULT=at=0,action=fail,ops=write+setsize+sync,report=" + counted});
  ASSERT_EQ(full.status, 0) << full.err;
  const uint64_t writes = std::stoull(ReadAll(counted));
  ASSERT_GT(writes, 1000u);
  // One point near the start, one a third of the way and one just before the end. With 3000
  // operations these would be 3, 1000 and 2995.
  for (uint64_t at : {uint64_t{3}, writes / 3, writes - 5}) {
    std::filesystem::remove_all(dir_ / "data");
    std::filesystem::copy(dir_ / "empty", dir_ / "data", std::filesystem::copy_options::recursive);
    auto killed = Admin({"import", "--data", Data(), (dir_ / "thousand.csv").string()}, dir_.path(),
                        {"TATAMIX_FAULT=at=" + std::to_string(at) + ",action=exit-torn,ops=write+setsize+sync"});
    // Status 86 shows that the fault was reached. An import that ran to its end would return 0 and
    // prove nothing about recovery.
    ASSERT_EQ(killed.status, 86) << at;
    // Right after the kill, check passes, or finds the index page the kill tore, which
    // reindex mends (as for any append the engine makes).
    auto check = Admin({"check", "--data", Data()}, dir_.path());
    if (check.status != 0) {
      EXPECT_EQ(check.status, 1) << check.err;
      ASSERT_EQ(Admin({"reindex", "--data", Data()}, dir_.path()).status, 0) << at;
      check = Admin({"check", "--data", Data()}, dir_.path());
      EXPECT_EQ(check.status, 0) << at << ": " << check.out;
    }
    const size_t before = Members().size();
    // A dry run reports on the interrupted import without completing it, so the count can be
    // compared with the table as the kill left it.
    auto report = Admin({"import", "--data", Data(), (dir_ / "thousand.csv").string(), "--dry-run"}, dir_.path());
    ASSERT_EQ(report.status, 0) << report.err;
    size_t stored = 0;
    // The comparison is added as 0 or 1, which counts the rows marked as interrupted.
    for (const std::string& line : Lines(report.out)) stored += line.find("\"interrupted\":true") != std::string::npos;
    // Both states are allowed, depending on how early the kill came. What must not happen is
    // stored rows with no journal to tell of them.
    const bool journal = std::filesystem::exists(dir_ / "data" / "Import.jnl");
    if (journal) {
      EXPECT_EQ(stored, before) << at << ": the report names every stored row and only those";
    } else {
      EXPECT_EQ(before, 0u) << at << ": without a journal nothing may be stored";
    }
    auto resumed = Admin({"import", "--data", Data(), (dir_ / "thousand.csv").string()}, dir_.path());
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    // Fewer than 1000 would mean rows lost, more would mean rows stored twice.
    EXPECT_EQ(Members().size(), 1000u) << at;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "Import.jnl"));
    EXPECT_EQ(Admin({"check", "--data", Data()}, dir_.path()).status, 0) << at;
  }
}

// A journal left for a table that was emptied or restored since is not applied to it.
TEST_F(ImportChoices, AJournalLeftForAnotherTableIsNotApplied) {
  Init();
  {
    std::ofstream csv(dir_ / "ten.csv");
    csv << "Nom\n";
    for (int i = 0; i < 10; ++i) csv << "NOM" << i << "\n";
  }
  // The file option limits the count to operations on the table file, so the kill comes at the
  // twelfth of those, when the journal is already there.
  auto killed = Admin({"import", "--data", Data(), (dir_ / "ten.csv").string()}, dir_.path(),
                      {"TATAMIX_FAULT=at=12,action=exit-after,ops=write+setsize+sync,file=Tatamix.dbf"});
  ASSERT_EQ(killed.status, 86);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "data" / "Import.jnl"));
  // The journal has to be read before the folder is removed, as it lies inside it.
  const std::string journal = ReadAll(dir_ / "data" / "Import.jnl");
  std::filesystem::remove_all(dir_ / "data");
  // Calls init directly, not Init(), so the new table has no member at all. The old journal put
  // beside it then speaks of rows this table never held.
  ASSERT_EQ(Admin({"init", "--data", Data()}, dir_.path()).status, 0);
  std::ofstream(dir_ / "data" / "Import.jnl") << journal;
  auto run = Admin({"import", "--data", Data(), (dir_ / "ten.csv").string()}, dir_.path());
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("emptied or restored"), std::string::npos) << run.err;
  EXPECT_EQ(Members(), std::vector<std::string>{});
}

}  // namespace
