// Damaged member tables, each made by patching bytes of a small generated one: dump, export
// and the printed list stop with an error naming the file and the damage instead of listing
// fewer members, check reports it, and reindex repairs what lies in the index.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
using admin_test::Lines;

// The expected texts below depend on this count: cutting to 35 records leaves entries for records
// 36 to 40 dangling, and the memo file's 76 blocks come from these demo members. Changing it means
// working those numbers out again.
constexpr int kMembers = 40;

// Binary mode keeps every byte as it is, which the patch offsets and the byte-for-byte comparisons
// need. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next command opens it.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
// Goes from the highest byte down, so bytes 80 02 with width 2 give 2 * 256 + 128 = 640. The
// unsigned cast keeps bytes from 80h up from turning negative. The string must hold width bytes
// from at.
uint32_t LE(const std::string& s, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}
// Overwrites in place and never lengthens the string. Bytes of v above the width are dropped: 640
// with width 2 is written as 80 02.
void PutLE(std::string& s, size_t at, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The three files of the member table, as bytes to patch.
struct Files {
  std::string dbf, dbt, mdx;
  // Read from the bytes on each call, so a damage that patches the header length also moves every
  // offset computed afterwards.
  size_t HeaderSize() const { return LE(dbf, 8, 2); }
  size_t RecordSize() const { return LE(dbf, 10, 2); }
  // Descriptors are 32 bytes each, from byte 32 up to a carriage return. The name is compared
  // together with its closing zero, so NOM does not match a longer name that starts with it. 0
  // means not found, since no descriptor can start there.
  size_t Descriptor(const std::string& name) const {
    for (size_t d = 32; dbf[d] != '\r'; d += 32)
      if (dbf.compare(d, name.size() + 1, name + '\0') == 0) return d;
    return 0;
  }
  // Offset of a field within the record.
  size_t FieldOffset(const std::string& name) const {
    // Byte 0 of a record is the deletion mark, so the first field starts at 1.
    size_t offset = 1;
    // Adds up the lengths of the fields before this one. A character field keeps the high byte of
    // its length in byte 17: 44 and 1 there make 44 + 256 = 300 bytes. The field must exist, as
    // the loop ends only at its descriptor.
    for (size_t d = 32; d != Descriptor(name); d += 32)
      offset += static_cast<unsigned char>(dbf[d + 16]) + (dbf[d + 11] == 'C' ? 256 * dbf[d + 17] : 0);
    return offset;
  }
  // Record numbers count from 1, so record 1 begins right at the end of the header.
  size_t Reference(int recNo, const std::string& field) const {
    return HeaderSize() + static_cast<size_t>(recNo - 1) * RecordSize() + FieldOffset(field);
  }
  // A memo reference is the block number as ten digits of text. stoul throws on a blank one, so
  // the record asked for must have a memo in that field.
  uint32_t Block(int recNo, const std::string& field) const {
    return static_cast<uint32_t>(std::stoul(dbf.substr(Reference(recNo, field), 10)));
  }
  // Tag NOM's header (the first tag entry names its block).
  size_t TagHeader() const { return LE(mdx, 544, 4) * 512; }
};

// One damage and what the commands must say about it. The two flags choose which branches of the
// test apply.
struct Case {
  const char* what;
  // Patches the copy it is handed; the test writes the result to disk afterwards.
  std::function<void(Files&)> damage;
  std::string checkSays;   // a line of check's report
  std::string listingSays; // what dump and export say; empty when they still list every member
  bool indexDamage;        // reindex repairs it
  bool exportRebuilds = false;  // opening the export view adds a missing tag, as the program's views do
};

// The sound table is generated once for the whole suite and only read after that. Each test
// patches a copy in memory and writes it to a folder of its own, so no damage reaches another
// test.
class DamagedTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sound_ = new testing_support::TempDir;
    auto run = Admin({"init", "--data", (*sound_ / "data").string(), "--demo", std::to_string(kMembers)}, sound_->path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  static void TearDownTestSuite() {
    delete sound_;
    sound_ = nullptr;
  }
  static Files Sound() {
    const auto folder = *sound_ / "data";
    return {ReadAll(folder / "Tatamix.dbf"), ReadAll(folder / "Tatamix.dbt"), ReadAll(folder / "Tatamix.mdx")};
  }
  // Replaces all three files, so nothing an earlier case's reindex or export wrote is left when
  // the same test goes on to the next case.
  void Write(const Files& f) {
    std::filesystem::create_directories(Folder());
    WriteAll(Folder() / "Tatamix.dbf", f.dbf);
    WriteAll(Folder() / "Tatamix.dbt", f.dbt);
    WriteAll(Folder() / "Tatamix.mdx", f.mdx);
  }
  std::filesystem::path Folder() const { return dir_ / "data"; }
  admin_test::Run Run(const std::vector<std::string>& args) const { return Admin(args, dir_.path()); }

  static testing_support::TempDir* sound_;
  testing_support::TempDir dir_;
};
testing_support::TempDir* DamagedTable::sound_ = nullptr;

// The figures in the messages follow from the generated table. For instance, 29 descriptors end at
// 32 + 29 * 32 = 960, where the terminator is put, so the header should be 961 bytes long and 6 of
// the 35 fields are gone. PRENOM cut to 90 bytes leaves the fields 10 short of the 1898-byte
// record.
const Case kCases[] = {
    // The index.
    {"dangling entries: a table cut after a crash",
     [](Files& f) {
       // Keeps 35 whole records, then adds the end mark and the matching count. The table agrees
       // with itself again, and only the index still knows records 36 to 40.
       f.dbf.resize(f.HeaderSize() + 35 * f.RecordSize());
       f.dbf += '\x1A';
       PutLE(f.dbf, 4, 35, 4);
     },
     "Tatamix.mdx: Tag NOM: an entry points to record 36, outside the 35 records of the table",
     "outside the 35 records of the table", true},
    {"index cut short: the root past the end",
     [](Files& f) { f.mdx.resize(f.mdx.size() - 2048); },
     "Tatamix.mdx: Index file \"Tatamix.mdx\" is damaged: page", "lies past the end of the file", true},
    {"tag NOM without an expression", [](Files& f) { f.mdx.replace(f.TagHeader() + 24, 3, 3, '\0'); },
     "Tatamix.mdx: tag NOM has the key expression \"\", not NOM", "tag NOM has the key expression", true},
    {"tag NOM on another expression", [](Files& f) { f.mdx.replace(f.TagHeader() + 24, 7, "PRENOM", 7); },
     "Tatamix.mdx: tag NOM has the key expression \"PRENOM\", not NOM", "tag NOM has the key expression", true},
    {"tag NOM marked unique",
     [](Files& f) {
       // The tag header records uniqueness in two places, bit 64 of byte 8 and byte 23. The OR
       // leaves the other bits of byte 8 as they were.
       f.mdx[f.TagHeader() + 8] = static_cast<char>(f.mdx[f.TagHeader() + 8] | 64);
       f.mdx[f.TagHeader() + 23] = 1;
     },
     "Tatamix.mdx: tag NOM is marked unique", "tag NOM is marked unique", true},
    {"fuzzed tag: key type FFh, key length 8",
     [](Files& f) {
       f.mdx[f.TagHeader() + 9] = '\xFF';
       PutLE(f.mdx, f.TagHeader() + 12, 8, 2);
       // The tag's entry in the tag table, at 512 + 32, has its own copy of the key type, so both
       // places give FFh, reported as 255.
       f.mdx[512 + 32 + 20] = '\xFF';
     },
     "Tatamix.mdx: Index file \"Tatamix.mdx\" is damaged: a tag header gives the key type 255", "key type 255", true},
    {"tag NOM missing", [](Files& f) { PutLE(f.mdx, 28, 0, 2); }, "Tatamix.mdx: tag NOM is missing",
     "tag NOM is missing", true, true},
    // The memo file.
    {"memo header's next free block inside used blocks", [](Files& f) { PutLE(f.dbt, 0, 1, 4); },
     "Tatamix.dbt: the header's next free block 1 lies inside values in use", "", false},
    {"memo block length not the file's", [](Files& f) { PutLE(f.dbt, 20, 128, 2); },
     "Tatamix.dbt: its header gives blocks of 128 bytes, but its values lie at blocks of 512 bytes",
     "with the header's block length of 128 bytes", false},
    {"memo length reaching into the next value",
     [](Files& f) {
       size_t at = 512 * f.Block(1, "CONTACTS");
       // The length stands 4 bytes into the value. 1024 more bytes are two more blocks, so a value
       // of 300 bytes in one block now claims 1324 bytes in three and runs over what follows.
       PutLE(f.dbt, at + 4, LE(f.dbt, at + 4, 4) + 1024, 4);
     },
     "inside the memo of record 1 field CONTACTS", "", false},
    {"memo signature damaged", [](Files& f) { f.dbt[512 * f.Block(2, "CONTACTS")] = 'x'; },
     "Tatamix.dbf: record 2 field CONTACTS: memo block", "", false},
    {"memo reference into another value",
     [](Files& f) {
       // The first value of two blocks or more, and record 1's CONTACTS pointing at its second.
       size_t block = 1;
       while (LE(f.dbt, block * 512 + 4, 4) <= 512) block += (LE(f.dbt, block * 512 + 4, 4) + 511) / 512;
       // The loop steps from value to value, rounding each length up to whole blocks, and stops at
       // the first one longer than 512 bytes. Its second block, block + 1, holds the middle of a
       // value and not a start. The number is padded with zeros to the ten digits of a reference:
       // 2 becomes 0000000002.
       f.dbf.replace(f.Reference(1, "CONTACTS"), 10, std::string(10 - std::to_string(block + 1).size(), '0') +
                                                          std::to_string(block + 1));
     },
     "Tatamix.dbf: record 1 field CONTACTS: memo block", "", false},
    {"cross-linked memos",
     [](Files& f) { f.dbf.replace(f.Reference(3, "CONTACTS"), 10, f.dbf.substr(f.Reference(2, "CONTACTS"), 10)); },
     "Tatamix.dbt: the memo of record 3 field CONTACTS shares block", "", false},
    // The table's fields.
    // The engine abandons such a table without an error: every command must still say why.
    {"a header length of 0", [](Files& f) { PutLE(f.dbf, 8, 0, 2); },
     "Tatamix.dbf: not a usable table", "its header gives a header length of 0", false},
    {"a record length of 0", [](Files& f) { PutLE(f.dbf, 10, 0, 2); },
     "Tatamix.dbf: not a usable table", "its header gives a record length of 0", false},
    {"a descriptor terminator that cuts six fields", [](Files& f) { f.dbf[32 + 29 * 32] = '\r'; },
     "Tatamix.dbf: field CATEGORIE is missing", "29 field descriptors end (byte 961)", false},
    {"field sizes that do not add up to the record size", [](Files& f) { f.dbf[f.Descriptor("PRENOM") + 16] = 90; },
     "Tatamix.dbf: its 35 fields fill 1888 bytes of records of 1898 bytes", "fill 1888 bytes", false},
    {"a changed type letter", [](Files& f) { f.dbf[f.Descriptor("SAISON") + 11] = 'N'; },
     "Tatamix.dbf: field SAISON has type N, not C", "SAISON", false},
    {"duplicate field names", [](Files& f) { f.dbf.replace(f.Descriptor("PRENOM"), 7, "NOM\0\0\0\0", 7); },
     "Tatamix.dbf: field 2 repeats the name NOM", "PRENOM", false},
};

// Each case goes through check, dump, export and print on the same damaged files, and index damage
// then through reindex and a second check. The order matters, because export may itself add a
// missing tag.
TEST_F(DamagedTable, EveryDamageIsReportedAndWhatLiesInTheIndexIsRebuilt) {
  const Files sound = Sound();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Files f = sound;
    c.damage(f);
    Write(f);

    auto check = Run({"check", "--data", Folder().string()});
    // Status 1 is check's answer when it finds damage; a command that refuses the table ends with
    // 3.
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.out.find(c.checkSays), std::string::npos) << check.out;
    EXPECT_TRUE(ReadAll(Folder() / "Tatamix.mdx") == f.mdx);  // check changes nothing

    // Has to run before the export: with tag NOM missing, the export adds the tag to the index
    // file, and dump would no longer find it missing.
    auto dump = Run({"dump", "--data", Folder().string()});
    if (!c.listingSays.empty()) {
      EXPECT_EQ(dump.status, 3);
      EXPECT_TRUE(dump.out.empty());  // nothing rather than fewer members
      EXPECT_NE(dump.err.find(c.listingSays), std::string::npos) << dump.err;
    }
    auto exported = Run({"export", "csv", "--data", Folder().string(), "--out", (dir_ / "list.csv").string()});
    if (c.listingSays.empty() || c.exportRebuilds) {
      EXPECT_EQ(exported.status, 0) << exported.err;
      // The count comes from the patched header, so every member the table claims must be in the
      // export, damaged memos or not.
      EXPECT_NE(exported.out.find("\"records\":" + std::to_string(LE(f.dbf, 4, 4))), std::string::npos) << exported.out;
    } else {
      EXPECT_EQ(exported.status, 3);
      EXPECT_NE(exported.err.find(c.listingSays), std::string::npos) << exported.err;
      // A refused export must not leave a partial list behind.
      EXPECT_FALSE(std::filesystem::exists(dir_ / "list.csv"));
    }
    // Cleared for the next case, whose check that no list was written would otherwise find this
    // one. Removing a file that is not there is no error.
    std::filesystem::remove(dir_ / "list.csv");
    // The printed list walks the same view as the export and stops where it stops.
    auto printed =
        Run({"print", "--report", "list", "--data", Folder().string(), "--pdf", (dir_ / "list.pdf").string()});
    if (printed.err.find("unknown command") == std::string::npos) {  // built with the GUI
      // Compared with the export's status and not a fixed one, so the same line serves the cases
      // that list and those that stop.
      EXPECT_EQ(printed.status, exported.status) << printed.err;
      if (exported.status != 0) {
        EXPECT_NE(printed.err.find(c.listingSays), std::string::npos) << printed.err;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "list.pdf"));
      }
    }
    std::filesystem::remove(dir_ / "list.pdf");
    // Reindex rebuilds the index alone, so memo and field damage ends here.
    if (!c.indexDamage) continue;
    EXPECT_NE(dump.err.find("Tatamix.mdx"), std::string::npos) << dump.err;
    auto reindex = Run({"reindex", "--data", Folder().string()});
    ASSERT_EQ(reindex.status, 0) << reindex.err;
    auto again = Run({"check", "--data", Folder().string()});
    EXPECT_EQ(again.status, 0) << again.out;
    // The rebuilt index must cover the records the table has now: 35 for the cut table, 40 for the
    // others. Dump prints one line for each member.
    const int members = static_cast<int>(LE(f.dbf, 4, 4));
    EXPECT_EQ(Lines(Run({"dump", "--data", Folder().string()}).out).size(), static_cast<size_t>(members));
  }
}

