// Filters on real tables through the dataset's expression parser: what the member window's
// filter commands select, the filter switch, texts that do not parse, a filter set before
// the open, and a table in the OEM code page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataset_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "platform/codepage.h"

namespace {

using dataset_test::TableFixture;

dbf::DbfFieldDefs MemberDefs() {
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 20);
  defs.Add("PRENOM", 'C', 20);
  defs.Add("CATEGORIE", 'C', 245);
  defs.Add("NATION", 'C', 50);
  defs.Add("SEXE", 'C', 50);
  defs.Add("CONTACTS", 'M', 10);
  return defs;
}

// Stored bytes, in the table's code page, blank padded by the table.
struct Row {
  const char* nom;
  const char* prenom;
  const char* categorie;
  const char* nation;
  const char* sexe;
  bool deleted = false;
};

struct Filters : TableFixture {
  // Creates the table (driver `driver` when not 0) and writes `rows` byte for byte.
  void Fill(std::initializer_list<Row> rows, uint8_t driver = 0) {
    CreateTable(MemberDefs());
    if (driver) dataset_test::SetDriver(Table(), driver);
    dbf::DbfFile file(Table());
    file.SetMode(dbf::pmReadWriteOpen);
    file.Open();
    std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
    for (const Row& row : rows) {
      file.InitRecord(record.data());
      const char* values[] = {row.nom, row.prenom, row.categorie, row.nation, row.sexe};
      for (int i = 0; i < 5; ++i)
        std::memcpy(record.data() + file.FieldDefs()[i].Offset(), values[i], std::strlen(values[i]));
      if (row.deleted) record[0] = '*';
      file.AppendRecord(record.data());
    }
    file.Close();
  }

  // "NOM PRENOM" of every record the view shows, in order.
  static std::vector<std::string> Shown(dbf::DbfDataset& view) {
    std::vector<std::string> out;
    for (view.First(); !view.Eof(); view.Next())
      out.push_back(view.FieldByName("NOM").AsString() + " " + view.FieldByName("PRENOM").AsString());
    return out;
  }

  using Names = std::vector<std::string>;
};

// A club of nine in an ANSI table, one deleted, with the near misses a filter must not take.
void FillClub(Filters& f) {
  f.Fill(
      {
          {"DUPONT", "Jean", "Pupilles",
           "Fran\xE7"
           "aise  ",
           "Masculin"},
          {"MARTIN", "Paul", "pupilles", "Belge", "Masculin"},
          {"DUPONT", "Marie", "Benjamins",
           "Fran\xE7"
           "aise",
           "F\xE9minin"},
          {"PETIT", "Luc", "", "Suisse", "Masculin"},
          {"DUPONT", "Jean", "Pupilles", "Suisse", "Masculin"},
          {"LEROY", "Anne", " Pupilles",
           "Fran\xE7"
           "aises",
           "F\xE9minin"},
          {"MOREAU", "Eve", "Pupilles 2", "Belge", "F\xE9minin"},
          {"DURAND", "Paul", "Pupilles", "Belge", "Masculin", true},
          {"DUPONTEL", "Jean", "Pupilles", "Belge", "Masculin"},
      },
      dataset_test::DriverOf(1252));
}

