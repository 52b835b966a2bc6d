// The filtered walk: a view under a filter reads the records one pass kept, and still shows
// exactly what a plain scan of the table shows when another process appends, edits and
// deletes members, or when the file's clock cannot tell a change from the pass.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dataset_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "support/child_process.h"

namespace {

using dataset_test::TableFixture;
using Names = std::multiset<std::string>;

constexpr int kMembers = 600;  // enough for the pass: a small table is walked as it is
const char* const kCategories[] = {"Pupilles", "Benjamins", "Minimes"};

// Counts the records it tests; keeps those whose CATEGORIE is `wanted`.
struct CountingFilter : dbf::RecordFilter {
  CountingFilter(const dbf::DbfFile& file, std::string wanted, int& tested)
      : file(file), wanted(std::move(wanted)), tested(tested) {}
  bool Accepts(const uint8_t* record) override {
    ++tested;
    std::string_view bytes = file.FieldBytes(file.FieldIndex("CATEGORIE"), record);
    return bytes.substr(0, bytes.find_last_not_of(' ') + 1) == wanted;
  }
  const dbf::DbfFile& file;
  std::string wanted;
  int& tested;
};

struct FilteredWalk : TableFixture {
  // MEMBRE1..MEMBRE600, the categories in turn, one in ten deleted; the files dated `age` ago.
  void Fill(std::chrono::seconds age) {
    dbf::DbfFieldDefs defs;
    defs.Add("NOM", 'C', 20);
    defs.Add("CATEGORIE", 'C', 30);
    CreateTable(defs);
    {
      dbf::DbfFile file(Table());
      file.SetMode(dbf::pmReadWriteOpen);
      file.Open();
      std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
      for (int i = 1; i <= kMembers; ++i) {
        file.InitRecord(record.data());
        const std::string nom = "MEMBRE" + std::to_string(i);
        const char* categorie = kCategories[i % 3];
        std::memcpy(record.data() + file.FieldDefs()[0].Offset(), nom.data(), nom.size());
        std::memcpy(record.data() + file.FieldDefs()[1].Offset(), categorie, std::strlen(categorie));
        if (i % 10 == 0) record[0] = '*';
        file.AppendRecord(record.data());
      }
    }
    Age(age);
  }
  void Age(std::chrono::seconds age) {
    std::filesystem::last_write_time(Table(), std::filesystem::file_time_type::clock::now() - age);
  }

  // The view under CATEGORIE = Pupilles, tests counted in `tested`.
  std::unique_ptr<dbf::DbfDataset> Pupilles() {
    auto view = View();
    view->SetFilterCompiler([this](dbf::DbfDataset& dataset, std::string_view text, bool) {
      return std::make_unique<CountingFilter>(*dataset.GetDbfFile(), std::string(text), tested);
    });
    view->Open();
    view->SetFilter("Pupilles");
    view->SetFiltered(true);
    return view;
  }

  static Names Shown(dbf::DbfDataset& view) {
    Names out;
    for (view.First(); !view.Eof(); view.Next()) out.insert(view.FieldByName("NOM").AsString());
    return out;
  }
  // What a plain scan of the table keeps: live records of category Pupilles.
  Names Scan() const {
    auto view = View();
    view->Open();
    Names out;
    for (view->First(); !view->Eof(); view->Next())
      if (view->FieldByName("CATEGORIE").AsString() == "Pupilles") out.insert(view->FieldByName("NOM").AsString());
    return out;
  }

  int tested = 0;
};

// In another process: `change` on an unfiltered view of the table.
void Elsewhere(const FilteredWalk& f, const std::function<void(dbf::DbfDataset&)>& change) {
  ASSERT_EQ(testing_support::RunInChild([&] {
              auto view = f.View();
              view->Open();
              change(*view);
            }),
            0);
}

// Moves `view` to the member named `nom`.
void GoTo(dbf::DbfDataset& view, const std::string& nom) {
  for (view.First(); !view.Eof(); view.Next())
    if (view.FieldByName("NOM").AsString() == nom) return;
  FAIL() << nom << " not found";
}

void SetCategory(dbf::DbfDataset& view, const std::string& nom, const char* categorie) {
  GoTo(view, nom);
  view.Edit();
  view.FieldByName("CATEGORIE").SetAsString(categorie);
  view.Post();
}

TEST_F(FilteredWalk, ASecondWalkReadsOnlyWhatThePassKept) {
  Fill(std::chrono::seconds(0));
  const Names scan = Scan();  // its view's close dates the table: aged after it
  Age(std::chrono::seconds(30));
  auto view = Pupilles();
  const Names first = Shown(*view);
  EXPECT_EQ(first, scan);
  EXPECT_EQ(first.size(), 180u);  // 200 Pupilles, 20 of them deleted
  ASSERT_NE(view->Marks(), nullptr);
  EXPECT_EQ(view->Marks()->KeptCount(), 180);
  tested = 0;
  EXPECT_EQ(Shown(*view), first);
  EXPECT_EQ(tested, 180);  // without the marks, every live record is tested again
}

TEST_F(FilteredWalk, ChangesOfAnotherProcessShowAtTheNextRefresh) {
  struct Case {
    const char* what;
    std::function<void(dbf::DbfDataset&)> change;
  };
  const Case cases[] = {
      {"appends a Pupille",
       [](dbf::DbfDataset& v) {
         v.Append();
         v.FieldByName("NOM").SetAsString("NOUVEAU");
         v.FieldByName("CATEGORIE").SetAsString("Pupilles");
         v.Post();
       }},
      {"makes a Benjamin a Pupille", [](dbf::DbfDataset& v) { SetCategory(v, "MEMBRE1", "Pupilles"); }},
      {"makes a Pupille a Minime", [](dbf::DbfDataset& v) { SetCategory(v, "MEMBRE3", "Minimes"); }},
      {"deletes a Pupille",
       [](dbf::DbfDataset& v) {
         GoTo(v, "MEMBRE6");
         v.Delete();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(std::chrono::seconds(30));
    auto view = Pupilles();
    const Names before = Shown(*view);
    Elsewhere(*this, c.change);
    ASSERT_TRUE(view->ChangedElsewhere());
    view->Refresh();
    const Names after = Shown(*view);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Scan());
    view->Close();
  }
}

TEST_F(FilteredWalk, APassOverFreshFilesIsTrustedForOneWalkOnly) {
  // A change in the same tick of the file clock as the pass leaves the modification time as
  // it was: here the other process puts it back.
  Fill(std::chrono::seconds(0));
  auto view = Pupilles();
  const Names before = Shown(*view);
  const auto stamp = std::filesystem::last_write_time(Table());
  Elsewhere(*this, [](dbf::DbfDataset& v) { SetCategory(v, "MEMBRE1", "Pupilles"); });
  std::filesystem::last_write_time(Table(), stamp);
  Names expected = before;
  expected.insert("MEMBRE1");
  EXPECT_EQ(Shown(*view), expected);
}

TEST_F(FilteredWalk, ASecondViewInTheProcessSeesTheFirstOnesPost) {
  Fill(std::chrono::seconds(30));
  auto filtered = Pupilles();
  const Names before = Shown(*filtered);
  auto other = View();
  other->Open();
  SetCategory(*other, "MEMBRE2", "Pupilles");
  Names expected = before;
  expected.insert("MEMBRE2");
  EXPECT_EQ(Shown(*filtered), expected);
}

}  // namespace