// The add has to read the index before it writes. If it appended the record first, the table would
// hold a member the index does not list, and the comparison of the .dbf would fail.
TEST_F(DamagedTable, AnIndexCutShortStopsAnAddBeforeItWritesAnything) {
  Files f = Sound();
  f.mdx.resize(f.mdx.size() - 2048);
  Write(f);
  auto add = Run({"add", "--data", Folder().string(), "NOM=AJOUT"});
  EXPECT_EQ(add.status, 3);
  EXPECT_NE(add.err.find("Tatamix.mdx"), std::string::npos) << add.err;
  EXPECT_TRUE(ReadAll(Folder() / "Tatamix.dbf") == f.dbf);
  EXPECT_TRUE(ReadAll(Folder() / "Tatamix.mdx") == f.mdx);
}

// Before, the next value went to block 1, over other members' memos and photos.
TEST_F(DamagedTable, AMemoHeaderPointingInsideUsedBlocksNeverLetsAnAddOverwriteThem) {
  Files f = Sound();
  PutLE(f.dbt, 0, 1, 4);
  Write(f);
  const auto before = Lines(Run({"dump", "--data", Folder().string()}).out);
  // 700 characters and the value's 8-byte header make 708 bytes, so the memo needs two blocks of
  // 512.
  auto add = Run({"add", "--data", Folder().string(), "NOM=AJOUT", "CONTACTS=" + std::string(700, 'c')});
  ASSERT_EQ(add.status, 0) << add.err;
  auto after = Lines(Run({"dump", "--data", Folder().string()}).out);
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_NE(after[0].find("\"NOM\":\"AJOUT\""), std::string::npos);  // sorts first
  // With the new member taken out, the lines of all the others must be the same as before the add.
  after.erase(after.begin());
  EXPECT_EQ(after, before);
  // The new value goes after the last block and the header is put right: a file of 76 blocks gives
  // 76 + 2 = 78 as the next free block.
  EXPECT_EQ(LE(ReadAll(Folder() / "Tatamix.dbt"), 0, 4), f.dbt.size() / 512 + 2);
}