TEST_F(Filters, SelectWholeStoredTextsWithoutTheirPaddingAndWithCase) {
  FillClub(*this);
  struct Case {
    const char* filter;
    bool caseInsensitive;
    Names expected;
  } cases[] = {
      {"CATEGORIE ='Pupilles'", false, {"DUPONT Jean", "DUPONT Jean", "DUPONTEL Jean"}},
      {"CATEGORIE ='Pupilles'", true, {"DUPONT Jean", "MARTIN Paul", "DUPONT Jean", "DUPONTEL Jean"}},
      {"CATEGORIE =\"Pupilles\"", false, {"DUPONT Jean", "DUPONT Jean", "DUPONTEL Jean"}},
      {"NATION ='Fran\xE7"
       "aise'",
       false,
       {"DUPONT Jean", "DUPONT Marie"}},
      {"NOM ='DUPONT' AND PRENOM ='Jean'", false, {"DUPONT Jean", "DUPONT Jean"}},
      {"NOM ='DUPONT'", false, {"DUPONT Jean", "DUPONT Marie", "DUPONT Jean"}},
      {"NOM ='dupont'", false, {}},
      {"SEXE='F\xE9minin'", false, {"DUPONT Marie", "LEROY Anne", "MOREAU Eve"}},
      // A blank field reads as one blank.
      {"CATEGORIE =''", false, {}},
      {"CATEGORIE =' '", false, {"PETIT Luc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    auto view = View();
    view->SetFilterOptions({c.caseInsensitive, false});
    view->Open();
    view->SetFilter(c.filter);
    view->SetFiltered(true);
    EXPECT_EQ(Shown(*view), c.expected);
    EXPECT_EQ(view->Filter(), c.filter);
  }
}

TEST_F(Filters, AccentsOfAnOemTableCompareWithTheProgramsText) {
  uint8_t oem = dataset_test::DriverOf(850);
  ASSERT_NE(oem, 0);
  // 0x82 is e acute and 0x90 E acute in code page 850; the filters are written in Windows-1252.
  Fill({{"DUPONT", "Marie", "S\x82niors",
         "Fran\x87"
         "aise",
         "F\x82minin"},
        {"MARTIN", "Paul", "Seniors", "Belge", "Masculin"},
        {"LEROY", "Anne", "S\x90NIORS",
         "Fran\x87"
         "aise",
         "Feminin"}},
       oem);
  struct Case {
    const char* filter;
    bool caseInsensitive;
    Names expected;
  } cases[] = {
      {"SEXE='F\xE9minin'", false, {"DUPONT Marie"}},
      {"SEXE='F\xC9MININ'", true, {"DUPONT Marie"}},
      {"CATEGORIE ='S\xE9niors'", false, {"DUPONT Marie"}},
      {"CATEGORIE ='S\xE9niors'", true, {"DUPONT Marie", "LEROY Anne"}},
      {"NATION ='Fran\xE7"
       "aise'",
       false,
       {"DUPONT Marie", "LEROY Anne"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    auto view = View();
    view->SetFilterOptions({c.caseInsensitive, false});
    view->Open();
    ASSERT_EQ(view->TranslationMode(), dbf::TextTranslation::kOem);
    view->SetFilter(c.filter);
    view->SetFiltered(true);
    EXPECT_EQ(Shown(*view), c.expected);
  }
}

TEST_F(Filters, TheSwitchDecidesAndReReadsAtOnce) {
  FillClub(*this);
  auto view = View();
  view->Open();
  view->Last();
  view->SetFilter("CATEGORIE ='Benjamins'");
  // Set but not switched on: every live record, and the current one stays.
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUPONTEL");
  EXPECT_EQ(Shown(*view).size(), 8u);
  view->SetFiltered(true);
  EXPECT_EQ(view->FieldByName("PRENOM").AsString(), "Marie");  // re-read without a move
  view->SetFilter("CATEGORIE ='Cadets'");                      // nobody: empty, in browse state
  EXPECT_TRUE(view->IsEmpty());
  EXPECT_EQ(view->State(), data::DataSetState::Browse);
  view->SetFiltered(false);
  EXPECT_FALSE(view->IsEmpty());
  EXPECT_EQ(Shown(*view).size(), 8u);
}

TEST_F(Filters, TextThatDoesNotParseRaisesAndLeavesThePreviousFilterInForce) {
  FillClub(*this);
  auto view = View();
  view->Open();
  view->SetFilter("NOM ='DUPONT' AND PRENOM ='Jean'");
  view->SetFiltered(true);
  struct Case {
    const char* text;
    const char* message;  // nullptr: the general parser's error, any text
  } cases[] = {
      {"NOM ='L'ADOUR'", "Index based on unknown field \"ADOUR\"."},
      {"VILLE ='PARIS'", "Index based on unknown field \"VILLE\"."},
      {"CONTACTS ='x'", "Field \"CONTACTS\" is an invalid field type to base index on."},
      {"CATEGORIE", "Index result for \"CATEGORIE\" too long, >100 characters (245)."},
      {"NOM ='DUPONT' AND", nullptr},
      {"(NOM ='DUPONT'", nullptr},
      {"NOM <> 'DUPONT'", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      view->SetFilter(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      } else {
        EXPECT_NE(std::string(e.what()), "");
      }
    }
    EXPECT_EQ(view->Filter(), "NOM ='DUPONT' AND PRENOM ='Jean'");
    EXPECT_EQ(Shown(*view), (Names{"DUPONT Jean", "DUPONT Jean"}));
  }
  view->SetFilter("");  // an empty text filters nothing even while switched on
  EXPECT_EQ(Shown(*view).size(), 8u);
}

TEST_F(Filters, AFilterSetBeforeTheOpenSelectsAsOneSetAfterIt) {
  FillClub(*this);
  auto view = View();
  view->SetFilter("CATEGORIE ='Pupilles'");
  view->SetFiltered(true);
  view->Open();
  EXPECT_EQ(Shown(*view), (Names{"DUPONT Jean", "DUPONT Jean", "DUPONTEL Jean"}));
  view->Close();

  view->SetFilter("NOM ='L'ADOUR'");  // closed: stored as it is
  EXPECT_EQ(view->Filter(), "NOM ='L'ADOUR'");
  view->Open();  // does not parse: cleared, and the open goes on
  EXPECT_EQ(view->Filter(), "");
  EXPECT_TRUE(view->Filtered());
  EXPECT_EQ(Shown(*view).size(), 8u);
}

// Counts the records it is asked about; passes those whose CATEGORIE starts with `prefix`.
struct CountingFilter : dbf::RecordFilter {
  CountingFilter(const dbf::DbfFile& file, std::string prefix, int& tested)
      : file(file), prefix(std::move(prefix)), tested(tested) {}
  bool Accepts(const uint8_t* record) override {
    ++tested;
    return file.FieldBytes(file.FieldIndex("CATEGORIE"), record).substr(0, prefix.size()) == prefix;
  }
  const dbf::DbfFile& file;
  std::string prefix;
  int& tested;
};

TEST_F(Filters, SwitchingOnWithARefreshWalksTheViewOnce) {
  FillClub(*this);
  int tested = 0;
  auto view = View();
  view->SetFilterCompiler([&](dbf::DbfDataset& dataset, std::string_view text, bool) {
    return std::make_unique<CountingFilter>(*dataset.GetDbfFile(), std::string(text), tested);
  });
  view->Open();
  struct Case {
    const char* prefix;
    size_t shown;
  };
  // Nobody passes: the walk that finds it out is the longest, over the 8 live records.
  for (Case c : {Case{"Cadets", 0}, Case{"Benjamins", 1}, Case{"Pupilles", 4}}) {
    view->SetFiltered(false);
    view->Last();
    view->SetFilter(c.prefix);
    tested = 0;
    view->SetFilteredAndRefresh(true);
    EXPECT_LE(tested, 8) << c.prefix;
    EXPECT_TRUE(view->Filtered());
    EXPECT_EQ(Shown(*view).size(), c.shown) << c.prefix;
  }
}

}  // namespace
