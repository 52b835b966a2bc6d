// The member table's index at start-up: a damaged one is reported and rebuilt when the user
// agrees (start-up ends with the damage when not); one that another program left behind the
// records (Perl XBase appending and editing a member) is rebuilt at once and the status text
// says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/status_bar.h"
#include "main_window_start.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/scripted_dialogs.h"

namespace app {

using support::Find;
namespace {

// Read in binary so that contents compare byte for byte. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Deliberately out of alphabetical order, so a list that comes out sorted must have followed the
// index and not the order of the records.
const std::vector<std::string> kSurnames = {"MARTIN", "BERNARD", "THOMAS", "PETIT",  "ROBERT", "RICHARD", "DURAND",
                                            "DUBOIS", "MOREAU",  "LAURENT", "SIMON", "MICHEL", "LEFEBVRE"};

class IndexAtStartTest : public ::testing::Test {
 protected:
  IndexAtStartTest() {
    CreateStartUpTables(dir.path());
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, dir.path());
    view.Open();
    for (const std::string& nom : kSurnames) {
      view.Append();
      view.FieldByName("NOM").SetText(nom);
      view.FieldByName("PRENOM").SetText("Claude");
      view.Post();
    }
    // Closed before the tests touch the files, so that what they read, cut and rewrite is
    // complete.
    view.Close();
  }
  // Closes the windows while the folder, the dialogs and the error handler they work with still
  // exist.
  ~IndexAtStartTest() override { windows.reset(); }

  std::filesystem::path Table() const { return dir / members::kMemberTableFile; }
  std::filesystem::path Mdx() const { return dir / members::kMemberIndexFile; }

  // The surnames the main view lists, in its order.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    // Needs a started main window. The walk moves its current record and ends by going back to the
    // first.
    dbf::DbfDataset& view = form->Dbf1();
    for (view.First(); !view.Eof(); view.Next()) names.push_back(view.FieldByName("NOM").AsString());
    view.First();
    return names;
  }

  testing_support::TempDir dir;
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors{dialogs};
  std::unique_ptr<Windows> windows;
  // Set by StartMainWindow and used only while windows is held; after windows.reset() it must be
  // set again before use.
  MainWindow* form = nullptr;
};

// The surnames are plain capitals, so sorting by bytes gives the order expected of the index.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The root is the last page written: cutting it off hid every member before.
void CutTheRoot(const std::filesystem::path& mdx) {
  std::filesystem::resize_file(mdx, std::filesystem::file_size(mdx) - 1024);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next step reads them.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(IndexAtStartTest, ADamagedIndexIsReportedAndRebuiltWhenTheUserAgrees) {
  const std::string soundTable = ReadFile(Table()), soundIndex = ReadFile(Mdx());
  auto tagHeader = [](const std::string& mdx) {
    return 512 * static_cast<size_t>(static_cast<unsigned char>(mdx[544]) | static_cast<unsigned char>(mdx[545]) << 8);
  };
  struct Damage {
    const char* what;
    std::function<void(std::string& dbf, std::string& mdx)> apply;
    size_t members;  // what the table still holds
  };
  const Damage damages[] = {
      {"the root cut off", [](std::string&, std::string& mdx) { mdx.resize(mdx.size() - 1024); }, kSurnames.size()},
      {"tag NOM without an expression",
       [&](std::string&, std::string& mdx) { mdx.replace(tagHeader(mdx) + 24, 3, 3, '\0'); }, kSurnames.size()},
      {"tag NOM marked unique",
       [&](std::string&, std::string& mdx) {
         mdx[tagHeader(mdx) + 8] = static_cast<char>(mdx[tagHeader(mdx) + 8] | 64);
         mdx[tagHeader(mdx) + 23] = 1;
       },
       kSurnames.size()},
      {"entries past a table cut after a crash",
       [](std::string& dbf, std::string&) {
         size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
         size_t record = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
         dbf.resize(header + 10 * record);
         dbf += '\x1A';
         dbf[4] = 10;
       },
       10},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string table = soundTable, index = soundIndex;
    d.apply(table, index);
    WriteFile(Table(), table);
    WriteFile(Mdx(), index);
    dialogs.Clear();
    dialogs.AnswerNext(true);
    StartMainWindow(dialogs, errors, dir.path(), windows, form);

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    const QString question = dialogs.boxes()[0].text;
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Question);
    EXPECT_TRUE(question.startsWith(QString::fromUtf8("L' index des adhérents est endommagé :\n"))) << question.toStdString();
    EXPECT_TRUE(question.contains("Tatamix.mdx")) << question.toStdString();
    EXPECT_TRUE(question.endsWith("Voulez-vous le reconstruire ?"));
    EXPECT_EQ(Listed(), Sorted({kSurnames.begin(), kSurnames.begin() + static_cast<long>(d.members)}));
    EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->text(), QString::fromUtf8(" Index des adhérents reconstruit"));
    windows.reset();
  }
}