// Damage to the table's structure, which no index rebuild mends: every command but check
// refuses the table with the file and the reason, and writes nothing; check reports it.
struct StructureCase {
  const char* what;
  std::function<void(Files&)> damage;
  // Looked for as it stands in check's report, and after "is damaged: " in the error of the other
  // commands.
  std::string reason;
};

// The reasons hold figures of the generated table: 35 descriptors end at 32 + 35 * 32 + 1 = 1153,
// and half of the memo file's 76 blocks is 38. A change to the demo members can alter the memo
// figures.
const StructureCase kStructureCases[] = {
    {"no language driver in a dBase IV table with memos", [](Files& f) { f.dbf[29] = 0; },
     "Tatamix.dbf: version byte 8Bh (dBase IV with memos) but no language driver"},
    {"a header length 32 bytes past the descriptors", [](Files& f) { PutLE(f.dbf, 8, LE(f.dbf, 8, 2) + 32, 2); },
     "Tatamix.dbf: its header length of 1185 bytes is not where its 35 field descriptors end (byte 1153)"},
    {"memo blocks of 128 bytes in the header", [](Files& f) { PutLE(f.dbt, 20, 128, 2); },
     "Tatamix.dbt: 43 of the first 55 memo references find no value at their block"},
    {"memo block length 0 (a dBase III memo header)", [](Files& f) { PutLE(f.dbt, 20, 0, 2); },
     "Tatamix.dbt: its header gives a block length of 0, a dBase III memo header under a dBase IV table"},
    {"memo block length 100", [](Files& f) { PutLE(f.dbt, 20, 100, 2); },
     "Tatamix.dbt: its header gives a block length of 100 bytes, not a multiple of 128"},
    {"memo file cut short", [](Files& f) { f.dbt.resize(f.dbt.size() / 2); },
     "Tatamix.dbt: its header's next free block 76 lies past its end (38 blocks of 512 bytes)"},
    {"memo file shorter than its header", [](Files& f) { f.dbt.resize(300); },
     "Tatamix.dbt: it holds 300 bytes, less than its 512-byte header"},
};

TEST_F(DamagedTable, ADamagedStructureIsRefusedByEveryCommandWithItsReasonAndNothingIsWritten) {
  const Files sound = Sound();
  // Stops at once if the demo data has changed size, before the block counts in the reasons fail
  // one by one with less to go on.
  ASSERT_EQ(sound.dbt.size(), 76u * 512);  // the sizes the reasons give
  for (const StructureCase& c : kStructureCases) {
    SCOPED_TRACE(c.what);
    Files f = sound;
    c.damage(f);
    Write(f);
    const std::string data = Folder().string();
    auto check = Run({"check", "--data", data});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_NE(check.out.find(c.reason), std::string::npos) << check.out;
    // Commands that only read and commands that write, with the table named by folder and by file.
    // They run one after another on the same files, so the comparison after the loop covers them
    // all together.
    const std::vector<std::vector<std::string>> commands = {
        {"dump", "--data", data},
        {"dump", "--record-order", "--data", data},
        {"dump", "--table", (Folder() / "Tatamix.dbf").string()},
        {"add", "--data", data, "NOM=AJOUT", "CONTACTS=" + std::string(700, 'c')},
        {"export", "csv", "--data", data, "--out", (dir_ / "list.csv").string()},
        {"info", (Folder() / "Tatamix.dbf").string()},
        {"reindex", "--data", data},
        {"print", "--report", "list", "--data", data, "--pdf", (dir_ / "list.pdf").string()},
    };
    for (const auto& command : commands) {
      // The second word tells the dump variants apart in a failure, as in "dump --record-order".
      SCOPED_TRACE(command[0] + " " + command[1]);
      auto run = Run(command);
      if (run.err.find("unknown command") != std::string::npos) continue;  // print, built without the GUI
      EXPECT_EQ(run.status, 3) << run.err;
      // On failure only the first 300 characters are shown, enough to see what a command listed.
      EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 300);
      EXPECT_NE(run.err.find("is damaged: " + c.reason), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "list.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "list.pdf"));
    EXPECT_TRUE(ReadAll(Folder() / "Tatamix.dbf") == f.dbf);
    EXPECT_TRUE(ReadAll(Folder() / "Tatamix.dbt") == f.dbt);
    EXPECT_TRUE(ReadAll(Folder() / "Tatamix.mdx") == f.mdx);
  }
}

// A table cut short keeps index entries past its end: an add would give one of them the new
// member, and the header's count is left for the user to see in check.
TEST_F(DamagedTable, ATableCutShortStopsAnAddBeforeItWritesAnything) {
  Files f = Sound();
  // Leaves 30 whole records and 700 of the 1898 bytes of record 31. The header still counts 40, so
  // the 30 in the expected message comes from the file's length.
  f.dbf.resize(f.HeaderSize() + 30 * f.RecordSize() + 700);
  Write(f);
  auto add = Run({"add", "--data", Folder().string(), "NOM=AJOUT"});
  EXPECT_EQ(add.status, 3);
  EXPECT_NE(add.err.find("outside the 30 records of the table"), std::string::npos) << add.err;
  // The message must also tell the user that the member was not saved; the comparisons below
  // confirm it on disk.
  EXPECT_NE(add.err.find("nothing was added"), std::string::npos) << add.err;
  EXPECT_TRUE(ReadAll(Folder() / "Tatamix.dbf") == f.dbf);
  EXPECT_TRUE(ReadAll(Folder() / "Tatamix.mdx") == f.mdx);
}

// The same patch makes dump refuse the data folder, where field 2 must be PRENOM. A table named
// with --table is listed with whatever fields it has, and the second NOM comes out as NOM2.
TEST_F(DamagedTable, DumpKeepsRepeatedFieldNamesApartInATableOutsideTheDataFolder) {
  Files f = Sound();
  // Covers all of PRENOM and its closing zero. The length 7 is given because the literal contains
  // zeros, at which a plain C string would end.
  f.dbf.replace(f.Descriptor("PRENOM"), 7, "NOM\0\0\0\0", 7);
  Write(f);
  auto dump = Run({"dump", "--table", (Folder() / "Tatamix.dbf").string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const std::string first = Lines(dump.out).at(0);
  // The closing quote and colon keep this search from being met by NOM2.
  EXPECT_NE(first.find("\"NOM\":"), std::string::npos);
  EXPECT_NE(first.find("\"NOM2\":"), std::string::npos) << first;
}

}  // namespace