TEST_F(IndexAtStartTest, DecliningTheRebuildEndsStartUpWithTheDamageAndChangesNothing) {
  CutTheRoot(Mdx());
  const std::string table = ReadFile(Table()), index = ReadFile(Mdx());
  dialogs.AnswerNext(false);
  EXPECT_EQ(StartUp(dialogs, errors, LauncherOptions(dir.path())), nullptr);

  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_EQ(dialogs.boxes()[1].kind, ui::BoxKind::Failure);
  EXPECT_TRUE(dialogs.boxes()[1].text.contains("Index file \"Tatamix.mdx\" is damaged: page"))
      << dialogs.boxes()[1].text.toStdString();
  EXPECT_TRUE(ReadFile(Table()) == table);
  EXPECT_TRUE(ReadFile(Mdx()) == index);
}

// A cut table keeps its count: opening it must not write the count of what is left, nor an
// end mark, while the question is open or after a "no".
TEST_F(IndexAtStartTest, DecliningTheRebuildOfATableCutShortLeavesItsCountAndEndAsTheyWere) {
  std::string table = ReadFile(Table());
  const size_t header = static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
  const size_t record = static_cast<unsigned char>(table[10]) | static_cast<unsigned char>(table[11]) << 8;
  table.resize(header + 10 * record + record / 2);
  WriteFile(Table(), table);
  const std::string index = ReadFile(Mdx());
  dialogs.AnswerNext(false);
  EXPECT_EQ(StartUp(dialogs, errors, LauncherOptions(dir.path())), nullptr);
  ASSERT_FALSE(dialogs.boxes().empty());
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Question);
  EXPECT_TRUE(ReadFile(Table()) == table);
  EXPECT_TRUE(ReadFile(Mdx()) == index);
}

// Damage to the table's header, descriptors or memo header: no index rebuild can mend it, so
// start-up stops with the file and the reason, asks nothing and writes nothing.
TEST_F(IndexAtStartTest, ADamagedStructureIsRefusedWithItsReasonAndNothingIsWritten) {
  {
    dbf::DbfDataset view;
    members::ConfigureMemberView(view, dir.path());
    view.Open();
    for (view.First(); !view.Eof(); view.Next()) {
      view.Edit();
      view.FieldByName("CONTACTS").SetText("Prevenir la famille " + view.FieldByName("NOM").AsString());
      view.Post();
    }
    view.Close();
  }
  const std::filesystem::path memo = dir / "Tatamix.dbt";
  const std::string soundTable = ReadFile(Table()), soundMemo = ReadFile(memo), soundIndex = ReadFile(Mdx());
  auto put16 = [](std::string& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  };
  struct Damage {
    const char* what;
    std::function<void(std::string& dbf, std::string& dbt)> apply;
    const char* reason;
  };
  const Damage damages[] = {
      {"no language driver", [](std::string& dbf, std::string&) { dbf[29] = 0; }, "no language driver"},
      {"a header length past the descriptors",
       [&](std::string& dbf, std::string&) {
         put16(dbf, 8, (static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8) + 32);
       },
       "every record would be read shifted"},
      // Read so, the Contacts box showed another member's text.
      {"memo blocks of 128 bytes", [&](std::string&, std::string& dbt) { put16(dbt, 20, 128); },
       "find no value at their block with the header's block length of 128 bytes"},
      {"memo block length 0", [&](std::string&, std::string& dbt) { put16(dbt, 20, 0); },
       "a dBase III memo header under a dBase IV table"},
      {"memo file cut short", [](std::string&, std::string& dbt) { dbt.resize(dbt.size() - 1024); },
       "the file was cut short"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string table = soundTable, dbt = soundMemo;
    d.apply(table, dbt);
    WriteFile(Table(), table);
    WriteFile(memo, dbt);
    WriteFile(Mdx(), soundIndex);
    dialogs.Clear();
    EXPECT_EQ(StartUp(dialogs, errors, LauncherOptions(dir.path())), nullptr);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    const QString text = dialogs.boxes()[0].text;
    EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
    EXPECT_TRUE(text.contains(QString::fromStdString(Table().string()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(d.reason))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("rien n'y a été écrit"))) << text.toStdString();
    EXPECT_TRUE(ReadFile(Table()) == table);
    EXPECT_TRUE(ReadFile(memo) == dbt);
    EXPECT_TRUE(ReadFile(Mdx()) == soundIndex);
  }
}

// Perl XBase numbers records from 0 and leaves the index alone.
void AppendAndEditWithPerl(const std::filesystem::path& folder, const std::filesystem::path& table) {
  const std::filesystem::path script = folder / "change.pl";
  // The stream is a temporary that closes with this statement, so the script is complete before
  // perl runs it. It adds one record past the last and renames record 0, which was MARTIN.
  std::ofstream(script) << "use XBase; my $t = XBase->new($ARGV[0]) or die XBase->errstr;\n"
                           "$t->set_record_hash($t->last_record + 1, NOM => 'AAAPERL', PRENOM => 'Jean') or die;\n"
                           "$t->update_record_hash(0, NOM => 'ZZZEDIT') or die; $t->close;\n";
  // The quotes keep paths with spaces in one piece. A die in the script gives a status other than
  // 0 and fails here.
  ASSERT_EQ(std::system(("perl '" + script.string() + "' '" + table.string() + "'").c_str()), 0);
}

TEST_F(IndexAtStartTest, RecordsAnotherProgramChangedAreIndexedAtOnceAndTheStatusTextSaysSo) {
  // Tries to load the module first, so a machine without it skips the test instead of failing.
  if (std::system("perl -MXBase -e 1 2>/dev/null") != 0) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  std::vector<std::string> expected = kSurnames;
  expected[0] = "ZZZEDIT";
  expected.push_back("AAAPERL");
  // Alone, and with another workstation holding the table open (the index cannot be
  // replaced then, only given a new tree).
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "alone");
    // An ASSERT inside the helper leaves only the helper; this wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(AppendAndEditWithPerl(dir.path(), Table()));
    dbf::DbfDataset other;
    if (shared) {
      members::ConfigureMemberView(other, dir.path());
      // Opened after the change by Perl and before start-up, so the rebuild has to work while
      // another view holds the files.
      other.Open();
    }
    dialogs.Clear();
    StartMainWindow(dialogs, errors, dir.path(), windows, form);
    EXPECT_TRUE(dialogs.boxes().empty());  // nothing to ask: the records are sound
    EXPECT_EQ(Listed(), Sorted(expected));
    EXPECT_EQ(Find<app::StatusBar>(form, "StatusBar1")->text(),
              QString::fromUtf8(" Index des adhérents reconstruit : un autre programme avait modifié la table"));
    // Found by name, as the search window finds members.
    EXPECT_TRUE(form->Dbf1().Locate("NOM", data::Value(std::string("AAAPERL")), {}));
    EXPECT_EQ(form->Dbf1().FieldByName("PRENOM").AsString(), "Jean");
    EXPECT_TRUE(form->Dbf1().Locate("NOM", data::Value(std::string("ZZZEDIT")), {}));
    // The old key must be gone as well: the edited record is found as ZZZEDIT and no longer as
    // MARTIN.
    EXPECT_FALSE(form->Dbf1().Locate("NOM", data::Value(std::string("MARTIN")), {}));
    if (shared) {
      size_t seen = 0;
      for (other.First(); !other.Eof(); other.Next()) ++seen;
      // The other view was open before the rebuild and still reaches all the records: fifteen in
      // this second round, the thirteen first ones and two from Perl.
      EXPECT_EQ(seen, expected.size());  // the other workstation walks the new tree
      other.Close();
    }
    windows.reset();
    // The script runs again on the same table, so a second AAAPERL joins the first, while renaming
    // record 0 to ZZZEDIT again changes nothing.
    expected.push_back("AAAPERL");  // what the next round's Perl change adds
  }
}

// GDAL's SQL dialect packs the table when it deletes a member: it writes version byte 0x03
// and clears the production index flag, and leaves the index file as it was.
bool DeleteWithGdal(const std::filesystem::path& table, const std::string& surname) {
  const std::string command = "ogrinfo -q -dialect SQLite '" + table.string() + "' -sql \"DELETE FROM Tatamix WHERE NOM='" +
                              surname + "'\" >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST_F(IndexAtStartTest, ATableGdalPackedIsAskedAboutUntouchedAndRebuiltIntoASoundTable) {
  if (std::system("ogrinfo --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
  ASSERT_TRUE(DeleteWithGdal(Table(), "PETIT"));
  const std::string packed = ReadFile(Table()), index = ReadFile(Mdx());
  ASSERT_EQ(static_cast<uint8_t>(packed[0]), 0x03);
  ASSERT_EQ(packed[28], 0);
  std::vector<std::string> expected = kSurnames;
  std::erase(expected, "PETIT");

  for (bool agree : {false, true}) {
    SCOPED_TRACE(agree ? "rebuilt" : "declined");
    dialogs.Clear();
    dialogs.AnswerNext(agree);
    if (!agree) {
      EXPECT_EQ(StartUp(dialogs, errors, LauncherOptions(dir.path())), nullptr);
      ASSERT_FALSE(dialogs.boxes().empty());
      EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Question);
      // Nothing written while the question was open, nor after the answer: not even the date.
      EXPECT_TRUE(ReadFile(Table()) == packed);
      EXPECT_TRUE(ReadFile(Mdx()) == index);
      continue;
    }
    StartMainWindow(dialogs, errors, dir.path(), windows, form);
    EXPECT_EQ(Listed(), Sorted(expected));
    windows.reset();
  }
  const std::string rebuilt = ReadFile(Table());
  EXPECT_EQ(static_cast<uint8_t>(rebuilt[0]), 0x8B);
  EXPECT_EQ(rebuilt[28], 1);
  // The next start finds a sound table and asks nothing.
  dialogs.Clear();
  StartMainWindow(dialogs, errors, dir.path(), windows, form);
  EXPECT_TRUE(dialogs.boxes().empty());
  EXPECT_EQ(Listed(), Sorted(expected));
}

}  // namespace
}  // namespace app
